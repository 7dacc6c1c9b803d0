// The exported catalog functions as a caller of the C header sees them: create and free pairs,
// the catalog's interface, its iterator and lookup by id, with the status each call reports.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include <regioncatalog/RegionCatalogInterfaces.h>
#include <regioncatalog/regioncatalog.h>

#include "fixtures/LibraryNames.h"
#include "fixtures/OutParameterMarker.h"
#include "fixtures/RecordingMeshRegion.h"
#include "fixtures/RegionWalks.h"

namespace rctest {
namespace {

// The handle is the catalog's IRegionCatalog address; the writeable face is asked for through it.
IRegionCatalogWriteable& Writeable(RegionCatalogHandle catalog) {
    // The handle must be live and not null: the queried face is dereferenced without a check.
    IRegionCatalog* regionCatalog = AsCatalog(catalog);
    return *QueryInterface<IRegionCatalogWriteable>(regionCatalog);
}

// The unique_ptr owns the region until AddRegion has returned, so a throwing AddRegion still
// leaves it to be deleted here. After success release() leaves it to the catalog, and the returned
// handle is only borrowed: it dangles once the catalog frees the region. Each deletion adds one to
// `destructions`.
RegionHandle AddCallerRegion(RegionCatalogHandle catalog, std::int64_t id, int& destructions) {
    auto region = std::make_unique<CallerRegion>(id, 1, &destructions);
    Writeable(catalog).AddRegion(region.get());
    return ToHandle(static_cast<IRegion*>(region.release()));
}

// The ids of the catalog's own iterator, from Reset to the end.
std::vector<std::int64_t> WalkCatalogIds(RegionCatalogHandle catalog) {
    // This is the catalog's one shared iterator, so a walk moves the position that other holders
    // of the handle see.
    RegionIteratorHandle regions = nullptr;
    EXPECT_EQ(CKRC_GetRegions(catalog, &regions), 0);
    return WalkIds(regions);
}

// TearDown runs before the members go, so regions freed with the catalog can still count into
// `destructions`. A test must not free `catalog` itself, or it would be freed twice.
class CatalogExports : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(CKRC_CreateRegionCatalog(&catalog), 0); }
    void TearDown() override { CKRC_FreeRegionCatalog(catalog); }

    int destructions = 0;
    RegionCatalogHandle catalog = nullptr;
};

TEST_F(CatalogExports, CreateMakesIndependentCatalogs) {
    ASSERT_NE(catalog, nullptr);
    RegionCatalogHandle other = Marker<RegionCatalogHandle>();
    ASSERT_EQ(CKRC_CreateRegionCatalog(&other), 0);
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other, catalog);

    const RegionHandle region = AddCallerRegion(catalog, 8, destructions);
    RegionHandle found = nullptr;
    EXPECT_EQ(CKRC_GetRegion(catalog, 8, &found), 0);
    EXPECT_EQ(found, region);
    // A failed lookup also overwrites `found`, which still held the region of the first catalog.
    EXPECT_EQ(CKRC_GetRegion(other, 8, &found), 1);
    EXPECT_EQ(found, nullptr);
    EXPECT_EQ(WalkCatalogIds(other), std::vector<std::int64_t>{});
    // Region 8 belongs to the first catalog, so freeing the empty one must leave the count at 0.
    CKRC_FreeRegionCatalog(other);
    EXPECT_EQ(destructions, 0);
}

TEST_F(CatalogExports, EitherFreeFunctionFreesACatalogOfEitherCreateFunction) {
    // Both create functions are paired with the free function of the other one. The casts between
    // handle and interface rely on both being the same address.
    RegionCatalogInterface made = GET_IRegionCatalog();
    ASSERT_NE(made, nullptr);
    AddCallerRegion(reinterpret_cast<RegionCatalogHandle>(made), 1, destructions);
    CKRC_FreeRegionCatalog(reinterpret_cast<RegionCatalogHandle>(made));
    EXPECT_EQ(destructions, 1);

    RegionCatalogHandle created = nullptr;
    ASSERT_EQ(CKRC_CreateRegionCatalog(&created), 0);
    // The counter runs on from the first half: 1 after the first catalog is freed, 2 after this
    // one.
    AddCallerRegion(created, 1, destructions);
    RegionCatalogInterface createdInterface = nullptr;
    CKRC_GetIRegionCatalog(created, &createdInterface);
    FREE_IRegionCatalog(createdInterface);
    EXPECT_EQ(destructions, 2);

    // Both free functions accept null and do nothing.
    CKRC_FreeRegionCatalog(nullptr);
    FREE_IRegionCatalog(nullptr);
}

TEST_F(CatalogExports, InterfaceOfAHandleIsTheSameAddress) {
    RegionCatalogInterface regionCatalog = Marker<RegionCatalogInterface>();
    CKRC_GetIRegionCatalog(catalog, &regionCatalog);
    EXPECT_EQ(static_cast<void*>(regionCatalog), static_cast<void*>(catalog));

    // The marker is put back before the call with a null catalog, so that the null read afterwards
    // must have been written by the call and is not left over.
    regionCatalog = Marker<RegionCatalogInterface>();
    CKRC_GetIRegionCatalog(nullptr, &regionCatalog);
    EXPECT_EQ(regionCatalog, nullptr);
}

