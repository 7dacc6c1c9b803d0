// Memory running out at each allocation in turn: while a tree is imported, in AddRegion, while a
// catalog is made and while a name is handed out. The caller gets std::bad_alloc (the exported
// catalog makers a failure), the catalog keeps only what a failure at that point may leave, and
// nothing leaks.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#if defined(_WIN32)
#  include <windows.h>
#  include <oleauto.h>
#endif

#include <gtest/gtest.h>

#include <regioncatalog/regioncatalog.h>

#include "HandleCasts.h"
#include "RegionCatalog.h"
#include "fixtures/FailingAllocator.h"
#include "fixtures/LibraryNames.h"
#include "fixtures/OutParameterMarker.h"
#include "fixtures/RecordingMeshRegion.h"
#include "fixtures/ReferenceImport.h"

namespace rctest {
namespace {

// An allocation that fails between the last call that the import made on the tree and the next one
// belongs to the step of one of those two calls, and leaves what that call failing would leave.
std::vector<ExpectedCatalog> OutcomesAroundCall(const ReferenceImport& reference, std::size_t callsMade) {
    std::vector<ExpectedCatalog> outcomes;
    if (callsMade > 0) outcomes.push_back(reference.OutcomeAfterFailureAt(callsMade - 1));
    if (callsMade < reference.Calls().size()) outcomes.push_back(reference.OutcomeAfterFailureAt(callsMade));
    return outcomes;
}

struct ImportCase {
    const char* name;
    const char* tree;
};
void PrintTo(const ImportCase& row, std::ostream* out) { *out << row.tree; }

class ImportAllocationFailure : public testing::TestWithParam<ImportCase> {};

TEST_P(ImportAllocationFailure, EachFailureLeavesWhatTheFailedStepMayLeaveAndLeaksNothing) {
    AuxiliaryMesh auxiliaryMesh;
    PlainMesh plainMesh;
    RecordingTree tree(GetParam().tree);
    tree.Root().SetMesh(&auxiliaryMesh);
    tree.Root().SubRegions().front()->SetMesh(&plainMesh);
    const ReferenceImport reference(tree.Root());
    {
        // Grows the call log to its full size, so that the tree allocates nothing in the runs below,
        // and makes the identities that the comparison asks for.
        const auto complete = std::make_unique<CKORVANRegionCatalog>();
        complete->AddMeshRegion(&tree.Root());
        ASSERT_TRUE(CatalogMatches(*complete, reference.Outcome()));
    }

    for (std::size_t failing = 0;; ++failing) {
        SCOPED_TRACE(testing::Message() << "allocation " << failing << " fails");
        const std::size_t liveBefore = LiveAllocations();
        auto catalog = std::make_unique<CKORVANRegionCatalog>();
        tree.Log().Clear();

        const AllocationRun run = RunWithFailingAllocation(failing, [&] { catalog->AddMeshRegion(&tree.Root()); });
        ASSERT_EQ(run.threwBadAlloc, run.failed);
        const std::vector<CallRecord>& made = tree.Log().Calls();
        ASSERT_LE(made.size(), reference.Calls().size());
        EXPECT_EQ(made, std::vector<CallRecord>(reference.Calls().begin(), reference.Calls().begin() + made.size()));
        if (run.failed) {
            EXPECT_TRUE(CatalogMatchesOneOf(*catalog, OutcomesAroundCall(reference, made.size())));
        } else {
            EXPECT_EQ(made.size(), reference.Calls().size());
            EXPECT_TRUE(CatalogMatches(*catalog, reference.Outcome()));
        }
        catalog.reset();
        EXPECT_EQ(LiveAllocations(), liveBefore);

        if (!run.failed) {
            EXPECT_EQ(run.allocations, failing) << "every allocation of the import was made to fail once";
            break;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Trees, ImportAllocationFailure,
                         testing::Values(
                             // Repeats of 2 and 4, 1 linked under its own sub-region, 3 bounding itself, a negative id.
                             ImportCase{"RepeatsAndLinksUp", "1(2(4 1 5) 3(3) -7 2(6) 4)"},
                             // More distinct sub-regions than a node checks for repeats in a short list, then repeats.
                             ImportCase{"ManySubRegions", "1(2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 2 19 1)"}),
                         [](const testing::TestParamInfo<ImportCase>& info) { return std::string(info.param.name); });

TEST(AddRegionAllocationFailure, EachFailureLeavesTheCatalogAsItWas) {
    RecordingTree tree("1(2)");
    auto catalog = std::make_unique<CKORVANRegionCatalog>();
    catalog->AddMeshRegion(&tree.Root());
    const std::string before = Describe(*catalog);
    IIterator<IRegion>* regions = catalog->GetRegions();

    const struct {
        std::size_t failing;
        const char* allocation;
        bool regionDeleted;  // by the catalog, through its virtual destructor
    } rows[] = {
        {0, "the map entry", false},
        {1, "the reference count", true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.allocation);
        const std::size_t liveBefore = LiveAllocations();
        int destroyed = 0;
        auto* region = new CallerRegion(3, 2, &destroyed);
        regions->Reset();
        ASSERT_TRUE(regions->Next(2));

        const AllocationRun run = RunWithFailingAllocation(row.failing, [&] { catalog->AddRegion(region); });
        ASSERT_TRUE(run.failed);
        EXPECT_TRUE(run.threwBadAlloc);
        EXPECT_EQ(destroyed, row.regionDeleted ? 1 : 0);
        // No entry stays under the key: the walk from the last region ends, the lookup finds nothing.
        EXPECT_EQ(regions->Current()->Id(), 2);
        EXPECT_FALSE(regions->Next(1));
        EXPECT_EQ(catalog->GetRegion(3), nullptr);
        EXPECT_EQ(Describe(*catalog), before);

        if (!row.regionDeleted) delete region;
        EXPECT_EQ(LiveAllocations(), liveBefore);
    }

    // The rows above are all of its allocations: with none failing, the catalog adopts the region.
    int destroyed = 0;
    auto* region = new CallerRegion(3, 2, &destroyed);
    EXPECT_EQ(RunWithFailingAllocation(kNoFailingAllocation, [&] { catalog->AddRegion(region); }).allocations, 2u);
    EXPECT_EQ(catalog->GetRegion(3), region);
    catalog.reset();
    EXPECT_EQ(destroyed, 1);
}

// Removal never fails: a removed region that others still bound is tracked for teardown, and
// without memory for that it is still removed, and still freed with the catalog when off a cycle.
TEST(RemoveRegionAllocationFailure, RemovalNeverThrowsAndLeaksNothing) {
    for (std::size_t failing = 0;; ++failing) {
        SCOPED_TRACE(failing);
        const std::size_t liveBefore = LiveAllocations();
        AllocationRun run{};
        {
            RecordingTree tree("1(2(3) 4)");
            auto catalog = std::make_unique<CKORVANRegionCatalog>();
            catalog->AddMeshRegion(&tree.Root());
            run = RunWithFailingAllocation(failing, [&] {
                for (std::int32_t id : {2, 4, 1}) catalog->RemoveRegion(id);
            });
            EXPECT_FALSE(run.threwBadAlloc);
            for (std::int64_t id : {1, 2, 4}) EXPECT_EQ(catalog->GetRegion(id), nullptr) << id;
            EXPECT_EQ(catalog->GetRegions()->Count(), 1u);
        }
        EXPECT_EQ(LiveAllocations(), liveBefore);
        if (!run.failed) break;
    }
}

TEST(CatalogAllocationFailure, FailingCreationMakesNoCatalog) {
    // The model throws; the exported makers answer the failure instead, with null where they write.
    using MakeCatalog = RegionStatus (*)(RegionCatalogHandle & out);
    const struct {
        const char* maker;
        MakeCatalog make;
        bool inLibraryModule;
        bool throwsBadAlloc;
    } rows[] = {
        {"new CKORVANRegionCatalog",
         [](RegionCatalogHandle& out) -> RegionStatus {
             out = ToHandle(new CKORVANRegionCatalog);
             return kRegionSuccess;
         },
         false, true},
        {"CKRC_CreateRegionCatalog", [](RegionCatalogHandle& out) { return CKRC_CreateRegionCatalog(&out); }, true,
         false},
        {"GET_IRegionCatalog",
         [](RegionCatalogHandle& out) -> RegionStatus {
             out = ToHandle(static_cast<CKORVANRegionCatalog*>(AsRegionCatalog(GET_IRegionCatalog())));
             return out ? kRegionSuccess : kRegionFailure;
         },
         true, false},
    };
    const auto unwritten = Marker<RegionCatalogHandle>();
    for (const auto& row : rows) {
#if defined(_WIN32)
        // The library's DLL allocates from a runtime of its own, out of this program's reach.
        if (row.inLibraryModule) continue;
#endif
        for (std::size_t failing = 0;; ++failing) {
            SCOPED_TRACE(testing::Message() << row.maker << ", allocation " << failing << " fails");
            const std::size_t liveBefore = LiveAllocations();
            RegionCatalogHandle made = unwritten;
            RegionStatus status = kRegionSuccess;
            const AllocationRun run = RunWithFailingAllocation(failing, [&] { status = row.make(made); });
            if (!run.failed) {
                EXPECT_EQ(status, kRegionSuccess);
                ASSERT_NE(made, unwritten);
                ASSERT_NE(made, nullptr);
                CKRC_FreeRegionCatalog(made);
                EXPECT_EQ(LiveAllocations(), liveBefore);
                EXPECT_GT(failing, 0u);
                break;
            }
            EXPECT_EQ(run.threwBadAlloc, row.throwsBadAlloc);
            if (row.throwsBadAlloc) {
                EXPECT_EQ(made, unwritten);
            } else {
                EXPECT_EQ(status, kRegionFailure);
                EXPECT_EQ(made, nullptr);
            }
            EXPECT_EQ(LiveAllocations(), liveBefore);
        }
    }
}

TEST(NameAllocationFailure, FailingHandOutOfANameLeavesNothing) {
    RCTEST_SKIP_WHERE_LIBRARIES_ALLOCATE_APART();
    RecordingTree tree("-2147483648");
    auto catalog = std::make_unique<CKORVANRegionCatalog>();
    catalog->AddMeshRegion(&tree.Root());
    const RegionInfoHandle info = IRegion_GetRegionInfo(ToHandle(catalog->GetRegion(INT32_MIN)));
    ASSERT_NE(info, nullptr);

    using NameFunction = wchar_t* (*)(RegionInfoHandle);
    const struct {
        const char* function;
        NameFunction handOut;
    } rows[] = {{"IRegionInfo_GetName", IRegionInfo_GetName},
                {"IRegionInfo_GetDisplayName", IRegionInfo_GetDisplayName}};
    for (const auto& row : rows) {
        for (std::size_t failing = 0;; ++failing) {
            SCOPED_TRACE(testing::Message() << row.function << ", allocation " << failing << " fails");
            const std::size_t liveBefore = LiveAllocations();
            wchar_t* name = nullptr;
            const AllocationRun run = RunWithFailingAllocation(failing, [&] { name = row.handOut(info); });
            if (!run.failed) {
                ASSERT_NE(name, nullptr);
                EXPECT_EQ(std::wstring(name, SysStringLen(name)), L"-2147483648");
                SysFreeString(name);
                EXPECT_EQ(LiveAllocations(), liveBefore);
                EXPECT_GT(failing, 0u) << "the platform string is allocated";
                break;
            }
            EXPECT_TRUE(run.threwBadAlloc);
            EXPECT_EQ(name, nullptr);
            EXPECT_EQ(LiveAllocations(), liveBefore);
        }
    }
}

}  // namespace
}  // namespace rctest
