// The region class from the inside: construction, the faces it provides under which conditions,
// the iterator over its bounding regions, and how releasing a region releases what it bounds.
#include "Region.h"

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <boost/weak_ptr.hpp>
#include <gtest/gtest.h>

#include <regioncatalog/RegionExceptions.h>
#include <regioncatalog/regioncatalog.h>

#include "RegionCatalog.h"
#include "fixtures/ImportedCatalog.h"
#include "fixtures/LibraryNames.h"
#include "fixtures/RecordingMeshRegion.h"
#include "fixtures/RegionWalks.h"

namespace rctest {
namespace {

// `object` null: the identity is refused by GetInterface.
void ExpectFace(CKORVANRegion& region, const InterfaceID& id, bool supported, const void* object) {
    // Supports is checked on its own and before GetInterface because the two may differ: a case
    // can expect false here and still expect an object below.
    EXPECT_EQ(region.Supports(id), supported);
    if (object == nullptr) {
        // Only UnknownInterface counts as a refusal. A normal return reaches ADD_FAILURE, and an
        // exception of another type leaves the helper and fails the test.
        try {
            region.GetInterface(id);
            ADD_FAILURE() << "GetInterface provided a refused identity";
        } catch (const UnknownInterface& error) {
            EXPECT_EQ(error.InterfaceKey(), id.Key());
        }
        // Without this return the call below would throw the expected refusal again, this time
        // uncaught.
        return;
    }
    const InterfacePointer provided = region.GetInterface(id);
    // These are bare addresses, so the caller must cast to the face's own type before the pointer
    // becomes void; with several bases the faces of one object can have different addresses.
    EXPECT_EQ(provided.object, object);
    // Compares the address of the accessor object, not its key. It holds because callers pass what
    // InterfaceIdOf returns, which is a reference to that same object.
    EXPECT_EQ(provided.id, &id);
}

// The dimension comes first, then the id. Both are integers, so swapped arguments would still
// compile.
boost::shared_ptr<CKORVANRegion> MakeRegion(std::uint64_t dimension, std::int64_t id) {
    return boost::make_shared<CKORVANRegion>(dimension, id);
}

TEST(RegionConstruction, TakesItsArgumentsAndStartsUnnamedAndUnbounded) {
    // A negative id that differs from the dimension shows both swapped arguments and a lost sign.
    const auto region = MakeRegion(2, -7);
    EXPECT_EQ(region->Id(), -7);
    EXPECT_EQ(region->Dimension(), 2u);
    EXPECT_EQ(region->Info().GetName(), "Not Set");
    EXPECT_EQ(region->Info().GetDisplayName(), "Not Set");

    IIterator<IRegion>& bounds = *region->Info().GetBoundingRegions();
    EXPECT_EQ(bounds.Count(), 0u);
    // Next(0) does not move, it only tells whether the iterator stands on a region. Next(1) has
    // nothing to step to, and after both refusals the iterator must still be before the first.
    EXPECT_FALSE(bounds.Next(0));
    EXPECT_FALSE(bounds.Next(1));
    ExpectStandsOnNoRegion(bounds);
}

TEST(RegionInterfaces, AlwaysProvidesItselfAndItsInfo) {
    const auto region = MakeRegion(1, 4);
    // The expected pointers are cast to the face first, since ExpectFace compares the raw address
    // that GetInterface hands out.
    ExpectFace(*region, InterfaceIdOf<IRegion>(), true, static_cast<IRegion*>(region.get()));
    ExpectFace(*region, InterfaceIdOf<CKORVANRegion>(), true, region.get());
    ExpectFace(*region, InterfaceIdOf<IRegionInfo>(), true, static_cast<IRegionInfo*>(&region->Info()));

    // Asking again must give the same info and the same iterator, not fresh ones: holders rely on
    // sharing them.
    const auto* info = static_cast<IRegionInfo*>(region->GetInterface(InterfaceIdOf<IRegionInfo>()).object);
    EXPECT_EQ(region->GetInterface(InterfaceIdOf<IRegionInfo>()).object, info);
    EXPECT_EQ(region->Info().GetBoundingRegions(), region->Info().GetBoundingRegions());
}

TEST(RegionInterfaces, RefusesResultCatalogCatalogsAndTheQueryBase) {
    const auto region = MakeRegion(3, 4);
    PlainMesh mesh;
    // With a mesh set and dimension 3, these refusals cannot be put down to a bare region.
    region->SetMesh(&mesh);
    ExpectFace(*region, InterfaceIdOf<IResultCatalog>(), false, nullptr);
    ExpectFace(*region, InterfaceIdOf<IRegionCatalog>(), false, nullptr);
    ExpectFace(*region, InterfaceIdOf<CKORVANRegionCatalog>(), false, nullptr);
    ExpectFace(*region, InterfaceIdOf<ISupportedInterface>(), false, nullptr);
}

// What each kind of mesh makes of the four mesh faces: Supports, and what GetInterface gives.
TEST(RegionInterfaces, MeshFacesFollowTheMeshAndTheDimension) {
    // The two members are independent: in the row for the auxiliary mesh with dimension 2,
    // Supports is false while GetInterface still gives the object.
    struct Face {
        bool supported;
        const void* object;  // null: refused
    };
    const Face refused{false, nullptr};
    // The regions get plain pointers to these meshes, so the meshes are declared outside the loop
    // and outlive each region made in it.
    PlainMesh plain;
    AuxiliaryMesh auxiliary;
    BulkNodeMesh bulkNode;
    FullMesh full;
    // The bulk-node face sits at an address of its own: GetInterface must give the cast's.
    ASSERT_NE(static_cast<const void*>(static_cast<IMeshBulkNodeAuxiliary*>(&bulkNode)),
              static_cast<const void*>(static_cast<IMesh*>(&bulkNode)));

    struct Case {
        const char* name;
        std::uint64_t dimension;
        // Tells a region whose setters were never called from one that was given a null mesh; both
        // must refuse all four faces.
        bool setMesh;
        IMesh* mesh;
        Face meshFace, auxiliaryFace, bulkNodeFace, bulkElementFace;
    };
    const Case cases[] = {
        {"no mesh", 3, false, nullptr, refused, refused, refused, refused},
        {"null mesh", 3, true, nullptr, refused, refused, refused, refused},
        {"plain mesh", 3, true, &plain, {true, static_cast<IMesh*>(&plain)}, refused, refused, refused},
        {"auxiliary mesh, dimension 3",
         3,
         true,
         &auxiliary,
         {true, static_cast<IMesh*>(&auxiliary)},
         {true, static_cast<IMeshAuxiliary*>(&auxiliary)},
         refused,
         refused},
        {"auxiliary mesh, dimension 2",
         2,
         true,
         &auxiliary,
         {true, static_cast<IMesh*>(&auxiliary)},
         {false, static_cast<IMeshAuxiliary*>(&auxiliary)},
         refused,
         refused},
        {"bulk-node mesh",
         3,
         true,
         &bulkNode,
         {true, static_cast<IMesh*>(&bulkNode)},
         refused,
         {true, static_cast<IMeshBulkNodeAuxiliary*>(&bulkNode)},
         refused},
        {"full mesh",
         3,
         true,
         &full,
         {true, static_cast<IMesh*>(&full)},
         {true, static_cast<IMeshAuxiliary*>(&full)},
         {true, static_cast<IMeshBulkNodeAuxiliary*>(&full)},
         {true, static_cast<IMeshBulkElementAuxiliary*>(&full)}},
    };
    for (const Case& c : cases) {
        // The rows share the same checks, so the trace is what names the failing row.
        SCOPED_TRACE(c.name);
        const auto region = MakeRegion(c.dimension, 1);
        if (c.setMesh) {
            region->SetMesh(c.mesh);
            // The cast gives null for a null mesh and for one without the auxiliary face. The bulk
            // faces have no such call here: for the bulk-node mesh the region has only the mesh
            // pointer to get that face from.
            region->SetMeshAuxiliary(dynamic_cast<IMeshAuxiliary*>(c.mesh));
        }
        ExpectFace(*region, InterfaceIdOf<IMesh>(), c.meshFace.supported, c.meshFace.object);
        ExpectFace(*region, InterfaceIdOf<IMeshAuxiliary>(), c.auxiliaryFace.supported, c.auxiliaryFace.object);
        ExpectFace(*region, InterfaceIdOf<IMeshBulkNodeAuxiliary>(), c.bulkNodeFace.supported, c.bulkNodeFace.object);
        ExpectFace(*region, InterfaceIdOf<IMeshBulkElementAuxiliary>(), c.bulkElementFace.supported,
                   c.bulkElementFace.object);
    }
}

// The library module has accessor objects of its own, with the same keys as this program's. Its
// regions hand them out as the `id` of what they provide.
class RegionForeignIdentity : public ImportedCatalog {
protected:
    // The import is done here and not in a constructor because the fatal assertions of googletest
    // return from their function, which a constructor does not allow. If it fails, the test body
    // is not run.
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(Import(tree.Root(), 1)); }

