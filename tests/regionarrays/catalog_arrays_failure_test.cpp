// The arrays call's failures: every null argument, and each allocation of the call failing in turn,
// which must fail with a message and its kind, leak nothing and leave the caller's walk where it stood.
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#if defined(__linux__)
#  include <sys/resource.h>
#  include <unistd.h>
#endif

#include "ReadRoadNames.h"
#include "fixtures/CatalogArraysFixtures.h"
#include "fixtures/FailingAllocator.h"
#include "fixtures/ForwardingCatalog.h"
#include "fixtures/OutParameterMarker.h"
#include "fixtures/RegionWalks.h"
#include "fixtures/TreeArrays.h"

// The sanitizers reserve address space of their own: a limit on it cannot be set under them.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#  define RCTEST_SANITIZED 1
#elif defined(__has_feature)
#  if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#    define RCTEST_SANITIZED 1
#  endif
#endif

namespace rctest {
namespace {

using Kvr::RegionArrays::LastRoad;
using Kvr::RegionArrays::NoteRoad;
using Kvr::RegionArrays::Road;

// A null argument is answered before any read sets out.
TEST(CatalogArraysNullArguments, EveryNullIsAnsweredWithAMessage) {
    Catalog catalog;
    const struct {
        const char* call;
        RegionCatalogInterface catalog;
        bool withOut;
        const char* message;
    } rows[] = {
        {"RCCA_ReadCatalog(NULL, &arrays)", nullptr, true, "catalog is null"},
        {"RCCA_ReadCatalog(catalog, NULL)", InterfaceOf(catalog.Handle()), false, "arrays out-pointer is null"},
        {"RCCA_ReadCatalog(NULL, NULL)", nullptr, false, "arrays out-pointer is null"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.call);
        RegionCatalogArrays* arrays = Marker<RegionCatalogArrays*>();
        NoteRoad(Road::kNone);
        EXPECT_EQ(RCCA_ReadCatalog(row.catalog, row.withOut ? &arrays : nullptr), kRegionFailure);
        EXPECT_EQ(LastRoad(), Road::kNone);
        EXPECT_EQ(arrays, row.withOut ? nullptr : Marker<RegionCatalogArrays*>());
        EXPECT_STREQ(RCCA_LastError(), row.message);
        EXPECT_EQ(RCCA_LastErrorKind(), kRegionBadArgument);
    }
    RCCA_FreeArrays(nullptr);
}

TEST(CatalogArraysNullArguments, AThreadWithoutAFailureHasAnEmptyMessageAndNoKind) {
    RCCA_ReadCatalog(nullptr, nullptr);
    std::string seenOnAnotherThread = "not read";
    RegionFailureKind kindOnAnotherThread = kRegionCallerException;
    std::thread([&] {
        seenOnAnotherThread = RCCA_LastError();
        kindOnAnotherThread = RCCA_LastErrorKind();
    }).join();
    EXPECT_EQ(seenOnAnotherThread, "");
    EXPECT_EQ(kindOnAnotherThread, kRegionNoFailure);
}

RegionCatalogArrays* ReadOk(RegionCatalogInterface catalog, Road road) {
    RegionCatalogArrays* arrays = nullptr;
    EXPECT_EQ(RCCA_ReadCatalog(catalog, &arrays), kRegionSuccess) << RCCA_LastError();
    EXPECT_EQ(LastRoad(), road);
    return arrays;
}

TEST(CatalogArraysNullArguments, ASuccessfulReadKeepsTheLastFailureAndItsKind) {
    Catalog catalog;
    RCCA_ReadCatalog(nullptr, nullptr);
    RCCA_FreeArrays(ReadOk(InterfaceOf(catalog.Handle()), Road::kInPlaceByPositions));
    EXPECT_STREQ(RCCA_LastError(), "arrays out-pointer is null");
    EXPECT_EQ(RCCA_LastErrorKind(), kRegionBadArgument);
}

TEST(CatalogArraysOutOfMemory, AFailedAllocationFailsTheCallLeaksNothingAndKeepsTheWalk) {
    RCTEST_SKIP_WHERE_LIBRARIES_ALLOCATE_APART();
    // Ids with gaps, and ids without one, which the read in place takes without a table of positions.
    const struct {
        const char* name;
        TreeArrays model;
        // At the least: the arrays' object, and its arrays in many vectors or in two blocks of rows.
        std::size_t leastAllocations;
        Road inPlace;
    } models[] = {{"ids with gaps", TangledArrays(120, 11), 4, Road::kInPlaceByPositions},
                  {"ids without a gap", DenseArrays(0, 120, 11), 3, Road::kDenseInPlace}};
    for (const auto& [name, model, leastAllocations, inPlace] : models) {
        SCOPED_TRACE(name);
        RegionTree tree;
        Catalog catalog;
        const std::vector<RegionTreeNodeHandle> nodes = AddOneByOne(tree.Handle(), model);
        for (RegionTreeNodeHandle node : nodes) {
            MeshRegionHandle root = nullptr;
            RCTB_GetMeshRegion(tree.Handle(), node, &root);
            CKRC_AddMeshRegion(catalog.Handle(), root);
        }
        const ArraysContent expected = ReadRegionByRegion(catalog.Handle());
        auto& regions =
            *reinterpret_cast<Kvr::DataInterfaces::IRegionCatalog*>(InterfaceOf(catalog.Handle()))->GetRegions();
        // The catalog read in place, and behind a forwarding catalog through its interfaces.
        ForwardingCatalog forwarding(InterfaceOf(catalog.Handle()));
        for (RegionCatalogInterface way : {InterfaceOf(catalog.Handle()), forwarding.Interface()}) {
            const bool forwarded = way == forwarding.Interface();
            SCOPED_TRACE(forwarded ? "read through the interfaces" : "read in place");
            const Road road = forwarded ? Road::kThroughInterfaces : inPlace;
            // Interface identities and what the call learns of the library are made on first use and kept:
            // one read first makes them, so that what the loop counts is the call's own.
            RCCA_FreeArrays(ReadOk(way, road));

            std::size_t failing = 0;
            for (;; ++failing) {
                SCOPED_TRACE("allocation " + std::to_string(failing) + " fails");
                regions.Reset();
                regions.Next(5);
                const std::vector<std::int64_t> remaining = [&] {
                    auto ids = WalkIds(regions);
                    return std::vector<std::int64_t>(ids.begin() + 5, ids.end());
                }();
                regions.Reset();
                regions.Next(5);
                const std::size_t liveBefore = LiveAllocations();
                RegionCatalogArrays* arrays = Marker<RegionCatalogArrays*>();
                RegionStatus status = kRegionSuccess;
                NoteRoad(Road::kNone);
                const AllocationRun run =
                    RunWithFailingAllocation(failing, [&] { status = RCCA_ReadCatalog(way, &arrays); });
                EXPECT_FALSE(run.threwBadAlloc);
                // A failure before the read set out (the arrays' object) leaves no road.
                if (LastRoad() != Road::kNone || !run.failed) {
                    EXPECT_EQ(LastRoad(), road);
                }
                EXPECT_EQ(RemainingIds(regions), remaining);
                if (!run.failed) {
                    ASSERT_EQ(status, kRegionSuccess);
                    EXPECT_TRUE(ContentOf(*arrays) == expected);
                    RCCA_FreeArrays(arrays);
                    break;
                }
                EXPECT_EQ(status, kRegionFailure);
                EXPECT_EQ(arrays, nullptr);
                EXPECT_EQ(std::strncmp(RCCA_LastError(), "out of memory", 13), 0) << RCCA_LastError();
                EXPECT_EQ(RCCA_LastErrorKind(), kRegionOutOfMemory);
                EXPECT_EQ(LiveAllocations(), liveBefore);
            }
            EXPECT_GE(failing, leastAllocations) << "the call allocates less than its arrays need";
        }
    }
}

#if defined(__linux__) && !defined(RCTEST_SANITIZED)
std::size_t AddressSpaceInUse() {
    std::size_t pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    return pages * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

// In a child process: reads a catalog whose rows take mappings of their own with the address space
// limited to a megabyte more than is in use, then with the limit lifted. Exits 0 when the limited
// read failed as out of memory and the next one gave the arrays that a read before the limit gave.
[[noreturn]] void ReadWithTheAddressSpaceLimited() {
    RegionTree tree;
    Catalog catalog;
    // 70,000 regions: rows of 2.8 MB, above the 2 MiB from which rows are mapped on their own.
    for (RegionTreeNodeHandle node : AddOneByOne(tree.Handle(), DenseArrays(0, 70000, 5))) {
        MeshRegionHandle root = nullptr;
        RCTB_GetMeshRegion(tree.Handle(), node, &root);
        CKRC_AddMeshRegion(catalog.Handle(), root);
    }
    RegionCatalogArrays* before = ReadOk(InterfaceOf(catalog.Handle()), Road::kDenseInPlace);
    const ArraysContent expected = ContentOf(*before);
    RCCA_FreeArrays(before);

    rlimit unlimited{};
    getrlimit(RLIMIT_AS, &unlimited);
    rlimit tight = unlimited;
    tight.rlim_cur = AddressSpaceInUse() + (std::size_t{1} << 20);
    if (setrlimit(RLIMIT_AS, &tight) != 0) std::_Exit(3);
    RegionCatalogArrays* refused = Marker<RegionCatalogArrays*>();
    const RegionStatus limited = RCCA_ReadCatalog(InterfaceOf(catalog.Handle()), &refused);
    const bool failed = limited == kRegionFailure && refused == nullptr && RCCA_LastErrorKind() == kRegionOutOfMemory &&
                        LastRoad() == Road::kDenseInPlace;
    setrlimit(RLIMIT_AS, &unlimited);
    if (!failed) std::_Exit(1);
    RegionCatalogArrays* arrays = ReadOk(InterfaceOf(catalog.Handle()), Road::kDenseInPlace);
    const bool read = ContentOf(*arrays) == expected && LastRoad() == Road::kDenseInPlace;
    RCCA_FreeArrays(arrays);
    std::_Exit(read ? 0 : 2);
}
#endif

// Large rows are mapped on their own: a mapping refused fails the call as out of memory, like any
// allocation, and a read once the memory is there again succeeds.
TEST(CatalogArraysOutOfMemory, ARefusedMappingFailsTheCallAndTheNextReadSucceeds) {
#if !defined(__linux__)
    GTEST_SKIP() << "rows are mapped on their own on Linux only";
#elif defined(RCTEST_SANITIZED)
    GTEST_SKIP() << "the address space cannot be limited under the sanitizers";
#else
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(ReadWithTheAddressSpaceLimited(), ::testing::ExitedWithCode(0), "");
#endif
}

}  // namespace
}  // namespace rctest
