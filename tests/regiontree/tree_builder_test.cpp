// The tree builder's C API: trees built node by node and in bulk, imported into catalogs, read back
// through the regions; every refused input with its message; bulk and one-by-one forms against each
// other; a million nodes in a chain and in a star.
#include <cstring>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <regioncatalog/InterfaceQuery.h>
#include <regioncatalog/RegionInterfaces.h>

#include "fixtures/TreeBuilderFixtures.h"

namespace rctest {
namespace {

using Kvr::DataInterfaces::IMesh;
using Kvr::DataInterfaces::IMeshAuxiliary;
using Kvr::DataInterfaces::IMeshBulkNodeAuxiliary;
using Kvr::DataInterfaces::IRegion;
using Kvr::SupportedInterface::QueryInterface;

// The handle is taken to be the address of the object's IRegion part itself, with no lookup in
// between. Code that goes the other way must therefore convert to IRegion* first and then
// reinterpret, as the test with the throwing region does.
IRegion* AsRegion(RegionHandle region) { return reinterpret_cast<IRegion*>(region); }

// The check is an EXPECT, so a failed lookup is reported but does not stop the test. The caller
// then gets whatever the call left in region, which starts as null.
RegionHandle RegionOf(RegionCatalogHandle catalog, std::int64_t id) {
    RegionHandle region = nullptr;
    EXPECT_EQ(CKRC_GetRegion(catalog, id, &region), kRegionSuccess) << "no region " << id;
    return region;
}

// On failure the tree's own last error is printed next to the status. The result belongs to this
// tree and can be null after a failure, because the test carries on past an EXPECT.
MeshRegionHandle RootOf(RegionTreeHandle tree, RegionTreeNodeHandle node) {
    MeshRegionHandle root = nullptr;
    EXPECT_EQ(RCTB_GetMeshRegion(tree, node, &root), kRegionSuccess) << RCTB_LastError(tree);
    return root;
}

TEST(TreeBuilder, NodesLinkedInCallOrderImportAsTheirRegions) {
    RegionTree tree;
    RegionTreeNodeHandle cell = nullptr, face = nullptr, edge = nullptr, point = nullptr;
    ASSERT_EQ(RCTB_AddNode(tree.Handle(), 10, 3, &cell), kRegionSuccess);
    ASSERT_EQ(RCTB_AddNode(tree.Handle(), 20, 2, &face), kRegionSuccess);
    ASSERT_EQ(RCTB_AddNode(tree.Handle(), -7, 1, &edge), kRegionSuccess);
    // The id is 196608, whose low 16 bits are zero. An id cut to 16 bits anywhere on the way would
    // come back as 0 and miss the expected text, and the -7 above does the same job for a lost
    // sign.
    ASSERT_EQ(RCTB_AddNode(tree.Handle(), 65536 * 3, 0, &point), kRegionSuccess);
    // Repeats, a link to itself and links back up the tree, as the catalog accepts them.
    for (auto [parent, child] : {std::pair{cell, face},
                                 {face, edge},
                                 {face, edge},
                                 {edge, point},
                                 {cell, edge},
                                 {edge, edge},
                                 {point, cell}}) {
        ASSERT_EQ(RCTB_LinkNodes(tree.Handle(), parent, child), kRegionSuccess) << RCTB_LastError(tree.Handle());
    }
    // Declared after the tree, so it is destroyed before it. Imported regions reach back into the
    // tree's nodes, and this order keeps the nodes alive for as long as the regions exist. The
    // other tests that import from a tree keep the same order.
    Catalog catalog;
    ASSERT_EQ(CKRC_AddMeshRegion(catalog.Handle(), RootOf(tree.Handle(), cell)), kRegionSuccess);
    // The face was linked to the edge twice, yet 20 lists -7 once. The cell keeps its two links in
    // call order, face then edge, giving (20 -7), and the edge lists itself after the point. The
    // regions themselves stand in order of id and not of import, with the negative one last.
    EXPECT_EQ(DescribeCatalog(catalog.Handle()), "10:3(20 -7) 20:2(-7) 196608:0(10) -7:1(196608 -7)");

    // The mesh faces: IMeshAuxiliary on dimension 3 alone, as the catalog decides; never the bulk ones.
    RegionHandle cellRegion = RegionOf(catalog.Handle(), 10);
    RegionHandle faceRegion = RegionOf(catalog.Handle(), 20);
    EXPECT_NE(QueryInterface<IMesh>(AsRegion(cellRegion)), nullptr);
    EXPECT_NE(QueryInterface<IMeshAuxiliary>(AsRegion(cellRegion)), nullptr);
    EXPECT_NE(QueryInterface<IMesh>(AsRegion(faceRegion)), nullptr);
    EXPECT_EQ(QueryInterface<IMeshAuxiliary>(AsRegion(faceRegion)), nullptr);
    EXPECT_EQ(QueryInterface<IMeshBulkNodeAuxiliary>(AsRegion(cellRegion)), nullptr);
}

TEST(TreeBuilder, ManyRootsOfOneTreeShareItsRegions) {
    RegionTree tree;
    RegionTreeNodeHandle a = nullptr, b = nullptr, shared = nullptr, loner = nullptr;
    RCTB_AddNode(tree.Handle(), 1, 2, &a);
    RCTB_AddNode(tree.Handle(), 2, 2, &b);
    RCTB_AddNode(tree.Handle(), 3, 1, &shared);
    RCTB_AddNode(tree.Handle(), 4, 0, &loner);
    RCTB_LinkNodes(tree.Handle(), a, shared);
    RCTB_LinkNodes(tree.Handle(), b, shared);
    Catalog catalog;
    // The node with id 3 is reached from two roots and must still become one region. The loner has
    // no parent, so it enters the catalog only by being imported as a root itself.
    for (RegionTreeNodeHandle root : {a, b, loner}) CKRC_AddMeshRegion(catalog.Handle(), RootOf(tree.Handle(), root));
    EXPECT_EQ(DescribeCatalog(catalog.Handle()), "1:2(3) 2:2(3) 3:1() 4:0()");
    // A second catalog imports the same tree afresh: the tree's iterators start over.
    Catalog second;
    for (RegionTreeNodeHandle root : {a, b, loner}) CKRC_AddMeshRegion(second.Handle(), RootOf(tree.Handle(), root));
    EXPECT_EQ(DescribeCatalog(second.Handle()), DescribeCatalog(catalog.Handle()));
}

TEST(TreeBuilder, AnIdAddedAgainAnswersItsNodeWithTheSameDimensionAndIsRefusedWithAnother) {
    RegionTree tree;
    RegionTreeNodeHandle first = nullptr, again = nullptr;
    ASSERT_EQ(RCTB_AddNode(tree.Handle(), 5, 1, &first), kRegionSuccess);
    // A tree that has not failed yet answers an empty string and not null, so the result can be
    // printed or compared without a check.
    EXPECT_STREQ(RCTB_LastError(tree.Handle()), "");
    ASSERT_EQ(RCTB_AddNode(tree.Handle(), 5, 1, &again), kRegionSuccess);
    EXPECT_EQ(again, first);
    // Starts out as a valid handle, so that finding null after the refusal proves the call cleared
    // it. Left at null, the check would pass even if the call never touched the out-pointer.
    RegionTreeNodeHandle refused = first;
    EXPECT_EQ(RCTB_AddNode(tree.Handle(), 5, 2, &refused), kRegionFailure);
    EXPECT_EQ(refused, nullptr);
    EXPECT_STREQ(RCTB_LastError(tree.Handle()), "id 5 was added with dimension 1; now 2");
    // The node kept its dimension.
    Catalog catalog;
    CKRC_AddMeshRegion(catalog.Handle(), RootOf(tree.Handle(), first));
    EXPECT_EQ(DescribeCatalog(catalog.Handle()), "5:1()");
}

TEST(TreeBuilder, CallerPointersAreReadBackFromNodesAndFromImportedRegions) {
    RegionTree tree;
    int cellData = 0, faceData = 0;
    RegionTreeNodeHandle cell = nullptr, face = nullptr, bare = nullptr;
    RCTB_AddNode(tree.Handle(), 1, 3, &cell);
    RCTB_AddNode(tree.Handle(), 2, 2, &face);
    RCTB_AddNode(tree.Handle(), 3, 2, &bare);
    RCTB_LinkNodes(tree.Handle(), cell, face);
    RCTB_LinkNodes(tree.Handle(), cell, bare);
    // Starts out non-null, because a node whose data was never set must answer success and write
    // null. This is how missing data differs from a failed call.
    void* data = &cellData;
    ASSERT_EQ(RCTB_GetNodeData(tree.Handle(), cell, &data), kRegionSuccess);
    EXPECT_EQ(data, nullptr);
    ASSERT_EQ(RCTB_SetNodeData(tree.Handle(), cell, &cellData), kRegionSuccess);
    ASSERT_EQ(RCTB_SetNodeData(tree.Handle(), face, &faceData), kRegionSuccess);
    ASSERT_EQ(RCTB_GetNodeData(tree.Handle(), face, &data), kRegionSuccess);
    EXPECT_EQ(data, &faceData);

    Catalog catalog;
    CKRC_AddMeshRegion(catalog.Handle(), RootOf(tree.Handle(), cell));
    // Set after the import: the region reaches the node itself, not a copy.
    RCTB_SetNodeData(tree.Handle(), bare, &faceData);
    for (auto [id, expected] : {std::pair<int, void*>{1, &cellData}, {2, &faceData}, {3, &faceData}}) {
        SCOPED_TRACE(id);
        // Cleared on each pass, since ids 2 and 3 expect the same pointer. A call that wrote
        // nothing for id 3 would otherwise pass on the value left over from id 2.
        data = nullptr;
        EXPECT_EQ(RCTB_GetRegionNodeData(RegionOf(catalog.Handle(), id), &data), kRegionSuccess);
        EXPECT_EQ(data, expected);
    }
}

// A caller's own node, whose mesh is not the builder's.
class OwnNode final : public Kvr::DataInterfaces::IMeshRegion,
                      public Kvr::DataInterfaces::IIterator<Kvr::DataInterfaces::IMeshRegion> {
public:
    // The mesh is borrowed and may be null; the caller keeps it alive for as long as the node is
    // used.
    explicit OwnNode(IMesh* mesh) : mesh(mesh) {}
    // The object is its own sub-region iterator, and an empty one: Next answers false, Count 0 and
    // Current null. An import therefore finds no children here, and Reset has no position to
    // restore.
    Kvr::DataInterfaces::IIterator<Kvr::DataInterfaces::IMeshRegion>* GetSubRegions() override { return this; }
    std::uint16_t Dimension() const override { return 3; }
    IMesh* GetMesh() override { return mesh; }
    std::int32_t Id() const override { return 9; }
    bool Next(std::size_t) override { return false; }
    void Reset() override {}
    std::size_t Count() const override { return 0; }
    Kvr::DataInterfaces::IMeshRegion* Current() override { return nullptr; }

private:
    IMesh* mesh;
};

TEST(TreeBuilder, RegionsTheBuilderDidNotMakeHaveNoNodeData) {
    // OwnNode reports dimension 3, the dimension for which the first test finds IMeshAuxiliary on
    // an imported region. The mesh therefore implements that face as well as IMesh.
    struct OwnMesh : IMesh, IMeshAuxiliary {
    } ownMesh;
    for (IMesh* mesh : {static_cast<IMesh*>(&ownMesh), static_cast<IMesh*>(nullptr)}) {
        SCOPED_TRACE(mesh ? "a mesh of the caller's" : "no mesh");
        // Built before the catalog so that it outlives it. Both are new on each pass, because both
        // passes use id 9 and a shared catalog would already hold that region.
        OwnNode node(mesh);
        Catalog catalog;
        // OwnNode has two bases, so it is first converted to its IMeshRegion part. The handle must
        // carry the address of that part, and reinterpret_cast alone would not adjust the pointer.
        CKRC_AddMeshRegion(catalog.Handle(),
                           reinterpret_cast<MeshRegionHandle>(static_cast<Kvr::DataInterfaces::IMeshRegion*>(&node)));
        void* data = &node;
        EXPECT_EQ(RCTB_GetRegionNodeData(RegionOf(catalog.Handle(), 9), &data), kRegionFailure);
        EXPECT_EQ(data, nullptr);
        // This function takes a region and no tree, so its failure is recorded for the calling
        // thread and read back with a null tree handle.
        EXPECT_STREQ(RCTB_LastError(nullptr), "region 9 was not imported from a tree of the builder");
        EXPECT_EQ(RCTB_LastErrorKind(nullptr), kRegionBadArgument);
    }
}

// A region of the caller's that claims a mesh and throws when asked for it.
class RegionWhoseMeshThrows final : public IRegion {
public:
    explicit RegionWhoseMeshThrows(std::function<void()> thrower) : thrower(std::move(thrower)) {}
    // Claims every interface, so that code which asks Supports first still goes on to
    // GetInterface, where the exception is thrown.
    bool Supports(const Kvr::SupportedInterface::InterfaceID&) const override { return true; }
    Kvr::SupportedInterface::InterfacePointer GetInterface(const Kvr::SupportedInterface::InterfaceID& asked) override {
        thrower();
        // Reached only if the thrower returns normally. The function then still ends in an
        // exception, so it needs no interface to return.
        throw Kvr::SupportedInterface::UnknownInterface(asked);
    }
    std::int64_t Id() const override { return 6; }
    std::uint64_t Dimension() const override { return 1; }

private:
    std::function<void()> thrower;
};

// Asking a region for its mesh is the builder's one call into an object of the caller's.
TEST(TreeBuilder, ARegionThatThrowsWhenAskedForItsMeshFailsWithTheKindOfWhatItThrew) {
    const struct {
        const char* what;
        std::function<void()> thrower;
        // The text of what() is appended when there is one. An int has none, so its message ends
        // at "failed", without a colon. In the last row the ending is the standard library's own
        // wording for std::bad_alloc, and a library that words it differently would not match.
        const char* message;
        // std::bad_alloc is itself a std::exception, so the last row holds only if it is told
        // apart before the general case. Its message is built like the first row's, but its kind
        // is out of memory and not a caller's exception.
        RegionFailureKind kind;
    } rows[] = {
        {"a std::exception", [] { throw std::runtime_error("no mesh today"); },
         "asking the region for its mesh failed: no mesh today", kRegionCallerException},
        {"something else", [] { throw 7; }, "asking the region for its mesh failed", kRegionCallerException},
        {"std::bad_alloc", [] { throw std::bad_alloc(); }, "asking the region for its mesh failed: std::bad_alloc",
         kRegionOutOfMemory},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        RegionWhoseMeshThrows region(row.thrower);
        void* data = &region;
        // The object is converted to IRegion* before it becomes a handle, which is the address
        // AsRegion expects when it turns a handle back.
        EXPECT_EQ(RCTB_GetRegionNodeData(reinterpret_cast<RegionHandle>(static_cast<IRegion*>(&region)), &data),
                  kRegionFailure);
        EXPECT_EQ(data, nullptr);
        EXPECT_STREQ(RCTB_LastError(nullptr), row.message);
        EXPECT_EQ(RCTB_LastErrorKind(nullptr), row.kind);
    }
}

TEST(TreeBuilder, ALastErrorWithoutTreeIsKeptPerThread) {
    RegionTreeNodeHandle node = nullptr;
    // Must fail before the thread starts. The main thread then has an error of its own that the
    // new thread must not see.
    EXPECT_EQ(RCTB_AddNode(nullptr, 1, 1, &node), kRegionFailure);
    // This text and the kind below are values that the thread must replace. If its calls gave
    // nothing back, the checks for an empty text and no failure could not pass by accident.
    std::string elsewhere = "unset";
    RegionFailureKind kindElsewhere = kRegionCallerException;
    std::thread([&] {
        // The text is copied into the string while the thread is still running, so the check after
        // the join does not depend on a pointer into that thread's storage.
        elsewhere = RCTB_LastError(nullptr);
        kindElsewhere = RCTB_LastErrorKind(nullptr);
        // Leaves a different error, "tree out-pointer is null", on the second thread. If the
        // record were shared, the main thread would read that text below in place of "tree is
        // null".
        RCTB_CreateTree(nullptr);
    }).join();
    EXPECT_EQ(elsewhere, "");
    EXPECT_EQ(kindElsewhere, kRegionNoFailure);
    EXPECT_STREQ(RCTB_LastError(nullptr), "tree is null");
    EXPECT_EQ(RCTB_LastErrorKind(nullptr), kRegionBadArgument);
}

TEST(TreeBuilder, ASuccessfulCallKeepsTheLastFailureAndItsKind) {
    RegionTree tree;
    RegionTreeNodeHandle node = nullptr;
    EXPECT_EQ(RCTB_LastErrorKind(tree.Handle()), kRegionNoFailure);
    // The failure has to come before the success. The record outlives the successful call that
    // follows, so the returned status, and not the last error, tells whether the latest call
    // failed.
    ASSERT_EQ(RCTB_AddNode(tree.Handle(), 1, 1, nullptr), kRegionFailure);
    ASSERT_EQ(RCTB_AddNode(tree.Handle(), 1, 1, &node), kRegionSuccess);
    EXPECT_STREQ(RCTB_LastError(tree.Handle()), "node out-pointer is null");
    EXPECT_EQ(RCTB_LastErrorKind(tree.Handle()), kRegionBadArgument);
}

// One refused call: what it does, and the message it must leave, in the tree or, with none, per
// thread; its kind is always a bad argument.
struct RefusedCall {
    const char* what;
    // Each row names just the parameters it needs. The last one is a node of the second tree, used
    // to mix handles across trees.
    std::function<RegionStatus(RegionTreeHandle tree, RegionTreeHandle otherTree, RegionTreeNodeHandle node,
                               RegionTreeNodeHandle otherNode)>
        call;
    const char* message;
    // Set for calls that were given a null tree or that take no tree at all. The loop then looks
    // for the message under a null handle and not in the row's tree.
    bool recordedWithoutTree = false;
};

TEST(TreeBuilder, BadInputIsRefusedWithAMessageAndChangesNothing) {
    // These arrays are static so that the rows' lambdas can use them without a capture. The
    // variables data and root are ordinary locals, and the lambdas that use them capture by
    // reference.
    static const std::int32_t ids[] = {1, 2, 3};
    static const std::uint16_t dimensions[] = {1, 1, 1};
    // Entry k owns the child indices from offsets[k] up to, but not including, offsets[k + 1].
    // With children {1, 2}, entry 0 gets index 1, entry 1 gets index 2 and entry 2 gets none. The
    // values are positions in the arrays and not ids.
    static const std::size_t offsets[] = {0, 1, 2, 2};
    // Starts at 0 and ends at 2 like the good offsets, so checking the two ends is not enough. The
    // fall from 2 to 1 shows only when neighbours are compared.
    static const std::size_t decreasing[] = {0, 2, 1, 2};
    static const std::size_t notFromZero[] = {1, 1, 2, 2};
    static const std::size_t children[] = {1, 2};
    // The 3 equals the count and is the smallest index out of range, so a check that used "above"
    // in place of "not below" would let it through.
    static const std::size_t outOfRange[] = {1, 3};
    static const std::uint16_t otherDimension[] = {1, 2, 1};  // id 2 is in the tree with dimension 1
    // Neither 7 nor 8 is in the tree, so the clash lies within the arrays: entry 0 gives id 7
    // dimension 0 and entry 2 gives it dimension 1. Comparing with the tree's existing nodes alone
    // would miss it.
    static const std::int32_t repeated[] = {7, 8, 7};
    static const std::uint16_t disagreeing[] = {0, 0, 1};
    void* data = nullptr;
    MeshRegionHandle root = nullptr;
    // Some rows also fix what is checked first. The last GetRegionNodeData row passes null for
    // both arguments and expects the complaint about the out-pointer. The row with null offsets
    // has count 0, which shows that the offsets array is required even for no entries, since it
    // still has one element.
    const std::vector<RefusedCall> table = {
        {"AddNode, null tree",
         [](auto, auto, auto, auto) {
             RegionTreeNodeHandle n;
             return RCTB_AddNode(nullptr, 1, 1, &n);
         },
         "tree is null", true},
        {"AddNode, null out-pointer", [](auto t, auto, auto, auto) { return RCTB_AddNode(t, 1, 1, nullptr); },
         "node out-pointer is null"},
        {"AddNode, taken id",
         [](auto t, auto, auto, auto) {
             RegionTreeNodeHandle n;
             return RCTB_AddNode(t, 2, 0, &n);
         },
         "id 2 was added with dimension 1; now 0"},
        {"LinkNodes, null tree", [](auto, auto, auto n, auto) { return RCTB_LinkNodes(nullptr, n, n); }, "tree is null",
         true},
        {"LinkNodes, null parent", [](auto t, auto, auto n, auto) { return RCTB_LinkNodes(t, nullptr, n); },
         "parent is null"},
        {"LinkNodes, null child", [](auto t, auto, auto n, auto) { return RCTB_LinkNodes(t, n, nullptr); },
         "child is null"},
        {"LinkNodes, parent of another tree", [](auto t, auto, auto n, auto o) { return RCTB_LinkNodes(t, o, n); },
         "parent is a node of another tree"},
        {"LinkNodes, child of another tree", [](auto t, auto, auto n, auto o) { return RCTB_LinkNodes(t, n, o); },
         "child is a node of another tree"},
        {"SetNodeData, null tree", [](auto, auto, auto n, auto) { return RCTB_SetNodeData(nullptr, n, nullptr); },
         "tree is null", true},
        {"SetNodeData, null node", [](auto t, auto, auto, auto) { return RCTB_SetNodeData(t, nullptr, nullptr); },
         "node is null"},
        {"SetNodeData, node of another tree",
         [](auto t, auto, auto, auto o) { return RCTB_SetNodeData(t, o, nullptr); }, "node is a node of another tree"},
        {"GetNodeData, null tree", [&](auto, auto, auto n, auto) { return RCTB_GetNodeData(nullptr, n, &data); },
         "tree is null", true},
        {"GetNodeData, null out-pointer", [](auto t, auto, auto n, auto) { return RCTB_GetNodeData(t, n, nullptr); },
         "data out-pointer is null"},
        {"GetNodeData, node of another tree", [&](auto t, auto, auto, auto o) { return RCTB_GetNodeData(t, o, &data); },
         "node is a node of another tree"},
        {"GetMeshRegion, null tree", [&](auto, auto, auto n, auto) { return RCTB_GetMeshRegion(nullptr, n, &root); },
         "tree is null", true},
        {"GetMeshRegion, null node", [&](auto t, auto, auto, auto) { return RCTB_GetMeshRegion(t, nullptr, &root); },
         "node is null"},
        {"GetMeshRegion, null out-pointer",
         [](auto t, auto, auto n, auto) { return RCTB_GetMeshRegion(t, n, nullptr); }, "root out-pointer is null"},
        {"GetMeshRegion, node of another tree",
         [&](auto t, auto, auto, auto o) { return RCTB_GetMeshRegion(t, o, &root); }, "node is a node of another tree"},
        {"GetRegionNodeData, null region",
         [&](auto, auto, auto, auto) { return RCTB_GetRegionNodeData(nullptr, &data); }, "region is null", true},
        {"GetRegionNodeData, null out-pointer",
         [](auto, auto, auto, auto) { return RCTB_GetRegionNodeData(nullptr, nullptr); }, "data out-pointer is null",
         true},
        {"CreateTree, null out-pointer", [](auto, auto, auto, auto) { return RCTB_CreateTree(nullptr); },
         "tree out-pointer is null", true},
        {"AddNodes, null tree",
         [](auto, auto, auto, auto) { return RCTB_AddNodes(nullptr, 3, ids, dimensions, offsets, children, nullptr); },
         "tree is null", true},
        {"AddNodes, null ids",
         [](auto t, auto, auto, auto) { return RCTB_AddNodes(t, 3, nullptr, dimensions, offsets, children, nullptr); },
         "ids is null with count 3"},
        {"AddNodes, null dimensions",
         [](auto t, auto, auto, auto) { return RCTB_AddNodes(t, 3, ids, nullptr, offsets, children, nullptr); },
         "dimensions is null with count 3"},
        {"AddNodes, null offsets",
         [](auto t, auto, auto, auto) { return RCTB_AddNodes(t, 0, nullptr, nullptr, nullptr, nullptr, nullptr); },
         "childOffsets is null; it has count + 1 = 1 entries"},
        {"AddNodes, null child indices",
         [](auto t, auto, auto, auto) { return RCTB_AddNodes(t, 3, ids, dimensions, offsets, nullptr, nullptr); },
         "childIndices is null with childOffsets[3] = 2"},
        {"AddNodes, offsets not from 0",
         [](auto t, auto, auto, auto) { return RCTB_AddNodes(t, 3, ids, dimensions, notFromZero, children, nullptr); },
         "entry 0: childOffsets[0] is 1, not 0"},
        {"AddNodes, decreasing offsets",
         [](auto t, auto, auto, auto) { return RCTB_AddNodes(t, 3, ids, dimensions, decreasing, children, nullptr); },
         "entry 1: childOffsets[2] = 1 is below childOffsets[1] = 2"},
        {"AddNodes, child index out of range",
         [](auto t, auto, auto, auto) { return RCTB_AddNodes(t, 3, ids, dimensions, offsets, outOfRange, nullptr); },
         "entry 1: childIndices[1] = 3 is not below count 3"},
        {"AddNodes, id in the tree with another dimension",
         [](auto t, auto, auto, auto) { return RCTB_AddNodes(t, 3, ids, otherDimension, offsets, children, nullptr); },
         "entry 1: id 2 was added with dimension 1; now 2"},
        {"AddNodes, id repeated with another dimension",
         [](auto t, auto, auto, auto) {
             return RCTB_AddNodes(t, 3, repeated, disagreeing, offsets, children, nullptr);
         },
         "entry 2: id 7 was given dimension 0 at entry 0; now 1"},
    };

    RegionTree other;
    RegionTreeNodeHandle otherNode = nullptr;
    // Same id and dimension as the node in each row's own tree. A check that compared ids would
    // take this node for that one; the refusal has to rest on which tree made it.
    RCTB_AddNode(other.Handle(), 2, 1, &otherNode);
    for (const RefusedCall& row : table) {
        SCOPED_TRACE(row.what);
        RegionTree tree;
        RegionTreeNodeHandle node = nullptr, child = nullptr;
        RCTB_AddNode(tree.Handle(), 2, 1, &node);
        RCTB_AddNode(tree.Handle(), 4, 1, &child);
        RCTB_LinkNodes(tree.Handle(), node, child);
        int nodeData = 0;
        RCTB_SetNodeData(tree.Handle(), node, &nodeData);

        EXPECT_EQ(row.call(tree.Handle(), other.Handle(), node, otherNode), kRegionFailure);
        const RegionTreeHandle recordedIn = row.recordedWithoutTree ? nullptr : tree.Handle();
        EXPECT_STREQ(RCTB_LastError(recordedIn), row.message);
        EXPECT_EQ(RCTB_LastErrorKind(recordedIn), kRegionBadArgument);

        // Nothing changed: still the two nodes, the one link, the data.
        Catalog catalog;
        CKRC_AddMeshRegion(catalog.Handle(), RootOf(tree.Handle(), node));
        // These are the ids a refused call could have left behind. Were 1 or 3 still there with
        // dimension 1, adding it here with dimension 0 would be refused and the catalog text would
        // differ. Leftover links would show between the parentheses.
        for (std::int32_t id : {1, 3, 7, 8}) {
            RegionTreeNodeHandle added = nullptr;
            RCTB_AddNode(tree.Handle(), id, 0, &added);
            CKRC_AddMeshRegion(catalog.Handle(), RootOf(tree.Handle(), added));
        }
        EXPECT_EQ(DescribeCatalog(catalog.Handle()), "1:0() 2:1(4) 3:0() 4:1() 7:0() 8:0()");
        void* data = nullptr;
        // The SetNodeData rows pass null as the data, so a call that stored before it checked
        // would have wiped the pointer set above.
        RCTB_GetNodeData(tree.Handle(), node, &data);
        EXPECT_EQ(data, &nodeData);
    }
    // The other tree was not touched either.
    Catalog catalog;
    CKRC_AddMeshRegion(catalog.Handle(), RootOf(other.Handle(), otherNode));
    EXPECT_EQ(DescribeCatalog(catalog.Handle()), "2:1()");
}

TEST(TreeBuilder, BulkAndOneByOneFormsBuildTheSameTree) {
    const TreeArrays arrays = TangledArrays(400, 7);
    RegionTree oneByOne;
    const std::vector<RegionTreeNodeHandle> singleNodes = AddOneByOne(oneByOne.Handle(), arrays);
    RegionTree bulk;
    // Sized beforehand, because the call fills in one handle per entry, a repeated id getting the
    // same handle again.
    std::vector<RegionTreeNodeHandle> bulkNodes(arrays.Count());
    ASSERT_EQ(RCTB_AddNodes(bulk.Handle(), arrays.Count(), arrays.ids.data(), arrays.dimensions.data(),
                            arrays.childOffsets.data(), arrays.childIndices.data(), bulkNodes.data()),
              kRegionSuccess)
        << RCTB_LastError(bulk.Handle());
    // A repeated id is one node in both forms.
    for (std::size_t a = 0; a < arrays.Count(); ++a) {
        for (std::size_t b = a + 1; b < arrays.Count(); ++b) {
            // Checks both directions: equal ids must share a handle, and different ids must never
            // do so.
            ASSERT_EQ(bulkNodes[a] == bulkNodes[b], arrays.ids[a] == arrays.ids[b]);
        }
    }

    // The same catalog, and the import makes the same calls in the same order on both trees.
    Catalog fromOneByOne;
    Catalog fromBulk;
    RecordingFront oneByOneFront, bulkFront;
    // Both trees are imported from the same entries, 0, 37, 74 and so on, in the same order.
    // Otherwise the two recordings could not be compared call by call.
    for (std::size_t entry = 0; entry < arrays.Count(); entry += 37) {
        CKRC_AddMeshRegion(fromOneByOne.Handle(), oneByOneFront.Root(RootOf(oneByOne.Handle(), singleNodes[entry])));
        CKRC_AddMeshRegion(fromBulk.Handle(), bulkFront.Root(RootOf(bulk.Handle(), bulkNodes[entry])));
    }
    EXPECT_EQ(DescribeCatalog(fromBulk.Handle()), DescribeCatalog(fromOneByOne.Handle()));
    // Guards the comparison below, since two empty recordings would also be equal.
    EXPECT_GT(bulkFront.Records().size(), arrays.Count());
    EXPECT_TRUE(bulkFront.Records() == oneByOneFront.Records());
}

TEST(TreeBuilder, ABulkCallResolvesIdsAlreadyInTheTreeToTheirNodes) {
    const TreeArrays arrays = TangledArrays(300, 11);

    // Some nodes exist before the bulk call, with a link of their own that stays first.
    RegionTree bulk;
    RegionTree reference;
    std::vector<RegionTreeNodeHandle> earlier;
    for (RegionTreeHandle tree : {bulk.Handle(), reference.Handle()}) {
        RegionTreeNodeHandle extra = nullptr;
        RCTB_AddNode(tree, 1000000, 0, &extra);
        // Adds entries 0, 3, 6 and so on in advance, in both trees alike. The bulk call then meets
        // a mix of ids it has to find and ids it has to create.
        for (std::size_t entry = 0; entry < arrays.Count(); entry += 3) {
            RegionTreeNodeHandle node = nullptr;
            ASSERT_EQ(RCTB_AddNode(tree, arrays.ids[entry], arrays.dimensions[entry], &node), kRegionSuccess);
            RCTB_LinkNodes(tree, node, extra);
            // Keeps the handles of the bulk tree alone, as a handle is valid in one tree only.
            // Item k comes from entry 3 * k, which is how the check further down pairs them.
            if (tree == bulk.Handle()) earlier.push_back(node);
        }
    }
    std::vector<RegionTreeNodeHandle> bulkNodes(arrays.Count());
    ASSERT_EQ(RCTB_AddNodes(bulk.Handle(), arrays.Count(), arrays.ids.data(), arrays.dimensions.data(),
                            arrays.childOffsets.data(), arrays.childIndices.data(), bulkNodes.data()),
              kRegionSuccess)
        << RCTB_LastError(bulk.Handle());
    // Runs after the links to the extra node, just as the bulk call did on the other tree. The
    // order of links shows in the catalog text, so both trees must receive them in the same
    // sequence.
    const std::vector<RegionTreeNodeHandle> referenceNodes = AddOneByOne(reference.Handle(), arrays);
    for (std::size_t k = 0; k < earlier.size(); ++k) EXPECT_EQ(bulkNodes[3 * k], earlier[k]);

    Catalog fromReference;
    Catalog fromBulk;
    for (std::size_t entry = 0; entry < arrays.Count(); entry += 29) {
        CKRC_AddMeshRegion(fromReference.Handle(), RootOf(reference.Handle(), referenceNodes[entry]));
        CKRC_AddMeshRegion(fromBulk.Handle(), RootOf(bulk.Handle(), bulkNodes[entry]));
    }
    EXPECT_EQ(DescribeCatalog(fromBulk.Handle()), DescribeCatalog(fromReference.Handle()));
}

// A million nodes in one bulk call, imported and freed: nothing on the way may recurse per node.
TEST(TreeBuilder, AMillionNodeChainAndAMillionLeafStarImportAndFree) {
    constexpr std::size_t kCount = 1000000;
    for (bool chain : {true, false}) {
        SCOPED_TRACE(chain ? "chain" : "star");
        std::vector<std::int32_t> ids(kCount);
        std::vector<std::uint16_t> dimensions(kCount, 1);
        std::vector<std::size_t> offsets(kCount + 1);
        std::vector<std::size_t> children;
        children.reserve(kCount - 1);
        for (std::size_t entry = 0; entry < kCount; ++entry) {
            ids[entry] = static_cast<std::int32_t>(entry);
            if (chain && entry + 1 < kCount) children.push_back(entry + 1);
            if (!chain && entry == 0) {
                for (std::size_t leaf = 1; leaf < kCount; ++leaf) children.push_back(leaf);
            }
            // Stored after this entry's children are pushed, so it marks where they end. With four
            // entries both shapes give children {1, 2, 3}, but the chain's offsets are {0, 1, 2,
            // 3, 3} and the star's {0, 3, 3, 3, 3}.
            offsets[entry + 1] = children.size();
        }
        RegionTree tree;
        RegionTreeNodeHandle root = nullptr;
        ASSERT_EQ(RCTB_AddNodes(tree.Handle(), kCount, ids.data(), dimensions.data(), offsets.data(), children.data(),
                                nullptr),
                  kRegionSuccess)
            << RCTB_LastError(tree.Handle());
        // The bulk call was given null for its node array, which is allowed, so no handle came
        // back. Adding id 0 again with its dimension, 1, answers the existing node and creates
        // nothing.
        ASSERT_EQ(RCTB_AddNode(tree.Handle(), 0, 1, &root), kRegionSuccess);
        Catalog catalog;
        ASSERT_EQ(CKRC_AddMeshRegion(catalog.Handle(), RootOf(tree.Handle(), root)), kRegionSuccess);
        RegionIteratorHandle regions = nullptr;
        CKRC_GetRegions(catalog.Handle(), &regions);
        // Only the root was imported, so a full count means the import followed every link. In the
        // chain that is 999999 steps deep.
        EXPECT_EQ(IRegionIterator_Count(regions), kCount);
        EXPECT_EQ(IRegionIterator_Count(IRegion_GetBounds(RegionOf(catalog.Handle(), 0))), chain ? 1u : kCount - 1);
        void* data = &root;
        // The last id is the far end of the chain or the last leaf of the star. No data was set on
        // it, so the call must succeed and replace the non-null start value with null.
        EXPECT_EQ(RCTB_GetRegionNodeData(RegionOf(catalog.Handle(), kCount - 1), &data), kRegionSuccess);
        EXPECT_EQ(data, nullptr);
    }
}

}  // namespace
}  // namespace rctest
