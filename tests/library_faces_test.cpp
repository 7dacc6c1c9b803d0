// The interface query as another module meets it: the library's own catalogs and regions, made and
// filled through the exported functions, asked for every identity with this program's identity
// objects, and meshes of this program found behind them by the library's run-time casts.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <regioncatalog/RegionCatalogInterfaces.h>
#include <regioncatalog/regioncatalog.h>

#include "Region.h"
#include "RegionCatalog.h"
#include "fixtures/ImportedCatalog.h"
#include "fixtures/LibraryNames.h"
#include "fixtures/RecordingMeshRegion.h"

namespace rctest {
namespace {

// Keeps the identity by reference because ExpectAnswers matches by address: a Face names an
// identity by pointing at the same object that InterfaceIdOf returns here, so a copy would never
// match. The name is only the trace text in a failure report.
struct NamedIdentity {
    const char* name;
    const InterfaceID& id;
};

// Every identity a caller might ask for: the twelve with an accessor, and the query base.
const std::vector<NamedIdentity>& AllIdentities() {
    // Built once, on first use. An identity added here is at once checked as refused for each
    // object whose face list leaves it out, so a new face needs an entry both here and in the
    // lists of the objects that provide it.
    static const std::vector<NamedIdentity> identities = {
        {"IRegion", InterfaceIdOf<IRegion>()},
        {"IRegionInfo", InterfaceIdOf<IRegionInfo>()},
        {"IRegionCatalog", InterfaceIdOf<IRegionCatalog>()},
        {"IRegionCatalogAuxiliary", InterfaceIdOf<IRegionCatalogAuxiliary>()},
        {"IRegionCatalogWriteable", InterfaceIdOf<IRegionCatalogWriteable>()},
        {"IResultCatalog", InterfaceIdOf<IResultCatalog>()},
        {"IMesh", InterfaceIdOf<IMesh>()},
        {"IMeshAuxiliary", InterfaceIdOf<IMeshAuxiliary>()},
        {"IMeshBulkNodeAuxiliary", InterfaceIdOf<IMeshBulkNodeAuxiliary>()},
        {"IMeshBulkElementAuxiliary", InterfaceIdOf<IMeshBulkElementAuxiliary>()},
        {"CKORVANRegionCatalog", InterfaceIdOf<CKORVANRegionCatalog>()},
        {"CKORVANRegion", InterfaceIdOf<CKORVANRegion>()},
        {"ISupportedInterface", InterfaceIdOf<ISupportedInterface>()},
    };
    return identities;
}

// One identity that an object provides: what Supports answers and where GetInterface points.
struct Face {
    // Must be the address of InterfaceIdOf<T>() as this program sees it, since the lookup in
    // ExpectAnswers compares pointers and not keys.
    const InterfaceID* id;
    // Separate from the object because the two answers may differ: region 2 says no to
    // IMeshAuxiliary, yet GetInterface still hands the face out.
    bool supported;
    // Take this address after a cast to the interface asked for. An object with several bases has
    // them at different addresses, and a void pointer can no longer be adjusted.
    const void* object;
};

// Asks `object` for every identity: those in `faces` as they say, every other one refused.
void ExpectAnswers(ISupportedInterface& object, const std::vector<Face>& faces) {
    for (const NamedIdentity& asked : AllIdentities()) {
        SCOPED_TRACE(asked.name);
        const Face* face = nullptr;
        for (const Face& f : faces) {
            // There is no break, so if a list named one identity twice, the later entry would
            // count.
            if (f.id == &asked.id) face = &f;
        }
        if (face == nullptr) {
            // A refusal has two halves: Supports answers false, and GetInterface throws an
            // UnknownInterface that carries the key asked for. Coming back without an exception is
            // a failure as well.
            EXPECT_FALSE(object.Supports(asked.id));
            try {
                object.GetInterface(asked.id);
                ADD_FAILURE() << "GetInterface provided a refused identity";
            } catch (const UnknownInterface& error) {
                EXPECT_EQ(error.InterfaceKey(), asked.id.Key());
            }
            // The checks below read through face, which is null for a refused identity.
            continue;
        }
        EXPECT_EQ(object.Supports(asked.id), face->supported);
        const InterfacePointer provided = object.GetInterface(asked.id);
        EXPECT_EQ(provided.object, face->object);
        // Fatal, unlike its neighbours, because the key is read through this pointer two lines
        // further on. If it fails, the remaining identities are not asked.
        ASSERT_NE(provided.id, nullptr);
        // The address must differ while the key agrees. This is what makes the query work between
        // modules: each has its own identity objects, so the library can only have recognised ours
        // by its key.
        EXPECT_NE(provided.id, &asked.id) << "the library answers with its own accessor object";
        EXPECT_EQ(provided.id->Key(), asked.id.Key());
    }
}

// Two catalogs of the library. The first holds 1:3(2:2 3): region 1 with a mesh that offers every
// face, region 2 of dimension 2 with a mesh that has an auxiliary face, region 3 without a mesh.
class LibraryQuery : public ImportedCatalog {
protected:
    void SetUp() override {
        // The meshes are attached before the import, so the tree is complete by the time the
        // library is given it.
        tree.Node(1).SetMesh(&fullMesh);
        tree.Node(2).SetMesh(&auxiliaryMesh);
        // A fatal failure inside Import returns only from Import. The wrapper ends SetUp too, so
        // that no later step works on a half-filled catalog.
        ASSERT_NO_FATAL_FAILURE(Import(tree.Root(), 1));
        // Stays empty. It serves only as a second object whose identity answers can be compared
        // with those of the first.
        ASSERT_EQ(CKRC_CreateRegionCatalog(&otherCatalog), kRegionSuccess);
    }
    void TearDown() override {
        // Still null if SetUp stopped early, which the free function accepts. The imported catalog
        // is left to the base class.
        CKRC_FreeRegionCatalog(otherCatalog);
        ImportedCatalog::TearDown();
    }

