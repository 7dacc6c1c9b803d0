// The tree builder out of memory: each allocation of a call fails in turn. The call must fail with
// a message of the out-of-memory kind, throw nothing, leave the tree as it was (so that the same call made again gives the
// tree that one call without a failure gives), and leak nothing.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fixtures/FailingAllocator.h"
#include "fixtures/OutParameterMarker.h"
#include "fixtures/TreeBuilderFixtures.h"

namespace rctest {
namespace {

// Every node of a tree whose ids are all in `ids` and whose dimensions are all 1, imported.
std::string DescribeTree(RegionTreeHandle tree, const std::vector<std::int32_t>& ids) {
    // AddNode serves as a lookup for ids that exist and adds a bare node for those that don't, so
    // this changes the tree. A tree holding only id 1 is described with 2 to 100 as regions
    // without bounds, and the reference and the tree under test are filled up alike.
    Catalog catalog;
    for (std::int32_t id : ids) {
        RegionTreeNodeHandle node = nullptr;
        MeshRegionHandle root = nullptr;
        RCTB_AddNode(tree, id, 1, &node);
        RCTB_GetMeshRegion(tree, node, &root);
        CKRC_AddMeshRegion(catalog.Handle(), root);
    }
    return DescribeCatalog(catalog.Handle());
}

// One call to be tried with each of its allocations failing. It gets the tree and the handles of
// the nodes made beforehand, where nodes[0] is id 1.
struct MemoryCase {
    const char* what;
    std::size_t nodesBefore;  // nodes 1 .. nodesBefore, each linked to the next, before the call
    std::function<RegionStatus(RegionTreeHandle tree, const std::vector<RegionTreeNodeHandle>& nodes)> call;
};

TEST(TreeBuilderOutOfMemory, AFailedAllocationFailsTheCallAndChangesNothing) {
    RCTEST_SKIP_WHERE_LIBRARIES_ALLOCATE_APART();
    // Entries 0 .. 99 with ids 1 .. 100, each linked to the two after it; ids 1 and 2 may exist.
    TreeArrays bulk;
    // Entry 0 links to 1 and 2, entry 98 only to 99, and entry 99 to none, as the bound on next
    // stops at the end.
    for (std::size_t entry = 0; entry < 100; ++entry) {
        std::vector<std::size_t> children;
        for (std::size_t next = entry + 1; next < 100 && next <= entry + 2; ++next) children.push_back(next);
        bulk.Add(static_cast<std::int32_t>(entry + 1), 1, children);
    }
    // The bulk row starts with nodes 1 and 2 in place, so a failure can fall in a call that mixes
    // existing nodes with new ones.
    const std::vector<MemoryCase> cases = {
        {"AddNode into an empty tree", 0,
         [](auto tree, auto&) {
             RegionTreeNodeHandle n;
             return RCTB_AddNode(tree, 1, 1, &n);
         }},
        {"LinkNodes, the first link", 1,
         [](auto tree, auto& nodes) { return RCTB_LinkNodes(tree, nodes[0], nodes[0]); }},
        {"AddNodes, 100 entries", 2,
         [&](auto tree, auto&) {
             return RCTB_AddNodes(tree, bulk.Count(), bulk.ids.data(), bulk.dimensions.data(), bulk.childOffsets.data(),
                                  bulk.childIndices.data(), nullptr);
         }},
    };
    std::vector<std::int32_t> allIds;
    for (std::int32_t id = 1; id <= 100; ++id) allIds.push_back(id);

    for (const MemoryCase& row : cases) {
        SCOPED_TRACE(row.what);
        // Makes the same starting tree for each attempt, outside the run that fails allocations,
        // so that only the call under test is hit. The handles in nodes belong to the tree
        // returned last.
        auto prepare = [&](std::vector<RegionTreeNodeHandle>& nodes) {
            RegionTree tree;
            nodes.assign(row.nodesBefore, nullptr);
            for (std::size_t k = 0; k < row.nodesBefore; ++k)
                RCTB_AddNode(tree.Handle(), static_cast<std::int32_t>(k + 1), 1, &nodes[k]);
            // Written as k + 1 < nodesBefore because nodesBefore - 1 would wrap around to a huge
            // number when it is 0.
            for (std::size_t k = 0; k + 1 < row.nodesBefore; ++k) RCTB_LinkNodes(tree.Handle(), nodes[k], nodes[k + 1]);
            return tree;
        };
        std::vector<RegionTreeNodeHandle> nodes;
        // This run without a failure gives the text that every later attempt has to reach. It also
        // gives nodes its storage, which later attempts with the same size reuse, so the vector
        // doesn't disturb the count of live allocations.
        RegionTree reference = prepare(nodes);
        ASSERT_EQ(row.call(reference.Handle(), nodes), kRegionSuccess);
        const std::string expected = DescribeTree(reference.Handle(), allIds);

        std::size_t failing = 0;
        // The loop has no fixed bound: failing goes up by one until the call finishes without
        // reaching the chosen allocation. If a call allocates three times, passes 0, 1 and 2 fail
        // and pass 3 ends the loop.
        for (;; ++failing) {
            SCOPED_TRACE("allocation " + std::to_string(failing) + " fails");
            // Counted before the inner block, which owns the tree and whatever the checks
            // allocate; the comparison comes after the block has released them.
            const std::size_t liveBefore = LiveAllocations();
            {
                RegionTree tree = prepare(nodes);
                RegionStatus status = kRegionSuccess;
                const AllocationRun run =
                    RunWithFailingAllocation(failing, [&] { status = row.call(tree.Handle(), nodes); });
                // No exception may cross the C functions, so the failure has to arrive as a
                // status.
                EXPECT_FALSE(run.threwBadAlloc);
                if (!run.failed) {
                    EXPECT_EQ(status, kRegionSuccess);
                    break;
                }
                EXPECT_EQ(status, kRegionFailure);
                // Only the first 13 characters are compared, the length of "out of memory",
                // because the rest of the message depends on the call.
                EXPECT_EQ(std::strncmp(RCTB_LastError(tree.Handle()), "out of memory", 13), 0)
                    << RCTB_LastError(tree.Handle());
                EXPECT_EQ(RCTB_LastErrorKind(tree.Handle()), kRegionOutOfMemory);
                // The same call is repeated on the same tree, not on a new one: anything left half
                // done by the failure would show in the description. The message and kind are read
                // before this, as they belong to the failed call.
                ASSERT_EQ(row.call(tree.Handle(), nodes), kRegionSuccess) << RCTB_LastError(tree.Handle());
                EXPECT_EQ(DescribeTree(tree.Handle(), allIds), expected);
            }
            EXPECT_EQ(LiveAllocations(), liveBefore);
        }
        // If failing were still 0, the first pass would have succeeded and no failure would have
        // been tried.
        EXPECT_GT(failing, 0u) << "the call allocates nothing";
    }
}

TEST(TreeBuilderOutOfMemory, NoTreeIsMadeWithoutMemory) {
    RCTEST_SKIP_WHERE_LIBRARIES_ALLOCATE_APART();
    // The marker shows that the failed call itself writes null to the out-pointer.
    RegionTreeHandle tree = Marker<RegionTreeHandle>();
    RegionStatus status = kRegionSuccess;
    const AllocationRun run = RunWithFailingAllocation(0, [&] { status = RCTB_CreateTree(&tree); });
    EXPECT_TRUE(run.failed);
    EXPECT_EQ(status, kRegionFailure);
    EXPECT_EQ(tree, nullptr);
    // There is no tree to hold the message, so it is read with a null handle.
    EXPECT_STREQ(RCTB_LastError(nullptr), "out of memory making a tree");
    EXPECT_EQ(RCTB_LastErrorKind(nullptr), kRegionOutOfMemory);
}

TEST(TreeBuilderOutOfMemory, TheFaceThrowsItsOwnErrorOfTheOutOfMemoryKind) {
    RCTEST_SKIP_WHERE_LIBRARIES_ALLOCATE_APART();
    RegionTree tree;
    RegionFailureKind kind = kRegionNoFailure;
    const AllocationRun run = RunWithFailingAllocation(0, [&] {
        // The error is caught inside the run, so threwBadAlloc would be set only by a bad_alloc
        // that the face let through. The kind is carried out in a variable for the checks after
        // the run.
        try {
            tree.AddNode(1, 1);
        } catch (const Kvr::TreeBuilder::RegionTreeError& error) {
            kind = error.Kind();
        }
    });
    EXPECT_TRUE(run.failed);
    EXPECT_FALSE(run.threwBadAlloc);
    EXPECT_EQ(kind, kRegionOutOfMemory);
    EXPECT_STREQ(RCTB_LastError(tree.Handle()), "out of memory adding id 1");
}

TEST(TreeBuilderOutOfMemory, NoCatalogOwnerIsMadeWithoutMemory) {
    RCTEST_SKIP_WHERE_LIBRARIES_ALLOCATE_APART();
    const std::size_t liveBefore = LiveAllocations();
    // Making the owner has no status to answer, so here, unlike in AddNode above, the failure
    // comes out as bad_alloc. The live count must match afterwards, since no destructor runs for
    // an owner whose constructor threw.
    const AllocationRun run = RunWithFailingAllocation(0, [] { Catalog catalog; });
    EXPECT_TRUE(run.failed);
    EXPECT_TRUE(run.threwBadAlloc);
    EXPECT_EQ(LiveAllocations(), liveBefore);
}

}  // namespace
}  // namespace rctest
