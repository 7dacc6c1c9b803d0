// The whole catalog as arrays: the same answers as the catalog gives region by region, on tangled
// models with removed regions and ids taken again; every shared iterator back where it stood; and a
// catalog of another module, also one whose region throws, or one that takes the library class's
// name. A library catalog is read on both roads: in place, and behind a forwarding catalog through
// its interfaces; every read asserts the road it took.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <regioncatalog/InterfaceQuery.h>

#include "ReadRoadNames.h"
#include "fixtures/CatalogArraysFixtures.h"
#include "fixtures/ForeignCatalog.h"
#include "fixtures/ForwardingCatalog.h"
#include "fixtures/OutParameterMarker.h"
#include "fixtures/RecordingMeshRegion.h"
#include "fixtures/RegionWalks.h"
#include "fixtures/TreeArrays.h"

namespace rctest {
namespace {

using Kvr::DataInterfaces::IIterator;
using Kvr::DataInterfaces::IRegionCatalog;
using Kvr::DataInterfaces::IRegionInfo;
using Kvr::DataInterfaces::Extended::IRegionCatalogWriteable;
using Kvr::RegionArrays::LastRoad;
using Kvr::RegionArrays::Road;
using Kvr::SupportedInterface::QueryInterface;

// Reads `catalog` on `road`, which the read must take.
ArraysPtr Read(RegionCatalogInterface catalog, Road road) {
    RegionCatalogArrays* arrays = nullptr;
    EXPECT_EQ(RCCA_ReadCatalog(catalog, &arrays), kRegionSuccess) << RCCA_LastError();
    EXPECT_EQ(LastRoad(), road);
    return ArraysPtr(arrays);
}

// The two ways of calling for one catalog of the library.
struct Way {
    const char* name;
    bool forwarded;  // behind a ForwardingCatalog: through the interfaces
};
constexpr Way kWays[] = {{"read in place", false}, {"read through the interfaces", true}};

RegionCatalogInterface OnWay(const Way& way, RegionCatalogHandle catalog, ForwardingCatalog& forwarding) {
    return way.forwarded ? forwarding.Interface() : InterfaceOf(catalog);
}

// The road a read of the library's catalog takes, read in place along `inPlace`.
Road RoadOf(const Way& way, Road inPlace) { return way.forwarded ? Road::kThroughInterfaces : inPlace; }

// A tree imported whole, every entry a root.
void ImportArrays(RegionTreeHandle tree, RegionCatalogHandle catalog, const TreeArrays& arrays) {
    std::vector<RegionTreeNodeHandle> nodes(arrays.Count());
    ASSERT_EQ(RCTB_AddNodes(tree, arrays.Count(), arrays.ids.data(), arrays.dimensions.data(),
                            arrays.childOffsets.data(), arrays.childIndices.data(), nodes.data()),
              kRegionSuccess);
    for (RegionTreeNodeHandle node : nodes) {
        MeshRegionHandle root = nullptr;
        RCTB_GetMeshRegion(tree, node, &root);
        CKRC_AddMeshRegion(catalog, root);
    }
}

void ImportTangled(RegionTreeHandle tree, RegionCatalogHandle catalog, std::size_t count, std::uint32_t seed) {
    ImportArrays(tree, catalog, TangledArrays(count, seed));
}

TEST(CatalogArrays, AnswerAsTheCatalogDoesRegionByRegion) {
    const struct {
        const char* name;
        std::size_t entries;
        std::uint32_t seed;
        int removeEvery;  // remove each k-th region of the walk, 0 for none
        bool addAgain;    // then add a region of the caller's under each removed id
        Road inPlace;     // tangled ids have gaps
    } rows[] = {
        {"empty catalog", 0, 1, 0, false, Road::kInPlaceByPositions},
        {"one region", 1, 2, 0, false, Road::kDenseInPlace},
        {"tangled, 300 entries", 300, 3, 0, false, Road::kInPlaceByPositions},
        {"tangled, removed regions", 300, 4, 3, false, Road::kInPlaceByPositions},
        {"tangled, removed ids taken by other regions", 300, 5, 4, true, Road::kInPlaceByPositions},
        {"tangled, 5000 entries, removed regions", 5000, 6, 7, false, Road::kInPlaceByPositions},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        RegionTree tree;
        Catalog catalog;
        ImportTangled(tree.Handle(), catalog.Handle(), row.entries, row.seed);
        if (row.removeEvery > 0) {
            auto* writeable = QueryInterface<IRegionCatalogWriteable>(
                reinterpret_cast<IRegionCatalog*>(InterfaceOf(catalog.Handle())));
            ASSERT_NE(writeable, nullptr);
            const std::vector<std::int64_t> ids = ReadRegionByRegion(catalog.Handle()).ids;
            for (std::size_t k = 0; k < ids.size(); k += static_cast<std::size_t>(row.removeEvery)) {
                writeable->RemoveRegion(static_cast<std::int32_t>(ids[k]));
                if (row.addAgain) writeable->AddRegion(new CallerRegion(ids[k], 7));
            }
        }
        const ArraysContent expected = ReadRegionByRegion(catalog.Handle());
        ForwardingCatalog forwarding(InterfaceOf(catalog.Handle()));
        for (const Way& way : kWays) {
            SCOPED_TRACE(way.name);
            ArraysPtr arrays = Read(OnWay(way, catalog.Handle(), forwarding), RoadOf(way, row.inPlace));
            ASSERT_NE(arrays, nullptr);
            EXPECT_TRUE(ContentOf(*arrays) == expected);
        }
        if (row.removeEvery > 0) {
            bool someOutside = false;
            for (std::int64_t index : expected.boundIndices) someOutside |= index < 0;
            EXPECT_TRUE(someOutside) << "no bounding region left the catalog: the row shows nothing";
        }
    }
}

// A catalog whose keys run without a gap is read in place without a table of positions: a bounding
// region's position comes from its id, which must not mislead when that region has left the catalog,
// and another may hold its id since. Catalogs whose keys stop running without a gap, or that hold a
// region of the caller's, are read in place with a table of positions; so are ids across 0, whose
// keys, the ids read as unsigned, run from 0 up and from the largest down.
TEST(CatalogArrays, ReadACatalogOfIdsWithoutGapsAsRegionByRegion) {
    const struct {
        const char* name;
        std::int32_t first;
        std::size_t count;
        // Changes the catalog after the import; a tree it imports from is a fresh one.
        std::function<void(IRegionCatalogWriteable&, RegionTreeHandle, RegionCatalogHandle)> edit;
        Road inPlace;
    } rows[] = {
        {"from 0, stretches of unequal length", 0, 1001, nullptr, Road::kDenseInPlace},
        {"from a negative id up to -1", -300, 300, nullptr, Road::kDenseInPlace},
        {"across 0", -150, 300, nullptr, Road::kInPlaceByPositions},
        {"the last id removed", 7, 300,
         [](IRegionCatalogWriteable& writeable, RegionTreeHandle, RegionCatalogHandle) { writeable.RemoveRegion(306); },
         Road::kDenseInPlace},
        {"removed ids imported again", 7, 300,
         [](IRegionCatalogWriteable& writeable, RegionTreeHandle tree, RegionCatalogHandle catalog) {
             TreeArrays again;
             for (std::int32_t id = 7; id < 307; id += 5) {
                 writeable.RemoveRegion(id);
                 again.Add(id, 1, {});
             }
             ImportArrays(tree, catalog, again);
         },
         Road::kDenseInPlace},
        {"an id in the middle removed", 7, 300,
         [](IRegionCatalogWriteable& writeable, RegionTreeHandle, RegionCatalogHandle) { writeable.RemoveRegion(150); },
         Road::kInPlaceByPositions},
        {"a region of the caller's after the last", 7, 300,
         [](IRegionCatalogWriteable& writeable, RegionTreeHandle, RegionCatalogHandle) {
             writeable.AddRegion(new CallerRegion(307, 7));
         },
         Road::kInPlaceByPositions},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        RegionTree tree, treeOfEdits;
        Catalog catalog;
        ImportArrays(tree.Handle(), catalog.Handle(), DenseArrays(row.first, row.count, 11));
        if (row.edit) {
            auto* writeable = QueryInterface<IRegionCatalogWriteable>(
                reinterpret_cast<IRegionCatalog*>(InterfaceOf(catalog.Handle())));
            ASSERT_NE(writeable, nullptr);
            row.edit(*writeable, treeOfEdits.Handle(), catalog.Handle());
        }
        const ArraysContent expected = ReadRegionByRegion(catalog.Handle());
        ForwardingCatalog forwarding(InterfaceOf(catalog.Handle()));
        for (const Way& way : kWays) {
            SCOPED_TRACE(way.name);
            ArraysPtr arrays = Read(OnWay(way, catalog.Handle(), forwarding), RoadOf(way, row.inPlace));
            ASSERT_NE(arrays, nullptr);
            EXPECT_TRUE(ContentOf(*arrays) == expected);
        }
    }
}

// Where the catalog's iterator and region 1's bounding-region iterator are put before the call, and
// what a caller then walks from there.
struct PositionCase {
    const char* name;
    std::function<void(IIterator<Kvr::DataInterfaces::IRegion>& regions)> moveRegions;
    std::function<void(IIterator<Kvr::DataInterfaces::IRegion>& bounds)> moveBounds;
    std::vector<std::int64_t> remainingRegions;
    std::vector<std::int64_t> remainingBounds;
    std::int64_t boundsStandOn;  // 0: on none
};

TEST(CatalogArrays, LeaveEveryIteratorWhereItStood) {
    using Iterator = IIterator<Kvr::DataInterfaces::IRegion>;
    const auto nothing = [](Iterator&) {};
    const auto reset = [](Iterator& it) { it.Reset(); };
    const auto steps = [](std::size_t count) {
        return [count](Iterator& it) {
            it.Reset();
            it.Next(count);
        };
    };
    const auto walkToEnd = [](Iterator& it) {
        it.Reset();
        while (it.Next(1)) {}
    };
    const std::vector<PositionCase> cases = {
        {"never reset: at the end", nothing, nothing, {}, {2, 3}, 0},
        {"reset, first region not yet stepped onto", reset, reset, {1, 2, 3, 4}, {2, 3}, 0},
        {"on the first region, stepped", steps(1), steps(1), {2, 3, 4}, {3}, 2},
        {"on a middle region", steps(2), steps(2), {3, 4}, {}, 3},
        {"on the last region", steps(4), steps(2), {}, {}, 3},
        {"at the end after a walk", walkToEnd, walkToEnd, {}, {}, 3},
    };
    for (const auto& [way, row] : [&] {
             std::vector<std::pair<Way, PositionCase>> both;
             for (const Way& way : kWays) {
                 for (const PositionCase& row : cases) both.emplace_back(way, row);
             }
             return both;
         }()) {
        SCOPED_TRACE(std::string(way.name) + ", " + row.name);
        // 1 over 2 and 3, 2 over 3, and 4 alone.
        RegionTree tree;
        Catalog catalog;
        TreeArrays model;
        model.Add(1, 2, {1, 2});
        model.Add(2, 1, {2});
        model.Add(3, 0, {});
        model.Add(4, 0, {});
        std::vector<RegionTreeNodeHandle> nodes = AddOneByOne(tree.Handle(), model);
        for (std::size_t root : {0, 3}) {
            MeshRegionHandle handle = nullptr;
            RCTB_GetMeshRegion(tree.Handle(), nodes[root], &handle);
            CKRC_AddMeshRegion(catalog.Handle(), handle);
        }
        auto* face = reinterpret_cast<IRegionCatalog*>(InterfaceOf(catalog.Handle()));
        Iterator& regions = *face->GetRegions();
        RegionHandle one = nullptr;
        CKRC_GetRegion(catalog.Handle(), 1, &one);
        Iterator& bounds =
            *QueryInterface<IRegionInfo>(reinterpret_cast<Kvr::DataInterfaces::IRegion*>(one))->GetBoundingRegions();
        row.moveRegions(regions);
        row.moveBounds(bounds);

        ForwardingCatalog forwarding(InterfaceOf(catalog.Handle()));
        ArraysPtr arrays = Read(OnWay(way, catalog.Handle(), forwarding), RoadOf(way, Road::kDenseInPlace));
        ASSERT_NE(arrays, nullptr);
        EXPECT_EQ(arrays->count, 4u);

        if (row.boundsStandOn != 0) {
            EXPECT_EQ(bounds.Current()->Id(), row.boundsStandOn);
        } else {
            ExpectStandsOnNoRegion(bounds);
        }
        EXPECT_EQ(RemainingIds(bounds), row.remainingBounds);
        EXPECT_EQ(RemainingIds(regions), row.remainingRegions);
    }
}

// A region listed twice: the iterator goes back to the second listing it stood on, not the first.
TEST(CatalogArrays, LeaveABoundingIteratorOnTheRepeatItStoodOn) {
    PlainRegion first(9), second(5);
    RegionWithBounds face(10, {&first, &second, &first, &second});
    ForeignCatalog foreign({&face, &first, &second});
    IIterator<Kvr::DataInterfaces::IRegion>& bounds = *face.GetBoundingRegions();
    bounds.Reset();
    bounds.Next(3);

    ArraysPtr arrays = Read(foreign.Interface(), Road::kThroughInterfaces);
    ASSERT_NE(arrays, nullptr);
    EXPECT_EQ(std::vector<std::int64_t>(arrays->boundIds, arrays->boundIds + arrays->boundCount),
              (std::vector<std::int64_t>{9, 5, 9, 5}));
    EXPECT_EQ(bounds.Current()->Id(), 9);
    EXPECT_EQ(RemainingIds(bounds), std::vector<std::int64_t>{5});
}

TEST(CatalogArrays, ReadACatalogOfAnotherModule) {
    PlainRegion first(9), second(-2), third(5);
    ForeignCatalog foreign({&first, &second, &third});
    ArraysPtr arrays = Read(foreign.Interface(), Road::kThroughInterfaces);
    ASSERT_NE(arrays, nullptr);
    ArraysContent expected;
    expected.ids = {9, -2, 5};
    expected.dimensions = {3, 3, 3};
    expected.boundOffsets = {0, 0, 0, 0};
    expected.boundedOffsets = {0, 0, 0, 0};
    expected.regions = {reinterpret_cast<RegionHandle>(static_cast<Kvr::DataInterfaces::IRegion*>(&first)),
                        reinterpret_cast<RegionHandle>(static_cast<Kvr::DataInterfaces::IRegion*>(&second)),
                        reinterpret_cast<RegionHandle>(static_cast<Kvr::DataInterfaces::IRegion*>(&third))};
    EXPECT_TRUE(ContentOf(*arrays) == expected);
}

TEST(CatalogArrays, ARegionThatThrowsFailsTheCallWithTheKindOfWhatItThrewAndTheIteratorStaysPut) {
    const struct {
        const char* name;
        PlainRegion::Throws throws;
        const char* message;
        RegionFailureKind kind;
    } rows[] = {
        {"Id throws", PlainRegion::kFromId, "an object of the catalog threw: id unreadable", kRegionCallerException},
        {"the query for its info throws", PlainRegion::kFromSupports, "an object of the catalog threw: query failed",
         kRegionCallerException},
        {"Id throws what is no std::exception", PlainRegion::kNonStandardFromId,
         "an object of the catalog threw an exception of unknown type", kRegionCallerException},
        {"Id runs out of memory", PlainRegion::kBadAllocFromId, "out of memory reading the catalog",
         kRegionOutOfMemory},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        PlainRegion first(9), throwing(4, row.throws), third(5);
        ForeignCatalog foreign({&first, &throwing, &third});
        IIterator<Kvr::DataInterfaces::IRegion>& regions = *foreign.GetRegions();
        regions.Reset();
        regions.Next(1);
        RegionCatalogArrays* arrays = Marker<RegionCatalogArrays*>();
        EXPECT_EQ(RCCA_ReadCatalog(foreign.Interface(), &arrays), kRegionFailure);
        EXPECT_EQ(LastRoad(), Road::kThroughInterfaces);
        EXPECT_EQ(arrays, nullptr);
        EXPECT_STREQ(RCCA_LastError(), row.message);
        EXPECT_EQ(RCCA_LastErrorKind(), row.kind);
        EXPECT_EQ(regions.Current(), &first);
        regions.Next(1);
        EXPECT_EQ(regions.Current(), &throwing);
    }
}

}  // namespace
}  // namespace rctest

