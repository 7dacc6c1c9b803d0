// The arrays library's C++ face: a read into arrays that free themselves, through a library catalog
// and through a catalog of another module, and each kind of failure as RegionArraysError, which is
// caught with the tree builder's as their one base.
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include <regioncatalog/RegionArraysReader.h>

#include "fixtures/CatalogArraysFixtures.h"
#include "fixtures/FailingAllocator.h"
#include "fixtures/ForeignCatalog.h"
#include "fixtures/TreeArrays.h"

namespace rctest {
namespace {

using Kvr::RegionArrays::CatalogArraysPtr;
using Kvr::RegionArrays::ReadCatalog;
using Kvr::RegionArrays::RegionArraysError;

// The pointer that ReadCatalog returns owns the arrays, so counting live allocations around its
// lifetime shows whether they are freed.
TEST(RegionArraysReader, ReadsALibraryCatalogAndAForeignOneIntoOwnedArrays) {
    RegionTree tree;
    Catalog catalog;
    for (std::int32_t id : {4, 2}) {
        RegionTreeNodeHandle node = nullptr;
        MeshRegionHandle root = nullptr;
        RCTB_AddNode(tree.Handle(), id, 1, &node);
        RCTB_GetMeshRegion(tree.Handle(), node, &root);
        CKRC_AddMeshRegion(catalog.Handle(), root);
    }
    // The result is a temporary, destroyed at the end of this statement, so its arrays are gone
    // before the count is taken.
    ReadCatalog(catalog.Handle());  // makes the interface identities, which are kept
    const std::size_t liveBefore = LiveAllocations();
    {
        // The block ends this pointer's life before the allocations are counted again.
        const CatalogArraysPtr arrays = ReadCatalog(catalog.Handle());
        ASSERT_NE(arrays, nullptr);
        EXPECT_TRUE(ContentOf(*arrays) == ReadRegionByRegion(catalog.Handle()));
    }
    EXPECT_EQ(LiveAllocations(), liveBefore) << "the arrays were not freed with their pointer";

    // The ids run downwards on purpose: 9 must stay ahead of 3, since the arrays keep the order of
    // the catalog's walk and do not sort.
    PlainRegion first(9), second(3);
    ForeignCatalog foreign({&first, &second});
    const CatalogArraysPtr arrays = ReadCatalog(foreign.Interface());
    // An assertion rather than an expectation, because the lines after it index two entries.
    ASSERT_EQ(arrays->count, 2u);
    EXPECT_EQ(arrays->ids[0], 9);
    EXPECT_EQ(arrays->ids[1], 3);
}

TEST(RegionArraysReader, EachFailureThrowsTheLibrarysMessageAndKind) {
    PlainRegion throwing(4, PlainRegion::kFromId);
    ForeignCatalog foreign({&throwing});
    const struct {
        const char* what;
        // Holding the read as a function delays it until the loop calls it inside the try block;
        // called while the table is built, it would throw past the handler.
        std::function<CatalogArraysPtr()> read;
        const char* message;
        RegionFailureKind kind;
    } rows[] = {
        {"null catalog handle", [] { return ReadCatalog(RegionCatalogHandle{}); }, "catalog is null",
         kRegionBadArgument},
        {"null catalog interface", [] { return ReadCatalog(RegionCatalogInterface{}); }, "catalog is null",
         kRegionBadArgument},
        {"a region that throws", [&] { return ReadCatalog(foreign.Interface()); },
         "an object of the catalog threw: id unreadable", kRegionCallerException},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        try {
            row.read();
            // Reached only when the read returns normally; it records the failure and the loop
            // goes on to the next row.
            ADD_FAILURE() << "no RegionArraysError";
        } catch (const RegionArraysError& error) {
            EXPECT_STREQ(error.what(), row.message);
            EXPECT_EQ(error.Kind(), row.kind);
        }
    }
}

// Either C++ face's failure is caught once, as the one error both derive from.
TEST(RegionArraysReader, BothFacesFailuresAreCaughtAsOneError) {
    RegionTree tree;
    // This first add fixes id 2 at dimension 2, so the second row's add with dimension 1
    // contradicts it and throws.
    tree.AddNode(2, 2);
    const struct {
        const char* what;
        std::function<void()> fail;
        const char* message;
    } rows[] = {
        {"the arrays library's face", [] { ReadCatalog(RegionCatalogHandle{}); }, "catalog is null"},
        {"the tree builder's face", [&] { tree.AddNode(2, 1); }, "id 2 was added with dimension 2; now 1"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        try {
            row.fail();
            ADD_FAILURE() << "no RegionFailureError";
        } catch (const Kvr::RegionFailureError& error) {
            EXPECT_STREQ(error.what(), row.message);
            EXPECT_EQ(error.Kind(), kRegionBadArgument);
        }
    }
}

TEST(RegionArraysReader, OutOfMemoryIsARegionArraysErrorOfThatKind) {
    RCTEST_SKIP_WHERE_LIBRARIES_ALLOCATE_APART();
    Catalog catalog;
    // Starts as no failure, so a read that throws nothing cannot pass the kind check at the end.
    RegionFailureKind kind = kRegionNoFailure;
    // Index 0 refuses the first allocation made inside the lambda. The handler sits inside too, so
    // a RegionArraysError ends there and does not leave the run.
    const AllocationRun run = RunWithFailingAllocation(0, [&] {
        try {
            ReadCatalog(catalog.Handle());
        } catch (const RegionArraysError& error) {
            kind = error.Kind();
        }
    });
    EXPECT_TRUE(run.failed);
    // The refused allocation must surface as the library's own error, not as a raw std::bad_alloc.
    EXPECT_FALSE(run.threwBadAlloc);
    EXPECT_EQ(kind, kRegionOutOfMemory);
    EXPECT_STREQ(RCCA_LastError(), "out of memory making the arrays");
}

}  // namespace
}  // namespace rctest
