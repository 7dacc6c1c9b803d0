// Every argument of every exported function passed as null, one row each: what the function then
// answers, as the C header says, and that it writes nothing, makes nothing and moves nothing.
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <regioncatalog/RegionCatalogInterfaces.h>
#include <regioncatalog/regioncatalog.h>

#include "fixtures/LibraryNames.h"
#include "fixtures/OutParameterMarker.h"
#include "fixtures/RecordingMeshRegion.h"

namespace rctest {
namespace {

// A catalog that holds regions 5 and 6 from a recorded tree, its iterator standing on region 5.
// Every row runs on a fresh one; afterwards the catalog, its iterator and the tree's call log must
// be as they were.
struct Setting {
    // The checks are EXPECT because gtest's fatal assertions return from the function, which a
    // constructor does not allow.
    Setting() : tree("5(6)") {
        EXPECT_EQ(CKRC_CreateRegionCatalog(&catalog), kRegionSuccess);
        EXPECT_EQ(CKRC_AddMeshRegion(catalog, Root()), kRegionSuccess);
        EXPECT_EQ(CKRC_GetRegions(catalog, &regions), kRegionSuccess);
        // The explicit reset makes the starting position independent of where the import left the
        // iterator. The step after it then lands on region 5.
        IRegionIterator_Reset(regions);
        EXPECT_TRUE(IRegionIterator_Next(regions));
        // Must come last: filling the catalog calls the tree itself, and only calls made by the
        // row under test may remain in the log.
        tree.Log().Clear();
    }
    // Runs before the members are destroyed, so the tree still exists while the catalog is freed.
    ~Setting() { CKRC_FreeRegionCatalog(catalog); }
    // A copy would free the same catalog a second time.
    Setting(const Setting&) = delete;
    Setting& operator=(const Setting&) = delete;

    // The static_cast comes first so that the handle carries the address of the IMeshRegion base.
    // A reinterpret_cast straight from the node would keep the node's own address, which may
    // differ.
    MeshRegionHandle Root() { return reinterpret_cast<MeshRegionHandle>(static_cast<IMeshRegion*>(&tree.Root())); }