namespace Kvr {
namespace DataInterfaces {

// A catalog of the caller's under the name of the catalog library's class, which answers for that
// class's identity with its own address. Its storage is not the library's: read in place, it would
// be read as a map it does not hold.
class CKORVANRegionCatalog final : public IRegionCatalog {
public:
    explicit CKORVANRegionCatalog(std::vector<IRegion*> regions) : regions(std::move(regions)) {}
    bool Supports(const SupportedInterface::InterfaceID& id) const override {
        return id == SupportedInterface::InterfaceIdOf<CKORVANRegionCatalog>() ||
               id == SupportedInterface::InterfaceIdOf<IRegionCatalog>();
    }
    SupportedInterface::InterfacePointer GetInterface(const SupportedInterface::InterfaceID& id) override {
        if (!Supports(id)) throw SupportedInterface::UnknownInterface(id);
        return {&id, static_cast<IRegionCatalog*>(this)};
    }
    IIterator<IRegion>* GetRegions() override { return regions.GetRegions(); }

private:
    rctest::ForeignCatalog regions;
};

}  // namespace DataInterfaces
}  // namespace Kvr

namespace rctest {
namespace {

TEST(CatalogArrays, ReadACatalogThatTakesTheLibraryClassNameThroughItsInterfaces) {
    PlainRegion first(9), second(-2);
    Kvr::DataInterfaces::CKORVANRegionCatalog impostor({&first, &second});
    ArraysPtr arrays = Read(reinterpret_cast<RegionCatalogInterface>(static_cast<IRegionCatalog*>(&impostor)),
                            Road::kThroughInterfaces);
    ASSERT_NE(arrays, nullptr);
    EXPECT_EQ(std::vector<std::int64_t>(arrays->ids, arrays->ids + arrays->count), (std::vector<std::int64_t>{9, -2}));
}

}  // namespace
}  // namespace rctest