    // Asks the library's region with this program's identity, which it recognises by key. The
    // reference stays good after the temporary answer is gone, because it refers to the accessor
    // object and not to the answer.
    const InterfaceID& LibraryIdentity(const InterfaceID& local) { return *region->GetInterface(local).id; }

    RecordingTree tree{"1"};
};

TEST_F(RegionForeignIdentity, AnswersWithItsOwnAccessorObject) {
    const auto programRegion = MakeRegion(1, 4);
    struct Case {
        const char* name;
        const InterfaceID& local;
        const void* object;
    };
    const Case cases[] = {
        {"IRegion", InterfaceIdOf<IRegion>(), static_cast<IRegion*>(programRegion.get())},
        {"CKORVANRegion", InterfaceIdOf<CKORVANRegion>(), programRegion.get()},
        {"IRegionInfo", InterfaceIdOf<IRegionInfo>(), static_cast<IRegionInfo*>(&programRegion->Info())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const InterfaceID& foreign = LibraryIdentity(c.local);
        // These two checks secure the premise: different objects with equal keys. Were the objects
        // the same, the checks below would pass even for a region that compares addresses.
        ASSERT_NE(&foreign, &c.local);
        ASSERT_EQ(foreign, c.local);

        EXPECT_TRUE(programRegion->Supports(foreign));
        const InterfacePointer provided = programRegion->GetInterface(foreign);
        // The region finds the face by key but answers with its own accessor object, not with the
        // one it was asked with.
        EXPECT_EQ(provided.id, &c.local);
        EXPECT_EQ(provided.object, c.object);
        EXPECT_EQ(region->GetInterface(c.local).id, &foreign) << "and the library's region answers with its own";
    }
}

// A region bounded by 11, 12 and 13, in that order.
class RegionBoundsIterator : public ::testing::Test {
protected:
    RegionBoundsIterator() {
        // The test keeps no pointer to the three bounding regions, so they live only as long as
        // the region's info holds them.
        region->Info().ReplaceBoundingRegions({MakeRegion(1, 11), MakeRegion(1, 12), MakeRegion(1, 13)});
    }
    // Fetched anew on each call, yet a walk goes on across calls, because the info returns the
    // same iterator with its position.
    IIterator<IRegion>& Bounds() { return *region->Info().GetBoundingRegions(); }

    boost::shared_ptr<CKORVANRegion> region = MakeRegion(2, 1);
};

TEST_F(RegionBoundsIterator, WalksWithoutResetAndKeepsItsLastElement) {
    EXPECT_FALSE(Bounds().Next(0));
    ExpectStandsOnNoRegion(Bounds());
    for (std::int64_t id : {11, 12, 13}) {
        ASSERT_TRUE(Bounds().Next(1));
        EXPECT_EQ(Bounds().Current()->Id(), id);
    }
    // A step past the end is refused and leaves the iterator on 13, which is why Next(0) still
    // answers true afterwards.
    EXPECT_FALSE(Bounds().Next(1));
    EXPECT_EQ(Bounds().Current()->Id(), 13);
    EXPECT_TRUE(Bounds().Next(0));
    EXPECT_EQ(Bounds().Count(), 3u);

    Bounds().Reset();
    ExpectStandsOnNoRegion(Bounds());
}

TEST_F(RegionBoundsIterator, NextCountsFromWhereItStands) {
    // Marks the place before the first element in standsOn; it cannot be mistaken for one of the
    // ids 11, 12 and 13.
    constexpr std::int64_t kBeforeFirst = 0;
    constexpr std::size_t kMax = std::numeric_limits<std::size_t>::max();
    struct Case {
        const char* name;
        std::size_t walkedTo;  // 0: before the first element; k: after Next(k) from there
        std::size_t count;
        bool answer;
        std::int64_t standsOn;
    };
    // The wrapping rows follow from unsigned arithmetic on positions counted from 0: on 12 the sum
    // 1 + max wraps to 0, which is 11, while on 11 the sum 0 + max stays max, which is past the
    // end.
    const Case cases[] = {
        {"before first, Next(0)", 0, 0, false, kBeforeFirst},
        {"before first, Next(1)", 0, 1, true, 11},
        {"before first, Next(3)", 0, 3, true, 13},
        {"before first, Next(4)", 0, 4, false, kBeforeFirst},
        {"before first, Next(max)", 0, kMax, false, kBeforeFirst},
        {"on 11, Next(0)", 1, 0, true, 11},
        {"on 11, Next(2)", 1, 2, true, 13},
        {"on 11, Next(3)", 1, 3, false, 11},
        {"on 11, Next(max) wraps to before first, which is no element", 1, kMax, false, 11},
        {"on 12, Next(max) wraps to 11", 2, kMax, true, 11},
        {"on 13, Next(1)", 3, 1, false, 13},
        {"on 13, Next(max) wraps to 12", 3, kMax, true, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All rows use the one iterator of the fixture, so each must first drop the position the
        // previous row left.
        Bounds().Reset();
        // Next(0) before the first element answers false, so a walk of 0 steps has to be skipped
        // rather than asserted.
        if (c.walkedTo > 0) {
            ASSERT_TRUE(Bounds().Next(c.walkedTo));
        }
        EXPECT_EQ(Bounds().Next(c.count), c.answer);
        if (c.standsOn == kBeforeFirst) {
            ExpectStandsOnNoRegion(Bounds());
            // Stepping once shows that the refused Next left no hidden offset: the next element
            // must still be 11.
            ASSERT_TRUE(Bounds().Next(1));
            EXPECT_EQ(Bounds().Current()->Id(), 11) << "still before the first element";
        } else {
            EXPECT_EQ(Bounds().Current()->Id(), c.standsOn);
        }
    }
}

TEST_F(RegionBoundsIterator, HoldersShareOnePosition) {
    auto* info = QueryInterface<IRegionInfo>(region.get());
    IIterator<IRegion>* first = info->GetBoundingRegions();
    IIterator<IRegion>* second = region->Info().GetBoundingRegions();
    ASSERT_EQ(first, second);
    // Stepping through one pointer to 12 and through the other to 13 must be seen by both, so
    // nested walks over the same region's bounds would disturb each other.
    ASSERT_TRUE(first->Next(2));
    EXPECT_EQ(second->Current()->Id(), 12);
    ASSERT_TRUE(second->Next(1));
    EXPECT_EQ(first->Current()->Id(), 13);
}

TEST(RegionLifetime, ReleasingARegionReleasesTheBoundsOnlyItHeld) {
    CKORVANRegionCatalog catalog;
    RecordingTree tree("1(2 3)");
    // This strong pointer keeps region 1 alive when the catalog drops it below.
    RegionPtr root = catalog.AddMeshRegion(&tree.Root());
    const boost::weak_ptr<IRegion> rootAlive = root;
    // The reference points into region 1 and ends with it, so the weak pointers are taken from it
    // before the root is released.
    const auto& bounds = dynamic_cast<CKORVANRegion&>(*root).Info().BoundingRegions();
    ASSERT_EQ(bounds.size(), 2u);
    const boost::weak_ptr<IRegion> boundOnlyByRoot = bounds[0];
    const boost::weak_ptr<IRegion> boundAlsoInCatalog = bounds[1];
    // From here region 2 is held only by region 1, while region 3 is held by region 1 and by the
    // catalog.
    catalog.RemoveRegion(1);
    catalog.RemoveRegion(2);
    ASSERT_FALSE(boundOnlyByRoot.expired());

    // Releases the last holder of region 1, and with it the only hold on region 2. Region 3
    // survives through its entry in the catalog.
    root.reset();
    EXPECT_TRUE(rootAlive.expired());
    EXPECT_TRUE(boundOnlyByRoot.expired());
    ASSERT_FALSE(boundAlsoInCatalog.expired());
    EXPECT_EQ(catalog.GetRegion(3), boundAlsoInCatalog.lock().get());
    EXPECT_EQ(catalog.GetRegion(3)->Id(), 3);
}

}  // namespace
}  // namespace rctest