    RecordingTree tree;
    RegionCatalogHandle catalog = nullptr;
    // Belongs to the catalog, so it is not freed here. The checks after each row read the position
    // through this same iterator.
    RegionIteratorHandle regions = nullptr;
};

// The call text doubles as the trace name of the row. The function both makes the call and checks
// its direct answer, while the side effects are checked once for all rows in the test below.
struct NullArgumentCase {
    const char* call;
    std::function<void(Setting&)> callAndCheck;
};

// The lambdas capture nothing and take their state from the Setting they are given, so the rows
// are independent of each other and of their order. A function with several pointer arguments has
// a row for each one null alone and for all null together.
const std::vector<NullArgumentCase>& Cases() {
    static const std::vector<NullArgumentCase> cases = {
        {"CKRC_CreateRegionCatalog(NULL)",
         [](Setting&) { EXPECT_EQ(CKRC_CreateRegionCatalog(nullptr), kRegionFailure); }},
        {"CKRC_FreeRegionCatalog(NULL)", [](Setting&) { CKRC_FreeRegionCatalog(nullptr); }},
        {"FREE_IRegionCatalog(NULL)", [](Setting&) { FREE_IRegionCatalog(nullptr); }},
        {"CKRC_GetIRegionCatalog(NULL, &out)",
         [](Setting&) {
             // Starts from a marker and not from null, so that a null found afterwards must have
             // been written by the call.
             RegionCatalogInterface out = Marker<RegionCatalogInterface>();
             CKRC_GetIRegionCatalog(nullptr, &out);
             EXPECT_EQ(out, nullptr);
         }},
        {"CKRC_GetIRegionCatalog(catalog, NULL)", [](Setting& s) { CKRC_GetIRegionCatalog(s.catalog, nullptr); }},
        {"CKRC_GetIRegionCatalog(NULL, NULL)", [](Setting&) { CKRC_GetIRegionCatalog(nullptr, nullptr); }},
        {"CKRC_GetRegions(NULL, &out)",
         [](Setting&) {
             // The out parameter is cleared even though the call fails, so a caller who ignores
             // the result does not keep an old handle.
             RegionIteratorHandle out = Marker<RegionIteratorHandle>();
             EXPECT_EQ(CKRC_GetRegions(nullptr, &out), kRegionFailure);
             EXPECT_EQ(out, nullptr);
         }},
        {"CKRC_GetRegions(catalog, NULL)",
         [](Setting& s) { EXPECT_EQ(CKRC_GetRegions(s.catalog, nullptr), kRegionFailure); }},
        {"CKRC_GetRegions(NULL, NULL)", [](Setting&) { EXPECT_EQ(CKRC_GetRegions(nullptr, nullptr), kRegionFailure); }},
        {"CKRC_GetRegion(NULL, 5, &out)",
         [](Setting&) {
             RegionHandle out = Marker<RegionHandle>();
             // Region 5 is in the catalog of each Setting. In the rows that ask for it, the
             // failure therefore comes from the null argument and not from an unknown id.
             EXPECT_EQ(CKRC_GetRegion(nullptr, 5, &out), kRegionFailure);
             EXPECT_EQ(out, nullptr);
         }},
        {"CKRC_GetRegion(catalog, 5, NULL)",
         [](Setting& s) { EXPECT_EQ(CKRC_GetRegion(s.catalog, 5, nullptr), kRegionFailure); }},
        {"CKRC_GetRegion(NULL, 5, NULL)",
         [](Setting&) { EXPECT_EQ(CKRC_GetRegion(nullptr, 5, nullptr), kRegionFailure); }},
        {"IRegionCatalog_GetRegions(NULL)", [](Setting&) { EXPECT_EQ(IRegionCatalog_GetRegions(nullptr), nullptr); }},
        {"IRegion_Id(NULL)", [](Setting&) { EXPECT_EQ(IRegion_Id(nullptr), 0); }},
        {"IRegion_Dimension(NULL)", [](Setting&) { EXPECT_EQ(IRegion_Dimension(nullptr), 0u); }},
        {"IRegion_GetBounds(NULL)", [](Setting&) { EXPECT_THROW(IRegion_GetBounds(nullptr), UnknownInterface); }},
        {"IRegionInfo_GetBoundingRegions(NULL)",
         [](Setting&) { EXPECT_EQ(IRegionInfo_GetBoundingRegions(nullptr), nullptr); }},
        {"IRegionInfo_GetName(NULL)", [](Setting&) { EXPECT_EQ(IRegionInfo_GetName(nullptr), nullptr); }},
        {"IRegionInfo_GetDisplayName(NULL)", [](Setting&) { EXPECT_EQ(IRegionInfo_GetDisplayName(nullptr), nullptr); }},
        {"IRegionIterator_Next(NULL)", [](Setting&) { EXPECT_FALSE(IRegionIterator_Next(nullptr)); }},
        {"IRegionIterator_Reset(NULL)", [](Setting&) { IRegionIterator_Reset(nullptr); }},
        {"IRegionIterator_Count(NULL)", [](Setting&) { EXPECT_EQ(IRegionIterator_Count(nullptr), 0u); }},
        {"IRegionIterator_Current(NULL)",
         [](Setting&) { EXPECT_THROW(IRegionIterator_Current(nullptr), badRegionException); }},
        {"IRegion_GetRegionInfo(NULL)", [](Setting&) { EXPECT_EQ(IRegion_GetRegionInfo(nullptr), nullptr); }},
        {"IRegion_GetResultCatalog(NULL)", [](Setting&) { EXPECT_EQ(IRegion_GetResultCatalog(nullptr), nullptr); }},
        {"CKRC_AddMeshRegion(NULL, root)",
         [](Setting& s) { EXPECT_EQ(CKRC_AddMeshRegion(nullptr, s.Root()), kRegionFailure); }},
        {"CKRC_AddMeshRegion(catalog, NULL)",
         [](Setting& s) { EXPECT_EQ(CKRC_AddMeshRegion(s.catalog, nullptr), kRegionFailure); }},
        {"CKRC_AddMeshRegion(NULL, NULL)",
         [](Setting&) { EXPECT_EQ(CKRC_AddMeshRegion(nullptr, nullptr), kRegionFailure); }},
        {"IRegionCatalog_GetRegion(NULL, 5)",
         [](Setting&) {
             // Written out instead of EXPECT_THROW because the message is checked too: it names
             // the null parameter. It is compared as a std::string, by text and not by pointer.
             try {
                 IRegionCatalog_GetRegion(nullptr, 5);
                 ADD_FAILURE() << "no exception";
             } catch (const std::invalid_argument& error) {
                 EXPECT_EQ(std::string(error.what()), "pRegionCatalog");
             }
         }},
    };
    return cases;
}

TEST(NullArguments, EveryNullIsAnsweredWithoutEffect) {
    for (const NullArgumentCase& row : Cases()) {
        SCOPED_TRACE(row.call);
        // Made after the trace is set, so a failure while building the catalog is also reported
        // under the row's name. It is destroyed at the end of each pass, so nothing carries over
        // to the next row.
        Setting setting;
        row.callAndCheck(setting);

        EXPECT_TRUE(setting.tree.Log().Calls().empty()) << "the caller's tree was called";
        // Regions 5 and 6 and nothing more: the failed additions left no entry behind.
        EXPECT_EQ(IRegionIterator_Count(setting.regions), 2u);
        EXPECT_EQ(IRegion_Id(IRegionIterator_Current(setting.regions)), 5) << "the catalog's iterator moved";
        // Current alone would not reveal a reset, because the catalog's iterator also answers its
        // first region right after one. The step tells the cases apart: from region 5 it leads to
        // 6, whereas after a reset it would lead to 5 again.
        EXPECT_TRUE(IRegionIterator_Next(setting.regions));
        EXPECT_EQ(IRegion_Id(IRegionIterator_Current(setting.regions)), 6);
    }
}

}  // namespace
}  // namespace rctest
