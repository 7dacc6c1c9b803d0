// Every argument of the tree builder's functions that may be null, one row each: what the function
// answers, what it writes to the out-pointer it was given, and that the tree is as before unless the
// row says what it made.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "fixtures/OutParameterMarker.h"
#include "fixtures/TreeBuilderFixtures.h"

namespace rctest {
namespace {

// A tree of nodes 2 and 4, 2 over 4, node 2 carrying data; a catalog that imported it.
struct Setting {
    // The statuses are not looked at here; the test asserts that region is not null before it runs
    // a row, which shows that the import took place.
    Setting() {
        RCTB_AddNode(tree.Handle(), 2, 1, &node);
        RCTB_AddNode(tree.Handle(), 4, 0, &child);
        RCTB_LinkNodes(tree.Handle(), node, child);
        RCTB_SetNodeData(tree.Handle(), node, &nodeData);
        MeshRegionHandle root = nullptr;
        RCTB_GetMeshRegion(tree.Handle(), node, &root);
        CKRC_AddMeshRegion(catalog.Handle(), root);
        CKRC_GetRegion(catalog.Handle(), 2, &region);
    }

    // The tree as imports of the nodes that the rows may make see it. A node of dimension 65535 can be
    // added only where there is none: that tells which ids the tree holds (the probe is the last use).
    std::string Describe() {
        // The import goes into a catalog of its own, so the regions that Setting imported earlier
        // can't hide a change to the tree.
        Catalog fresh;
        // Ids 2 and 4 come from Setting, 1 from the AddNode rows and 7 from kIds. Each dimension
        // must be the one that the node was made with, or the lookup below fails.
        const std::pair<std::int32_t, std::uint16_t> candidates[] = {{1, 0}, {2, 1}, {4, 0}, {7, 0}};
        for (const auto& [id, dimension] : candidates) {
            RegionTreeNodeHandle found = nullptr;
            // Id 2 exists with dimension 1, so asking for 65535 is refused and the node goes on to
            // be imported. An id that the tree lacks is accepted instead and skipped, but the
            // probe node stays in the tree, and so a second Describe would not give the same text.
            if (RCTB_AddNode(tree.Handle(), id, 65535, &found) == kRegionSuccess) continue;
            // Adding an id again with its own dimension answers the node that is already there,
            // which serves as a lookup by id.
            RCTB_AddNode(tree.Handle(), id, dimension, &found);
            MeshRegionHandle root = nullptr;
            RCTB_GetMeshRegion(tree.Handle(), found, &root);
            CKRC_AddMeshRegion(fresh.Handle(), root);
        }
        void* data = nullptr;
        RCTB_GetNodeData(tree.Handle(), node, &data);
        // The pointer is compared by address with Setting's own nodeData, so both null and a
        // foreign pointer read as changed.
        return DescribeCatalog(fresh.Handle()) + (data == &nodeData ? " data kept" : " data changed");
    }

