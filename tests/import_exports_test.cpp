// The import and lookup entry points: CKRC_AddMeshRegion on a library catalog, and
// IRegionCatalog_GetRegion on the library's catalogs (through their fast lookup) and on catalogs of
// another module (by a walk of their own iterator).
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <regioncatalog/RegionCatalogInterfaces.h>
#include <regioncatalog/regioncatalog.h>

#include "fixtures/ForeignCatalog.h"
#include "fixtures/ForwardingCatalog.h"
#include "fixtures/LibraryNames.h"
#include "fixtures/RecordingMeshRegion.h"
#include "fixtures/UnexpectedErrorHandlers.h"

namespace rctest {
namespace {

// Adding this to an id changes only bits above the low 32: kHighBit + 5 is 4294967301, which cut
// to 32 bits is 5 again. A lookup that narrows its argument would therefore find a region it must
// not find.
constexpr std::int64_t kHighBit = std::int64_t{1} << 32;

// Each test gets a new catalog, made and freed through the exported functions, so its counts and
// ids start from nothing.
class ImportExports : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(CKRC_CreateRegionCatalog(&catalog), kRegionSuccess); }
    void TearDown() override { CKRC_FreeRegionCatalog(catalog); }

    std::size_t RegionCount() const {
        RegionIteratorHandle regions = nullptr;
        CKRC_GetRegions(catalog, &regions);
        return IRegionIterator_Count(regions);
    }
    RegionCatalogInterface Interface() const {
        RegionCatalogInterface face = nullptr;
        CKRC_GetIRegionCatalog(catalog, &face);
        return face;
    }

    RegionCatalogHandle catalog = nullptr;
};

// The call without a catalog gets a real tree, whose empty log shows that no node was read before
// the refusal. The call without a region gets a real catalog, which must still be empty
// afterwards.
TEST_F(ImportExports, NullArgumentsFailAndTouchNothing) {
    RecordingTree tree("1(2)");
    EXPECT_EQ(CKRC_AddMeshRegion(nullptr, ToHandle(&tree.Root())), kRegionFailure);
    EXPECT_TRUE(tree.Log().Calls().empty());
    EXPECT_EQ(CKRC_AddMeshRegion(catalog, nullptr), kRegionFailure);
    EXPECT_EQ(RegionCount(), 0u);
}

TEST_F(ImportExports, ImportSucceedsAndBothLookupsFindTheSameRegions) {
    RecordingTree tree("1(2 3)");
    ASSERT_EQ(CKRC_AddMeshRegion(catalog, ToHandle(&tree.Root())), kRegionSuccess);
    EXPECT_EQ(RegionCount(), 3u);
    for (std::int64_t id : {1, 2, 3}) {
        RegionHandle region = nullptr;
        ASSERT_EQ(CKRC_GetRegion(catalog, id, &region), kRegionSuccess);
        EXPECT_EQ(IRegionCatalog_GetRegion(Interface(), id), region) << id;
        EXPECT_EQ(IRegion_Id(region), id);
    }
}

TEST_F(ImportExports, RootAlreadyHeldSucceedsAndChangesNothing) {
    RecordingTree first("1(2)");
    ASSERT_EQ(CKRC_AddMeshRegion(catalog, ToHandle(&first.Root())), kRegionSuccess);
    RegionHandle before = nullptr;
    CKRC_GetRegion(catalog, 1, &before);

    // This tree shares only the root id 1 with the first. An import that went on below the held
    // root would add 5 and 6 and raise the count from 2 to 4.
    RecordingTree again("1(5 6)");
    EXPECT_EQ(CKRC_AddMeshRegion(catalog, ToHandle(&again.Root())), kRegionSuccess);
    EXPECT_EQ(RegionCount(), 2u);
    EXPECT_EQ(IRegionCatalog_GetRegion(Interface(), 1), before);
    // The root's id and dimension are read even though the id is held. A GetMesh or GetSubRegions
    // in the log would mean that the import went on past the held root.
    const std::vector<CallRecord> onlyIdAndDimension{{&again.Root(), Call::Id}, {&again.Root(), Call::Dimension}};
    EXPECT_EQ(again.Log().Calls(), onlyIdAndDimension);
}

TEST(IRegionCatalogGetRegion, NullCatalogThrowsInvalidArgument) {
    try {
        IRegionCatalog_GetRegion(nullptr, 1);
        ADD_FAILURE() << "no exception";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "pRegionCatalog");
    }
}

