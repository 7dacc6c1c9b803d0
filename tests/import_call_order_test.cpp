// The import against the recursive reference: the same calls on the caller's objects in the same
// order, the same catalog afterwards, and, when any one of those calls throws, the same prefix of
// calls, the exception unchanged and the same partial catalog.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <regioncatalog/regioncatalog.h>

#include "HandleCasts.h"
#include "RegionCatalog.h"
#include "fixtures/LibraryNames.h"
#include "fixtures/RecordingMeshRegion.h"
#include "fixtures/ReferenceImport.h"

namespace rctest {
namespace {

// Gives the nodes of a tree, in the order they were made, no mesh or one of the three kinds in
// turn, so that repeats of an id carry meshes other than the first node's.
class TreeMeshes {
public:
    void AssignTo(RecordingTree& tree) {
        IMesh* const meshes[] = {nullptr, &plain, &auxiliary, &full};
        std::size_t next = 0;
        for (RecordingMeshRegion& node : tree.Nodes()) node.SetMesh(meshes[next++ % 4]);
    }

private:
    PlainMesh plain;
    AuxiliaryMesh auxiliary;
    FullMesh full;
};

// Puts a catalog into its state before the import and answers that state.
using Prepare = std::function<ExpectedCatalog(CKORVANRegionCatalog&)>;

ExpectedCatalog NothingBefore(CKORVANRegionCatalog&) { return {}; }

// Imports `tree` into a catalog prepared by `prepare`: once without failure, then once for every
// position k of the reference's calls with the k-th call throwing, each into a fresh catalog.
void CheckAgainstReference(RecordingTree& tree, const Prepare& prepare) {
    CallLog& log = tree.Log();
    std::size_t callCount = 0;
    {
        auto catalog = std::make_unique<CKORVANRegionCatalog>();
        log.FailNever();
        const ReferenceImport reference(tree.Root(), prepare(*catalog));
        log.Clear();
        const RegionPtr result = catalog->AddMeshRegion(&tree.Root());
        EXPECT_EQ(log.Calls(), reference.Calls());
        EXPECT_TRUE(CatalogMatches(*catalog, reference.Outcome()));
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(result.get(), catalog->GetRegion(tree.Root().SilentId()));
        callCount = reference.Calls().size();
    }
    for (std::size_t failing = 0; failing < callCount; ++failing) {
        SCOPED_TRACE("call " + std::to_string(failing) + " throws");
        auto catalog = std::make_unique<CKORVANRegionCatalog>();
        log.FailNever();
        const ReferenceImport reference(tree.Root(), prepare(*catalog));
        log.Clear();
        log.FailAt(failing);
        try {
            catalog->AddMeshRegion(&tree.Root());
            ADD_FAILURE() << "the import returned";
        } catch (const InjectedFailure& failure) {
            EXPECT_EQ(failure.position, failing);
        }
        log.FailNever();
        const std::vector<CallRecord> prefix(reference.Calls().begin(), reference.Calls().begin() + failing + 1);
        EXPECT_EQ(log.Calls(), prefix);
        EXPECT_TRUE(CatalogMatches(*catalog, reference.OutcomeAfterFailureAt(failing)));
    }
}

struct TreeCase {
    const char* name;
    const char* text;
};
void PrintTo(const TreeCase& row, std::ostream* out) { *out << row.text; }

class ImportCallOrder : public testing::TestWithParam<TreeCase> {};

TEST_P(ImportCallOrder, FollowsReferenceAlsoWhenAnyCallThrows) {
    RecordingTree tree(GetParam().text);
    TreeMeshes meshes;
    meshes.AssignTo(tree);
    CheckAgainstReference(tree, NothingBefore);
}

const TreeCase kTrees[] = {
    {"Leaf", "42:3"},
    {"Chain", "1(2(3(4)))"},
    {"RepeatWithSubRegionsOfItsOwn", "1(2 3 2(4 5))"},
    {"RepeatsAtSeveralDepths", "1(2(3 4(2(7))) 4 3(8) 2)"},
    {"TwoParentsListOneId", "1(2(4(5)) 3(4(6) 5))"},
    {"LinkToSelf", "1(1)"},
    {"LinkToSelfWithSubRegions", "1(1(2) 3 1)"},
    {"LinkToAncestors", "1(2(3(1 2 3) 1) 4(1))"},
    {"DuplicateLinksKeepFirstPlace", "1(3 2 3 2 1 2)"},
    {"EmptySubRegionLists", "1(2() 3(4()) 5)"},
    {"NegativeAndExtremeIds", "-1(-7(0 -1) 2147483647 -2147483648(-7) 0)"},
};

INSTANTIATE_TEST_SUITE_P(Trees, ImportCallOrder, testing::ValuesIn(kTrees),
                         [](const testing::TestParamInfo<TreeCase>& info) { return std::string(info.param.name); });

// One node object listed twice, and under itself: the repeat is met by its id, as for any other
// object.
TEST(ImportCallOrderOfObjects, SameObjectListedTwiceAndUnderItself) {
    RecordingTree tree("1(2(3) 4)");
    tree.Node(2).AddSubRegion(&tree.Node(2));
    tree.Root().AddSubRegion(&tree.Node(2));
    tree.Root().AddSubRegion(&tree.Root());
    CheckAgainstReference(tree, NothingBefore);
}

// The import into a catalog that already holds some of the tree's ids: from an earlier import of
// the same tree or of another one, or as a caller's region.
enum class Held { SameTree, EarlierTree, CallerRegion };

struct HeldIdsCase {
    const char* name;
    const char* tree;
    bool meshes;  // the tree's nodes get meshes (TreeMeshes)
    Held held;
    const char* earlierTree;    // Held::EarlierTree: imported first
    std::int32_t callerRegion;  // Held::CallerRegion: its id and dimension
    std::uint64_t callerDimension;
};
void PrintTo(const HeldIdsCase& row, std::ostream* out) { *out << row.tree; }

class ImportCallOrderIntoHeldIds : public testing::TestWithParam<HeldIdsCase> {};

TEST_P(ImportCallOrderIntoHeldIds, FollowsReferenceAlsoWhenAnyCallThrows) {
    const HeldIdsCase& row = GetParam();
    RecordingTree tree(row.tree);
    TreeMeshes meshes;
    if (row.meshes) meshes.AssignTo(tree);
    const auto earlier = row.held == Held::EarlierTree ? std::make_unique<RecordingTree>(row.earlierTree) : nullptr;
    RecordingTree& importedFirst = earlier ? *earlier : tree;
    CheckAgainstReference(tree, [&row, &importedFirst](CKORVANRegionCatalog& catalog) {
        if (row.held != Held::CallerRegion) {
            catalog.AddMeshRegion(&importedFirst.Root());
            return ReferenceImport(importedFirst.Root()).Outcome();
        }
        auto* region = new CallerRegion(row.callerRegion, row.callerDimension);
        catalog.AddRegion(region);
        return ExpectedCatalog{{RegionKeyOf(row.callerRegion), ExpectedCallerRegion(*region)}};
    });
}

const HeldIdsCase kHeldIds[] = {
    {"SameTreeTwice", "1(2(3) 2 4(1))", true, Held::SameTree, nullptr, 0, 0},
    {"TreeWhoseSubtreesAreHeld", "1(2(4) 3(6) 5 7)", false, Held::EarlierTree, "2(3(5))", 0, 0},
    {"RootHeldAsCallerRegion", "1(2)", false, Held::CallerRegion, nullptr, 1, 9},
    {"SubRegionHeldAsCallerRegion", "1(2(3) 4(2))", false, Held::CallerRegion, nullptr, 2, 0},
};

INSTANTIATE_TEST_SUITE_P(Trees, ImportCallOrderIntoHeldIds, testing::ValuesIn(kHeldIds),
                         [](const testing::TestParamInfo<HeldIdsCase>& info) { return std::string(info.param.name); });

// The exported entry point lets the caller's exception through unchanged and leaves the same
// partial catalog.
TEST(ImportCallOrderExported, EveryFailingCallReachesTheCaller) {
    RecordingTree tree("1(2(3 1) 4 2)");
    CallLog& log = tree.Log();
    const ReferenceImport reference(tree.Root());
    for (std::size_t failing = 0; failing < reference.Calls().size(); ++failing) {
        SCOPED_TRACE("call " + std::to_string(failing) + " throws");
        RegionCatalogHandle catalog = nullptr;
        ASSERT_EQ(CKRC_CreateRegionCatalog(&catalog), kRegionSuccess);
        log.Clear();
        log.FailAt(failing);
        try {
            CKRC_AddMeshRegion(catalog, ToHandle(&tree.Root()));
            ADD_FAILURE() << "the import returned";
        } catch (const InjectedFailure& failure) {
            EXPECT_EQ(failure.position, failing);
        }
        log.FailNever();
        const std::vector<CallRecord> prefix(reference.Calls().begin(), reference.Calls().begin() + failing + 1);
        EXPECT_EQ(log.Calls(), prefix);
        RegionCatalogInterface catalogInterface = nullptr;
        CKRC_GetIRegionCatalog(catalog, &catalogInterface);
        EXPECT_TRUE(CatalogMatches(*AsRegionCatalog(catalogInterface), reference.OutcomeAfterFailureAt(failing)));
        CKRC_FreeRegionCatalog(catalog);
    }
}

}  // namespace
}  // namespace rctest