    int nodeData = 0;
    // The tree is declared before the catalog, so it is destroyed after it: imported regions still
    // lead back to the tree's nodes.
    RegionTree tree;
    Catalog catalog;
    RegionTreeNodeHandle node = nullptr;
    RegionTreeNodeHandle child = nullptr;
    RegionHandle region = nullptr;
};

// Node 4 appears once although it is reached twice, as the bound of 2 and as a candidate of its
// own.
constexpr const char* kUnchanged = "2:1(4) 4:0() data kept";

// One row of the table. The call in run may check its out-pointer itself and hands back the status
// that is compared with answer; a row that leaves out treeAfterwards expects the tree of Setting.
struct BuilderNullCase {
    const char* call;
    std::function<RegionStatus(Setting&)> run;
    RegionStatus answer;
    std::string treeAfterwards = kUnchanged;
};

// Entry 0 is the new id 7 and entry 1 is id 2, which Setting already holds with the same dimension
// 1, so a bulk call that succeeds adds one node and meets one that exists.
const std::int32_t kIds[] = {7, 2};
const std::uint16_t kDimensions[] = {0, 1};
// Two entries need three offsets; equal neighbours mean no children.
const std::size_t kNoChildren[] = {0, 0, 0};
// Entry 0 owns the child indices from 0 up to 1, and entry 1 owns none. With kChildren that is one
// link from entry 0 to entry 1, from id 7 to id 2.
const std::size_t kLinkToTwo[] = {0, 1, 1};
const std::size_t kChildren[] = {1};

// The table is built on the first call and kept. Its lambdas capture nothing and take what they
// need from the Setting they are given, so rows don't affect each other. The LinkNodes rows pass
// child as the parent and node as the child, the reverse of the link that exists: a link made in
// spite of the null would show as "4:0(2)".
const std::vector<BuilderNullCase>& Cases() {
    static const std::vector<BuilderNullCase> cases = {
        {"RCTB_CreateTree(NULL)", [](Setting&) { return RCTB_CreateTree(nullptr); }, kRegionFailure},
        {"RCTB_FreeTree(NULL)",
         [](Setting&) {
             // Freeing has no status to answer, so the row reports success itself once the call
             // has returned.
             RCTB_FreeTree(nullptr);
             return kRegionSuccess;
         },
         kRegionSuccess},
        {"RCTB_LastError(NULL)",
         [](Setting&) { return RCTB_LastError(nullptr) != nullptr ? kRegionSuccess : kRegionFailure; }, kRegionSuccess},
        {"RCTB_AddNode(NULL, 1, 0, &node)",
         [](Setting&) {
             // The out-pointer starts from a marker, not from null, so that the check below can
             // tell a null written by the function from a pointer it left alone.
             RegionTreeNodeHandle out = Marker<RegionTreeNodeHandle>();
             const RegionStatus status = RCTB_AddNode(nullptr, 1, 0, &out);
             EXPECT_EQ(out, nullptr);
             return status;
         },
         kRegionFailure},
        {"RCTB_AddNode(tree, 1, 0, NULL)", [](Setting& s) { return RCTB_AddNode(s.tree.Handle(), 1, 0, nullptr); },
         kRegionFailure},
        {"RCTB_LinkNodes(NULL, parent, child)", [](Setting& s) { return RCTB_LinkNodes(nullptr, s.child, s.node); },
         kRegionFailure},
        {"RCTB_LinkNodes(tree, NULL, child)",
         [](Setting& s) { return RCTB_LinkNodes(s.tree.Handle(), nullptr, s.node); }, kRegionFailure},
        {"RCTB_LinkNodes(tree, parent, NULL)",
         [](Setting& s) { return RCTB_LinkNodes(s.tree.Handle(), s.child, nullptr); }, kRegionFailure},
        {"RCTB_SetNodeData(NULL, node, data)", [](Setting& s) { return RCTB_SetNodeData(nullptr, s.node, nullptr); },
         kRegionFailure},
        {"RCTB_SetNodeData(tree, NULL, data)",
         [](Setting& s) { return RCTB_SetNodeData(s.tree.Handle(), nullptr, nullptr); }, kRegionFailure},
        {"RCTB_SetNodeData(tree, node, NULL) sets null",
         [](Setting& s) { return RCTB_SetNodeData(s.tree.Handle(), s.node, nullptr); }, kRegionSuccess,
         "2:1(4) 4:0() data changed"},
        {"RCTB_GetNodeData(NULL, node, &data)",
         [](Setting& s) {
             // The node is a real one that carries data, so only the missing tree can be the
             // reason for a null here.
             void* out = Marker<void*>();
             const RegionStatus status = RCTB_GetNodeData(nullptr, s.node, &out);
             EXPECT_EQ(out, nullptr);
             return status;
         },
         kRegionFailure},
        {"RCTB_GetNodeData(tree, NULL, &data)",
         [](Setting& s) {
             void* out = Marker<void*>();
             const RegionStatus status = RCTB_GetNodeData(s.tree.Handle(), nullptr, &out);
             EXPECT_EQ(out, nullptr);
             return status;
         },
         kRegionFailure},
        {"RCTB_GetNodeData(tree, node, NULL)",
         [](Setting& s) { return RCTB_GetNodeData(s.tree.Handle(), s.node, nullptr); }, kRegionFailure},
        {"RCTB_GetMeshRegion(NULL, node, &root)",
         [](Setting& s) {
             MeshRegionHandle out = Marker<MeshRegionHandle>();
             const RegionStatus status = RCTB_GetMeshRegion(nullptr, s.node, &out);
             EXPECT_EQ(out, nullptr);
             return status;
         },
         kRegionFailure},
        {"RCTB_GetMeshRegion(tree, NULL, &root)",
         [](Setting& s) {
             MeshRegionHandle out = Marker<MeshRegionHandle>();
             const RegionStatus status = RCTB_GetMeshRegion(s.tree.Handle(), nullptr, &out);
             EXPECT_EQ(out, nullptr);
             return status;
         },
         kRegionFailure},
        {"RCTB_GetMeshRegion(tree, node, NULL)",
         [](Setting& s) { return RCTB_GetMeshRegion(s.tree.Handle(), s.node, nullptr); }, kRegionFailure},
        {"RCTB_AddNodes(NULL, ...)",
         [](Setting&) { return RCTB_AddNodes(nullptr, 2, kIds, kDimensions, kNoChildren, nullptr, nullptr); },
         kRegionFailure},
        {"RCTB_AddNodes(tree, 2, NULL ids, ...)",
         [](Setting& s) {
             // Only the ids are at fault: null child indices are accepted when the offsets
             // describe no links, as a later row shows, and null nodes are accepted too.
             return RCTB_AddNodes(s.tree.Handle(), 2, nullptr, kDimensions, kNoChildren, nullptr, nullptr);
         },
         kRegionFailure},
        {"RCTB_AddNodes(tree, 2, ids, NULL dimensions, ...)",
         [](Setting& s) { return RCTB_AddNodes(s.tree.Handle(), 2, kIds, nullptr, kNoChildren, nullptr, nullptr); },
         kRegionFailure},
        {"RCTB_AddNodes(tree, 2, ids, dimensions, NULL offsets, ...)",
         [](Setting& s) { return RCTB_AddNodes(s.tree.Handle(), 2, kIds, kDimensions, nullptr, nullptr, nullptr); },
         kRegionFailure},
        {"RCTB_AddNodes(tree, 0, NULL, NULL, NULL, ...)",
         [](Setting& s) { return RCTB_AddNodes(s.tree.Handle(), 0, nullptr, nullptr, nullptr, nullptr, nullptr); },
         kRegionFailure},
        {"RCTB_AddNodes with NULL child indices and one link",
         [](Setting& s) { return RCTB_AddNodes(s.tree.Handle(), 2, kIds, kDimensions, kLinkToTwo, nullptr, nullptr); },
         kRegionFailure},
        {"RCTB_AddNodes(tree, 0, NULL, NULL, offsets, NULL, NULL) adds nothing",
         [](Setting& s) { return RCTB_AddNodes(s.tree.Handle(), 0, nullptr, nullptr, kNoChildren, nullptr, nullptr); },
         kRegionSuccess},
        {"RCTB_AddNodes with NULL child indices, no links and NULL nodes",
         [](Setting& s) { return RCTB_AddNodes(s.tree.Handle(), 2, kIds, kDimensions, kNoChildren, nullptr, nullptr); },
         kRegionSuccess, "2:1(4) 4:0() 7:0() data kept"},
        {"RCTB_AddNodes with NULL nodes",
         [](Setting& s) {
             // The null here is the array for the node handles, which a caller may leave out. The
             // link is still made, which gives "7:0(2)".
             return RCTB_AddNodes(s.tree.Handle(), 2, kIds, kDimensions, kLinkToTwo, kChildren, nullptr);
         },
         kRegionSuccess, "2:1(4) 4:0() 7:0(2) data kept"},
        {"RCTB_GetRegionNodeData(NULL, &data)",
         [](Setting&) {
             // This function takes a region and no tree, so the row has no use for its Setting.
             void* out = Marker<void*>();
             const RegionStatus status = RCTB_GetRegionNodeData(nullptr, &out);
             EXPECT_EQ(out, nullptr);
             return status;
         },
         kRegionFailure},
        {"RCTB_GetRegionNodeData(region, NULL)", [](Setting& s) { return RCTB_GetRegionNodeData(s.region, nullptr); },
         kRegionFailure},
        {"RCTB_GetRegionNodeData(NULL, NULL)", [](Setting&) { return RCTB_GetRegionNodeData(nullptr, nullptr); },
         kRegionFailure},
    };
    return cases;
}

// Every row gets a new Setting, because some rows change the tree. Describe comes after the other
// calls on the tree since its probes add nodes.
TEST(BuilderNullArguments, EveryNullIsAnsweredAndChangesOnlyWhatTheRowSays) {
    for (const BuilderNullCase& row : Cases()) {
        SCOPED_TRACE(row.call);
        Setting setting;
        ASSERT_NE(setting.region, nullptr);
        EXPECT_EQ(row.run(setting), row.answer);
        // A message pointer must be there with and without a tree, and also after a row that
        // succeeded.
        EXPECT_NE(RCTB_LastError(nullptr), nullptr);
        EXPECT_NE(RCTB_LastError(setting.tree.Handle()), nullptr);
        EXPECT_EQ(setting.Describe(), row.treeAfterwards);
        void* data = nullptr;
        // Only the status counts here, because the row that sets null leaves the node with no data
        // to compare.
        EXPECT_EQ(RCTB_GetRegionNodeData(setting.region, &data), kRegionSuccess) << "the imported region lost its node";
    }
}

}  // namespace
}  // namespace rctest