// Ids as the two lookups see them on a library catalog: all 64 bits must match the key.
TEST_F(ImportExports, LookupsCompareAll64Bits) {
    RecordingTree tree("5(-1 -7)");
    ASSERT_EQ(CKRC_AddMeshRegion(catalog, ToHandle(&tree.Root())), kRegionSuccess);
    // 0xFFFFFFFF is 4294967295: its low 32 bits are those of -1, yet as a 64-bit id it is another
    // number and must be missed. Likewise 4294967301 and -4294967291 share their low 32 bits with
    // 5. The id 6 is simply absent.
    const struct {
        std::int64_t id;
        bool found;
    } rows[] = {
        {5, true},  {-1, true}, {-7, true}, {kHighBit + 5, false}, {0xFFFFFFFF, false}, {-kHighBit + 5, false},
        {6, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.id);
        RegionHandle region = nullptr;
        EXPECT_EQ(CKRC_GetRegion(catalog, row.id, &region), row.found ? kRegionSuccess : kRegionFailure);
        EXPECT_EQ(IRegionCatalog_GetRegion(Interface(), row.id), region);
        if (row.found) {
            EXPECT_EQ(IRegion_Id(region), row.id);
        }
    }
}

TEST_F(ImportExports, FastLookupAsksOnceAndLeavesTheIteratorWhereItStands) {
    RecordingTree tree("1(2 3)");
    ASSERT_EQ(CKRC_AddMeshRegion(catalog, ToHandle(&tree.Root())), kRegionSuccess);
    RegionIteratorHandle regions = nullptr;
    CKRC_GetRegions(catalog, &regions);
    // Reset and one Next put the iterator on region 1, a known place. A lookup that walked to
    // region 3 with this iterator would move it, and the check of Current below would show that.
    IRegionIterator_Reset(regions);
    ASSERT_TRUE(IRegionIterator_Next(regions));

    ForwardingCatalog face(Interface());  // counts the query calls
    EXPECT_EQ(IRegion_Id(IRegionCatalog_GetRegion(face.Interface(), 3)), 3);
    EXPECT_EQ(face.supportsCalls, 1);
    EXPECT_EQ(face.getInterfaceCalls, 1);
    EXPECT_EQ(face.getRegionsCalls, 0);
    EXPECT_EQ(IRegion_Id(IRegionIterator_Current(regions)), 1);
    // Asked last, because another lookup may query the face again and the counters above are
    // checked for a single lookup.
    EXPECT_EQ(IRegionCatalog_GetRegion(face.Interface(), 4), nullptr);
}

TEST(IRegionCatalogGetRegion, WalksACatalogWithoutTheFastLookup) {
    const struct {
        const char* name;
        std::vector<std::int64_t> ids;
        bool queryThrows;
        std::int64_t asked;
        bool found;
        // Asking {4, 8, 9} for 8 reads 4, then 8, and stops, which gives {1, 1, 0}. An id that is
        // absent, or equal only in its low 32 bits, costs one read of each region.
        std::vector<int> idCalls;  // per region, in order
        int unexpectedErrors;
    } rows[] = {
        {"found on the way", {4, 8, 9}, false, 8, true, {1, 1, 0}, 0},
        {"absent", {4, 8, 9}, false, 7, false, {1, 1, 1}, 0},
        {"high bits differ", {4, 8, 9}, false, kHighBit + 8, false, {1, 1, 1}, 0},
        {"empty catalog", {}, false, 1, false, {}, 0},
        {"query throws, walk runs", {4, 8, 9}, true, 9, true, {1, 1, 1}, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The vector gets its full size here. Growing it later could move the regions and leave
        // the pointers in `order` dangling.
        std::vector<PlainRegion> regions(row.ids.begin(), row.ids.end());
        std::vector<IRegion*> order;
        for (PlainRegion& region : regions) order.push_back(&region);
        ForeignCatalog foreign(order, {row.queryThrows});
        const UnexpectedErrorCounter errors;

        IRegion* found = AsRegion(IRegionCatalog_GetRegion(ToInterface(&foreign), row.asked));
        // In the row whose query throws, the exception does not reach the caller: it is reported
        // once and the walk still finds 9.
        EXPECT_EQ(errors.Count(), row.unexpectedErrors);
        std::vector<int> idCalls;
        // Counted before found->Id() below, which is a call on the region too and would spoil the
        // numbers.
        for (const PlainRegion& region : regions) idCalls.push_back(region.IdCalls());
        EXPECT_EQ(idCalls, row.idCalls);
        if (!row.found) {
            EXPECT_EQ(found, nullptr);
            continue;
        }
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->Id(), row.asked);
        EXPECT_EQ(foreign.GetRegions()->Current(), found);  // the walk leaves the shared iterator there
    }
}

}  // namespace
}  // namespace rctest
