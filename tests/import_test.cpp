// The catalog an import leaves, written out by hand for small trees: one region per id, named by
// its id, made from the first node met, linked to its distinct sub-regions in order; and what is
// left when a node throws part way.
#include <climits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <regioncatalog/regioncatalog.h>

#include "HandleCasts.h"
#include "Region.h"
#include "RegionCatalog.h"
#include "fixtures/LibraryNames.h"
#include "fixtures/RecordingMeshRegion.h"
#include "fixtures/ReferenceImport.h"
#include "fixtures/RegionWalks.h"

namespace rctest {
namespace {

// One expected region. The name is the id in decimal, and boundingIds lists the linked ids without
// repeats, in the order the node first lists them.
struct RegionRow {
    std::int64_t id;
    std::uint64_t dimension;
    const char* name;
    std::vector<std::int64_t> boundingIds;
};

// Rows in the catalog's walk order. The trees carry no meshes.
ExpectedCatalog CatalogOf(const std::vector<RegionRow>& rows) {
    // Entries are keyed by the 32-bit id, so a second row with the same id would overwrite the
    // first, and the order in which rows are written is lost. A test that cares about the order
    // has to compare a walk as well. The mesh is not set here; a test that expects one adds it to
    // the entry afterwards.
    ExpectedCatalog catalog;
    for (const RegionRow& row : rows) {
        ExpectedRegion& region = catalog[RegionKeyOf(static_cast<std::int32_t>(row.id))];
        region.id = row.id;
        region.dimension = row.dimension;
        region.name = row.name;
        region.boundingIds = row.boundingIds;
    }
    return catalog;
}

// The result of the query is dereferenced unchecked, so the region passed must offer IRegionInfo.
IRegionInfo& InfoOf(IRegion& region) { return *QueryInterface<IRegionInfo>(&region); }

struct ImportCase {
    const char* name;
    const char* tree;
    std::vector<RegionRow> regions;
};
// GoogleTest finds this overload by argument-dependent lookup and shows the tree's text for the
// parameter instead of its bytes.
void PrintTo(const ImportCase& row, std::ostream* out) { *out << row.tree; }

class ImportedCatalog : public testing::TestWithParam<ImportCase> {};

TEST_P(ImportedCatalog, HoldsOneRegionPerIdLinkedToItsDistinctSubRegions) {
    RecordingTree tree(GetParam().tree);
    CKORVANRegionCatalog catalog;
    const RegionPtr root = catalog.AddMeshRegion(&tree.Root());

    EXPECT_TRUE(CatalogMatches(catalog, CatalogOf(GetParam().regions)));
    std::vector<std::int64_t> rowIds;
    for (const RegionRow& row : GetParam().regions) rowIds.push_back(row.id);
    // CatalogOf drops the order of the rows, so the walk order is compared separately. Ids come as
    // if read as unsigned numbers: for 5(-7:2 0 -1) the walk gives 0, 5, -7, -1, because the 32
    // bits of -7 read as 4294967289 and those of -1 as 4294967295.
    EXPECT_EQ(WalkIds(*catalog.GetRegions()), rowIds);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->Id(), tree.Root().SilentId());
    EXPECT_EQ(root.get(), catalog.GetRegion(root->Id()));
}

// In a tree text a node is id:dimension(sub-regions), and the dimension is 1 where it is left out.
// In 1(2(4:2) 3(4:7)) the node 4 under 2 is met first, so region 4 gets dimension 2 and the 7 is
// dropped, while both 2 and 3 link to it. In 1(2(2 3)) the inner 2 makes no region but leaves a
// link from 2 to itself. In 1(2 3 2(4 5)) the second 2 is a repeat, so 4 and 5 never become
// regions.
INSTANTIATE_TEST_SUITE_P(
    Trees, ImportedCatalog,
    testing::Values(
        ImportCase{"EmptySubRegionList", "8:0", {{8, 0, "8", {}}}},
        ImportCase{
            "RepeatWithSubRegionsOfItsOwn", "1(2 3 2(4 5))", {{1, 1, "1", {2, 3}}, {2, 1, "2", {}}, {3, 1, "3", {}}}},
        ImportCase{"TwoParentsListOneIdMadeFromFirstNode",
                   "1(2(4:2) 3(4:7))",
                   {{1, 1, "1", {2, 3}}, {2, 1, "2", {4}}, {3, 1, "3", {4}}, {4, 2, "4", {}}}},
        ImportCase{"SubRegionWithParentId", "1(2(2 3))", {{1, 1, "1", {2}}, {2, 1, "2", {2, 3}}, {3, 1, "3", {}}}},
        ImportCase{"SubRegionWithGrandparentId", "1(2(1))", {{1, 1, "1", {2}}, {2, 1, "2", {1}}}},
        ImportCase{
            "DuplicateLinksKeepFirstPlace", "1(3 2 3 2 1)", {{1, 1, "1", {3, 2, 1}}, {2, 1, "2", {}}, {3, 1, "3", {}}}},
        ImportCase{"NegativeIdAfterNonNegative",
                   "5(-7:2 0 -1)",
                   {{0, 1, "0", {}}, {5, 1, "5", {-7, 0, -1}}, {-7, 2, "-7", {}}, {-1, 1, "-1", {}}}},
        ImportCase{"Dimension65535", "9:65535", {{9, 65535, "9", {}}}},
        ImportCase{"ExtremeIds",
                   "2147483647(-2147483648 0)",
                   {{0, 1, "0", {}}, {INT_MAX, 1, "2147483647", {INT_MIN, 0}}, {INT_MIN, 1, "-2147483648", {}}}}),
    [](const testing::TestParamInfo<ImportCase>& info) { return std::string(info.param.name); });

TEST(MeshRegionImport, LeafWithAuxiliaryMesh) {
    AuxiliaryMesh mesh;
    RecordingTree tree;
    RecordingMeshRegion& leaf = tree.Add(42, 3, &mesh);
    CKORVANRegionCatalog catalog;
    const RegionPtr region = catalog.AddMeshRegion(&leaf);

    ASSERT_EQ(catalog.GetRegions()->Count(), 1u);
    ASSERT_EQ(region.get(), catalog.GetRegion(42));
    EXPECT_EQ(region->Id(), 42);
    EXPECT_EQ(region->Dimension(), 3u);
    EXPECT_EQ(InfoOf(*region).GetName(), "42");
    EXPECT_EQ(InfoOf(*region).GetDisplayName(), "42");
    // The faces are compared as addresses, so the cast has to select the very base that the face
    // stands for: the IMesh and IMeshAuxiliary parts of one mesh object can lie at different
    // addresses.
    EXPECT_EQ(region->GetInterface(InterfaceIdOf<IMesh>()).object, static_cast<IMesh*>(&mesh));
    EXPECT_TRUE(region->Supports(InterfaceIdOf<IMeshAuxiliary>()));
    EXPECT_EQ(region->GetInterface(InterfaceIdOf<IMeshAuxiliary>()).object, static_cast<IMeshAuxiliary*>(&mesh));
    EXPECT_EQ(InfoOf(*region).GetBoundingRegions()->Count(), 0u);
    // The exact number of calls is part of what is checked: the import asks a new node for its
    // mesh twice and for its sub-regions once.
    EXPECT_EQ(tree.Log().Count(leaf, Call::GetMesh), 2u);
    EXPECT_EQ(tree.Log().Count(leaf, Call::GetSubRegions), 1u);
}

// The mesh a region offers, by the kind of mesh its node gives.
TEST(MeshRegionImport, MeshFacesFollowTheNodesMesh) {
    PlainMesh plain;
    AuxiliaryMesh auxiliary;
    BulkNodeMesh bulkNode;
    FullMesh full;
    struct MeshCase {
        const char* name;
        IMesh* mesh;
        // Null where the region must refuse IMeshAuxiliary, which holds for the plain and bulk
        // node meshes although they are meshes. Otherwise the address that GetInterface must
        // answer.
        const void* auxiliaryFace;
    };
    const MeshCase cases[] = {
        {"no mesh", nullptr, nullptr},
        {"plain", &plain, nullptr},
        {"auxiliary", &auxiliary, static_cast<IMeshAuxiliary*>(&auxiliary)},
        {"bulk node", &bulkNode, nullptr},
        {"full", &full, static_cast<IMeshAuxiliary*>(&full)},
    };
    for (const MeshCase& row : cases) {
        SCOPED_TRACE(row.name);
        RecordingTree tree;
        CKORVANRegionCatalog catalog;
        const RegionPtr region = catalog.AddMeshRegion(&tree.Add(7, 3, row.mesh));

        EXPECT_EQ(region->Supports(InterfaceIdOf<IMesh>()), row.mesh != nullptr);
        EXPECT_EQ(region->Supports(InterfaceIdOf<IMeshAuxiliary>()), row.auxiliaryFace != nullptr);
        if (row.mesh != nullptr) {
            EXPECT_EQ(region->GetInterface(InterfaceIdOf<IMesh>()).object, row.mesh);
        }
        if (row.auxiliaryFace != nullptr) {
            EXPECT_EQ(region->GetInterface(InterfaceIdOf<IMeshAuxiliary>()).object, row.auxiliaryFace);
        } else {
            EXPECT_THROW(region->GetInterface(InterfaceIdOf<IMeshAuxiliary>()), UnknownInterface);
        }
        // Without a mesh the region has to refuse all four mesh faces, and Supports and
        // GetInterface must agree on it. For rows with a mesh nothing is stated here about the two
        // bulk faces.
        if (row.mesh == nullptr) {
            EXPECT_THROW(region->GetInterface(InterfaceIdOf<IMesh>()), UnknownInterface);
            EXPECT_FALSE(region->Supports(InterfaceIdOf<IMeshBulkNodeAuxiliary>()));
            EXPECT_FALSE(region->Supports(InterfaceIdOf<IMeshBulkElementAuxiliary>()));
            EXPECT_THROW(region->GetInterface(InterfaceIdOf<IMeshBulkNodeAuxiliary>()), UnknownInterface);
            EXPECT_THROW(region->GetInterface(InterfaceIdOf<IMeshBulkElementAuxiliary>()), UnknownInterface);
        }
    }
}

TEST(MeshRegionImport, FirstNodeOfAnIdGivesTheMeshAndRepeatsGiveOnlyTheirLink) {
    PlainMesh first;
    AuxiliaryMesh second;
    RecordingTree tree("1(2 3 2(4 5))");
    // The second argument picks among nodes of equal id, counted from 1: (2, 1) is the leaf listed
    // first, (2, 2) the repeat that has 4 and 5 below it.
    tree.Node(2, 1).SetMesh(&first);
    tree.Node(2, 2).SetMesh(&second);
    CKORVANRegionCatalog catalog;
    catalog.AddMeshRegion(&tree.Root());

    EXPECT_EQ(catalog.GetRegion(2)->GetInterface(InterfaceIdOf<IMesh>()).object, static_cast<IMesh*>(&first));
    const RecordingMeshRegion& repeat = tree.Node(2, 2);
    const CallLog& log = tree.Log();
    EXPECT_EQ(log.Count(repeat, Call::Id), 2u);
    EXPECT_EQ(log.Count(repeat, Call::Dimension), 1u);
    EXPECT_EQ(log.Count(repeat, Call::GetMesh), 0u);
    // Because the repeat is never asked for its sub-regions, the nodes below it stay unread, which
    // the checks on node 4 confirm.
    EXPECT_EQ(log.Count(repeat, Call::GetSubRegions), 0u);
    EXPECT_EQ(log.Count(tree.Node(4), Call::Id), 0u);
    EXPECT_EQ(catalog.GetRegion(4), nullptr);
}

// A root whose id is held: whoever registered it, the import reads the root's id and dimension,
// answers the held region and changes nothing.
TEST(MeshRegionImport, RootWhoseIdIsHeldChangesNothing) {
    RecordingTree earlier("1(5)");
    // The dimensions differ on purpose: the held region 1 has dimension 1 or 2 and this root has
    // 3, so a held region that took over the root's dimension would fail the comparison.
    RecordingTree tree("1:3(2)");
    for (const bool heldByCaller : {false, true}) {
        SCOPED_TRACE(heldByCaller ? "held as a caller region" : "held by an earlier import");
        CKORVANRegionCatalog catalog;
        ExpectedCatalog before;
        if (heldByCaller) {
            auto* region = new CallerRegion(1, 2);
            catalog.AddRegion(region);
            before[RegionKeyOf(1)] = ExpectedCallerRegion(*region);
        } else {
            catalog.AddMeshRegion(&earlier.Root());
            before = CatalogOf({{1, 1, "1", {5}}, {5, 1, "5", {}}});
        }
        IRegion* held = catalog.GetRegion(1);
        // Both trees serve both rounds of the loop, so the calls of the round before must go
        // before the log is compared whole.
        tree.Log().Clear();

        const RegionPtr result = catalog.AddMeshRegion(&tree.Root());
        EXPECT_EQ(result.get(), held);
        EXPECT_EQ(tree.Log().Calls(),
                  (std::vector<CallRecord>{{&tree.Root(), Call::Id}, {&tree.Root(), Call::Dimension}}));
        EXPECT_TRUE(CatalogMatches(catalog, before));
    }
}

TEST(MeshRegionImport, SecondImportOfChangedTreeChangesNothing) {
    PlainMesh firstMesh;
    PlainMesh laterMesh;
    RecordingTree tree("1(2(3))");
    tree.Node(2).SetMesh(&firstMesh);
    CKORVANRegionCatalog catalog;
    catalog.AddMeshRegion(&tree.Root());
    IRegion* const regions[] = {catalog.GetRegion(1), catalog.GetRegion(2), catalog.GetRegion(3)};
    // Three changes after the first import: another mesh on 2, a new sub-region 4 of the root and
    // a new sub-region 5 of 3. The second import stops at the held root 1, so none of them may
    // show in the catalog.
    tree.Node(2).SetMesh(&laterMesh);
    tree.Root().AddSubRegion(&tree.Add(4));
    tree.Node(3).AddSubRegion(&tree.Add(5));

    catalog.AddMeshRegion(&tree.Root());
    ExpectedCatalog expected = CatalogOf({{1, 1, "1", {2}}, {2, 1, "2", {3}}, {3, 1, "3", {}}});
    expected[RegionKeyOf(2)].mesh = &firstMesh;
    EXPECT_TRUE(CatalogMatches(catalog, expected));
    // Equal contents would also come from regions built anew; the pointers show that the objects
    // themselves were kept.
    EXPECT_EQ(catalog.GetRegion(1), regions[0]);
    EXPECT_EQ(catalog.GetRegion(2), regions[1]);
    EXPECT_EQ(catalog.GetRegion(3), regions[2]);
}

// The third sub-region of the root throws from GetMesh: what was finished stays, the root stays
// registered without bounding regions, the thrower is not registered. The exported import leaves
// the same.
TEST(MeshRegionImport, ThirdSubRegionThrowingFromGetMeshLeavesWhatWasDone) {
    RecordingTree tree("1(2(4) 3(5 2) 6(7))");
    // The failure is tied to a node and a call, not to a position, and is not disarmed between the
    // two imports below, so both stop at the same place.
    tree.Log().FailOn(tree.Node(6), Call::GetMesh);
    // Sub-regions 2 and 3 are complete when 6 throws, and 3 links to the 2 that already exists.
    // The root's links would be set only after its last sub-region, so its list is empty. Node 7
    // is not reached.
    const ExpectedCatalog expected =
        CatalogOf({{1, 1, "1", {}}, {2, 1, "2", {4}}, {3, 1, "3", {5, 2}}, {4, 1, "4", {}}, {5, 1, "5", {}}});
    {
        CKORVANRegionCatalog catalog;
        EXPECT_THROW(catalog.AddMeshRegion(&tree.Root()), InjectedFailure);
        EXPECT_TRUE(CatalogMatches(catalog, expected));
    }
    RegionCatalogHandle catalog = nullptr;
    ASSERT_EQ(CKRC_CreateRegionCatalog(&catalog), kRegionSuccess);
    // The exported function answers a status for bad arguments, but an exception from the caller's
    // node passes through it.
    EXPECT_THROW(CKRC_AddMeshRegion(catalog, ToHandle(&tree.Root())), InjectedFailure);
    RegionCatalogInterface catalogInterface = nullptr;
    CKRC_GetIRegionCatalog(catalog, &catalogInterface);
    EXPECT_TRUE(CatalogMatches(*AsRegionCatalog(catalogInterface), expected));
    CKRC_FreeRegionCatalog(catalog);
}

TEST(MeshRegionImport, BoundingIteratorsStartOnFirstLinkWithoutReset) {
    RecordingTree tree("1(3 2(1))");
    CKORVANRegionCatalog catalog;
    catalog.AddMeshRegion(&tree.Root());
    for (const auto& [id, firstLink] : {std::pair<std::int64_t, std::int64_t>{1, 3}, {2, 1}}) {
        IIterator<IRegion>* bounds = InfoOf(*catalog.GetRegion(id)).GetBoundingRegions();
        // A new iterator stands before its first link, so one step lands on it: 3 for region 1 and
        // 1 for region 2. An iterator left further on by the import would give another link or
        // none.
        ASSERT_TRUE(bounds->Next(1));
        EXPECT_EQ(bounds->Current()->Id(), firstLink);
    }
}

}  // namespace
}  // namespace rctest