TEST_F(CatalogExports, NewCatalogHandsOutOneEmptyIterator) {
    RegionIteratorHandle first = nullptr;
    RegionIteratorHandle second = nullptr;
    ASSERT_EQ(CKRC_GetRegions(catalog, &first), 0);
    ASSERT_EQ(CKRC_GetRegions(catalog, &second), 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    RegionCatalogInterface regionCatalog = nullptr;
    CKRC_GetIRegionCatalog(catalog, &regionCatalog);
    // The interface function hands out the same iterator as the status-returning one, so the two
    // can be mixed on one walk.
    EXPECT_EQ(IRegionCatalog_GetRegions(regionCatalog), first);
    EXPECT_EQ(IRegionIterator_Count(first), 0u);
    EXPECT_FALSE(IRegionIterator_Next(first));
}

TEST_F(CatalogExports, StatusIsOneExactlyWhenThePointerWrittenIsNull) {
    const RegionHandle five = AddCallerRegion(catalog, 5, destructions);
    const RegionHandle minusOne = AddCallerRegion(catalog, -1, destructions);
    RegionIteratorHandle regions = nullptr;
    ASSERT_EQ(CKRC_GetRegions(catalog, &regions), 0);

    // Each call writes its pointer to `written` and returns its status.
    using Call = std::function<RegionStatus(const void*& written)>;
    // Builds a call that holds its arguments by value, so the table can store it and run it later.
    // The out parameter starts as a marker, which shows whether the function wrote to it on
    // failure too.
    const auto getRegion = [](RegionCatalogHandle from, std::int64_t id) -> Call {
        return [from, id](const void*& written) {
            RegionHandle out = Marker<RegionHandle>();
            const RegionStatus status = CKRC_GetRegion(from, id, &out);
            written = out;
            return status;
        };
    };
    const auto getRegions = [](RegionCatalogHandle from) -> Call {
        return [from](const void*& written) {
            RegionIteratorHandle out = Marker<RegionIteratorHandle>();
            const RegionStatus status = CKRC_GetRegions(from, &out);
            written = out;
            return status;
        };
    };
    struct Case {
        const char* name;
        Call call;
        RegionStatus status;
        const void* written;
    };
    // The lookup compares the whole 64-bit id. 0xFFFFFFFF is 4294967295, which shares its low 32
    // bits with -1 but is another number, and 4294967301 shares them with 5. Neither may find a
    // region.
    const Case cases[] = {
        {"GetRegions", getRegions(catalog), 0, regions},
        {"GetRegions, null catalog", getRegions(nullptr), 1, nullptr},
        {"GetRegion 5", getRegion(catalog, 5), 0, five},
        {"GetRegion -1", getRegion(catalog, -1), 0, minusOne},
        {"GetRegion, -1 zero-extended", getRegion(catalog, 0xFFFFFFFF), 1, nullptr},
        {"GetRegion, 5 with a high bit", getRegion(catalog, (std::int64_t{1} << 32) + 5), 1, nullptr},
        {"GetRegion, absent id", getRegion(catalog, 6), 1, nullptr},
        {"GetRegion, null catalog", getRegion(nullptr, 5), 1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const void* written = nullptr;
        EXPECT_EQ(c.call(written), c.status);
        EXPECT_EQ(written, c.written);
    }
}

TEST_F(CatalogExports, TakenKeyRefusalReachesTheCallerAsAPlainException) {
    const RegionHandle held = AddCallerRegion(catalog, 5, destructions);
    // This region lives on the stack, so a catalog that kept or deleted it after refusing it would
    // corrupt memory. It is still in scope at the last check, which is why the count there is 0.
    CallerRegion refused(5, 1, &destructions);
    try {
        Writeable(catalog).AddRegion(&refused);
        ADD_FAILURE() << "AddRegion took a taken key";
    } catch (const std::exception& error) {
        EXPECT_STREQ(error.what(), "Unknown exception");
    }
    // The refusal must leave the earlier region in place under the key.
    RegionHandle found = nullptr;
    EXPECT_EQ(CKRC_GetRegion(catalog, 5, &found), 0);
    EXPECT_EQ(found, held);
    EXPECT_EQ(destructions, 0);
}

TEST_F(CatalogExports, WalkThroughTheHandleFollowsKeyOrder) {
    // The regions go in unsorted, and the walk sorts them as if the keys were unsigned: -2 and -1
    // become the two largest values, so they follow 5 in that order.
    for (std::int64_t id : {5, -1, 0, 3, -2}) AddCallerRegion(catalog, id, destructions);
    EXPECT_EQ(WalkCatalogIds(catalog), (std::vector<std::int64_t>{0, 3, 5, -2, -1}));
}

TEST_F(CatalogExports, WalkThroughTheHandleMeetsEveryImportedRegionOnce) {
    // Region 2 occurs twice in the tree, once with bounds of its own and once without. The six
    // entries have five different ids, so the walk meets five regions.
    RecordingTree tree("7(2(4 -5) 3 2)");
    IMeshRegion* root = &tree.Root();
    ASSERT_EQ(CKRC_AddMeshRegion(catalog, ToHandle(root)), 0);
    EXPECT_EQ(WalkCatalogIds(catalog), (std::vector<std::int64_t>{2, 3, 4, 7, -5}));
}

}  // namespace
}  // namespace rctest