    // Gives the concrete class rather than one interface, so that the tests can convert to each
    // base themselves and compare addresses.
    static CKORVANRegionCatalog& Concrete(RegionCatalogHandle handle) { return *AsCatalog(handle); }
    // Looks the region up through the exported function and casts down from IRegion, which holds
    // because the regions in this catalog are the library's own CKORVANRegion objects.
    CKORVANRegion& Region(std::int32_t id) {
        RegionHandle found = nullptr;
        EXPECT_EQ(CKRC_GetRegion(catalog, id, &found), 0);
        return static_cast<CKORVANRegion&>(*AsRegion(found));
    }

    // The meshes are declared before the tree that is given their addresses. Members are destroyed
    // in reverse order, so the meshes outlive it.
    FullMesh fullMesh;
    AuxiliaryMesh auxiliaryMesh;
    RecordingTree tree{"1:3(2:2 3)"};
    RegionCatalogHandle otherCatalog = nullptr;
};

TEST_F(LibraryQuery, CatalogAnswersItsFourIdentitiesAndRefusesTheRest) {
    CKORVANRegionCatalog& concrete = Concrete(catalog);
    // The expected address for three of the four identities; IRegionCatalogWriteable is expected
    // here too, not at an address of its own.
    const void* own = static_cast<IRegionCatalog*>(&concrete);
    ASSERT_EQ(own, static_cast<const void*>(catalog)) << "the handle is the catalog's own address";
    const void* auxiliary = static_cast<IRegionCatalogAuxiliary*>(&concrete);
    ExpectAnswers(concrete, {
                                {&InterfaceIdOf<CKORVANRegionCatalog>(), true, own},
                                {&InterfaceIdOf<IRegionCatalog>(), true, own},
                                {&InterfaceIdOf<IRegionCatalogAuxiliary>(), true, auxiliary},
                                {&InterfaceIdOf<IRegionCatalogWriteable>(), true, own},
                            });
}

// Each region provides IRegion, CKORVANRegion and IRegionInfo, and its mesh adds the rest. Of the
// 13 identities, region 1 provides 3 + 4 and refuses 6, region 2 provides 3 + 2 and refuses 8, and
// region 3 provides 3 and refuses 10.
TEST_F(LibraryQuery, RegionsAnswerAsTheirMeshAndDimensionAllow) {
    struct Case {
        const char* name;
        std::int32_t id;
        std::vector<Face> meshFaces;
    };
    const Case cases[] = {
        {"region 1, every mesh face, dimension 3",
         1,
         {{&InterfaceIdOf<IMesh>(), true, static_cast<IMesh*>(&fullMesh)},
          {&InterfaceIdOf<IMeshAuxiliary>(), true, static_cast<IMeshAuxiliary*>(&fullMesh)},
          {&InterfaceIdOf<IMeshBulkNodeAuxiliary>(), true, static_cast<IMeshBulkNodeAuxiliary*>(&fullMesh)},
          {&InterfaceIdOf<IMeshBulkElementAuxiliary>(), true, static_cast<IMeshBulkElementAuxiliary*>(&fullMesh)}}},
        {"region 2, auxiliary mesh, dimension 2: not supported, yet given",
         2,
         {{&InterfaceIdOf<IMesh>(), true, static_cast<IMesh*>(&auxiliaryMesh)},
          {&InterfaceIdOf<IMeshAuxiliary>(), false, static_cast<IMeshAuxiliary*>(&auxiliaryMesh)}}},
        {"region 3, no mesh", 3, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CKORVANRegion& region = Region(c.id);
        // The info face points at the object that Info() returns, not at a base of the region.
        std::vector<Face> faces = {
            {&InterfaceIdOf<IRegion>(), true, static_cast<IRegion*>(&region)},
            {&InterfaceIdOf<CKORVANRegion>(), true, &region},
            {&InterfaceIdOf<IRegionInfo>(), true, static_cast<IRegionInfo*>(&region.Info())},
        };
        faces.insert(faces.end(), c.meshFaces.begin(), c.meshFaces.end());
        ExpectAnswers(region, faces);
    }
}

// The faces are used as they come, with no conversion: their virtual tables are the faces' own.
TEST_F(LibraryQuery, ObjectsConvertStraightToTheRequestedInterface) {
    ISupportedInterface& catalogQuery = Concrete(catalog);
    // The cast from void must name the very type that was asked for. Nothing checks it, and a
    // different type would call through the wrong virtual table.
    auto* lookup = static_cast<IRegionCatalogAuxiliary*>(
        catalogQuery.GetInterface(InterfaceIdOf<IRegionCatalogAuxiliary>()).object);
    EXPECT_EQ(lookup->GetRegion(2), &Region(2));
    auto* writeable = static_cast<IRegionCatalogWriteable*>(
        catalogQuery.GetInterface(InterfaceIdOf<IRegionCatalogWriteable>()).object);
    // Both routes must give the same iterator, not merely two equal ones.
    EXPECT_EQ(ToHandle(writeable->GetRegions()), IRegionCatalog_GetRegions(ToInterface(catalog)));

    ISupportedInterface& regionQuery = Region(1);
    auto* info = static_cast<IRegionInfo*>(regionQuery.GetInterface(InterfaceIdOf<IRegionInfo>()).object);
    EXPECT_EQ(info->GetName(), "1");
    // Region 1 has the children 2 and 3 in the tree, hence two bounding regions.
    EXPECT_EQ(info->GetBoundingRegions()->Count(), 2u);
    auto* region = static_cast<IRegion*>(regionQuery.GetInterface(InterfaceIdOf<IRegion>()).object);
    EXPECT_EQ(region->Dimension(), 3u);
}

// Compares the addresses of the returned identities, not their keys: the library must use one
// identity object per interface, whichever of its objects answers.
TEST_F(LibraryQuery, EveryObjectOfTheLibraryAnswersWithTheSameAccessorObject) {
    struct Case {
        const char* name;
        const InterfaceID& id;
        // The query base lets catalogs and regions share one table.
        ISupportedInterface* first;
        ISupportedInterface* second;
    };
    const Case cases[] = {
        {"IRegionCatalog, two catalogs", InterfaceIdOf<IRegionCatalog>(), &Concrete(catalog), &Concrete(otherCatalog)},
        {"IRegionCatalogAuxiliary, two catalogs", InterfaceIdOf<IRegionCatalogAuxiliary>(), &Concrete(catalog),
         &Concrete(otherCatalog)},
        {"IRegionInfo, two regions", InterfaceIdOf<IRegionInfo>(), &Region(1), &Region(3)},
        {"IMesh, two regions", InterfaceIdOf<IMesh>(), &Region(1), &Region(2)},
    };
    // The IMesh row takes regions 1 and 2 because region 3 has no mesh and would throw here.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.first->GetInterface(c.id).id, c.second->GetInterface(c.id).id);
    }
}

}  // namespace
}  // namespace rctest
