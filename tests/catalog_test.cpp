// The catalog class from the inside: its map iterator, the writeable face with regions of the
// caller's own, lookup by id, its interface identities and what it frees.
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <boost/weak_ptr.hpp>
#include <gtest/gtest.h>

#include <regioncatalog/RegionExceptions.h>
#include <regioncatalog/regioncatalog.h>

#include "Region.h"
#include "RegionCatalog.h"
#include "fixtures/LibraryNames.h"
#include "fixtures/RecordingMeshRegion.h"
#include "fixtures/RegionWalks.h"
#include "fixtures/UnexpectedErrorHandlers.h"

namespace rctest {
namespace {

// Adding this to an id changes the number but not its low 32 bits: kHighBit + 4 is 4294967300,
// whose low half is still 4.
constexpr std::int64_t kHighBit = std::int64_t{1} << 32;

// A refusal shows in two ways that must agree: Supports answers false, and GetInterface throws an
// exception carrying the key that was asked for.
void ExpectRefused(ISupportedInterface& object, const InterfaceID& id) {
    EXPECT_FALSE(object.Supports(id));
    try {
        object.GetInterface(id);
        ADD_FAILURE() << "GetInterface provided a refused identity";
    } catch (const UnknownInterface& error) {
        EXPECT_EQ(error.InterfaceKey(), id.Key());
    }
}

// The suites below are aliases of this class, so they share its setup while gtest reports them
// under their own names. Each test gets a new, empty catalog.
class CatalogTest : public ::testing::Test {
protected:
    // The returned pointer is borrowed and is valid only until the catalog deletes the region. If
    // AddRegion throws, the unique_ptr still owns the region and deletes it.
    IRegion* Add(std::int64_t id) {
        auto region = std::make_unique<CallerRegion>(id, 2, &destructions);
        catalog->AddRegion(region.get());
        return region.release();
    }
    void AddAll(const std::vector<std::int64_t>& ids) {
        for (std::int64_t id : ids) Add(id);
    }
    // Asks the catalog anew on every call, because some tests replace or free `catalog` and a
    // stored iterator would then dangle.
    IIterator<IRegion>& Regions() { return *catalog->GetRegions(); }

    int destructions = 0;  // outlives the catalog, which counts into it when it frees regions
    std::unique_ptr<CKORVANRegionCatalog> catalog = std::make_unique<CKORVANRegionCatalog>();
};

using CatalogMapIterator = CatalogTest;

TEST_F(CatalogMapIterator, NewCatalogStandsAtEnd) {
    EXPECT_EQ(Regions().Count(), 0u);
    EXPECT_FALSE(Regions().Next(1));
    // Next(0) moves nothing and only tells whether the iterator stands on a region, so it is false
    // here.
    EXPECT_FALSE(Regions().Next(0));
    ExpectStandsOnNoRegion(Regions());

    Regions().Reset();
    EXPECT_FALSE(Regions().Next(1));
    ExpectStandsOnNoRegion(Regions());
}

// The iterator was at end before the regions came. Adding changes the count but does not bring it
// back into the walk; only Reset does.
TEST_F(CatalogMapIterator, StaysAtEndAsRegionsAreAddedUntilReset) {
    AddAll({7, 3});
    EXPECT_EQ(Regions().Count(), 2u);
    EXPECT_FALSE(Regions().Next(0));
    EXPECT_FALSE(Regions().Next(1));
    ExpectStandsOnNoRegion(Regions());

    Regions().Reset();
    EXPECT_EQ(Regions().Current()->Id(), 3) << "ready: the first region before any Next";
    // Both ids are still to come although the iterator already stands on 3, because the first
    // Next(1) after Reset stays on the first region.
    EXPECT_EQ(RemainingIds(Regions()), (std::vector<std::int64_t>{3, 7}));
}

// After Reset the iterator is ready, and Next(n) lands on the nth region; once walking, Next(n)
// goes n regions further. With ids 1, 2 and 3, Next(2) gives 2 from ready but 3 when walking on 1.
// Running past the last region answers false and leaves it at end.
TEST_F(CatalogMapIterator, NextCountsFromWhereItStands) {
    // Zero can stand for the end because the regions of this test have the ids 1 to 3.
    constexpr std::int64_t kAtEnd = 0;
    struct Case {
        const char* name;
        std::size_t walkedTo;  // 0: Ready after Reset; k: after Reset and Next(k)
        std::size_t count;
        bool answer;
        std::int64_t standsOn;
    };
    // The row with the largest size_t makes sure that a huge count runs to the end and does not
    // wrap round to a valid position.
    const Case cases[] = {
        {"ready, Next(0)", 0, 0, true, 1},
        {"ready, Next(1) stays on the first", 0, 1, true, 1},
        {"ready, Next(2)", 0, 2, true, 2},
        {"ready, Next(3)", 0, 3, true, 3},
        {"ready, Next(4)", 0, 4, false, kAtEnd},
        {"ready, Next(max)", 0, std::numeric_limits<std::size_t>::max(), false, kAtEnd},
        {"walking on 1, Next(0)", 1, 0, true, 1},
        {"walking on 1, Next(1)", 1, 1, true, 2},
        {"walking on 1, Next(2)", 1, 2, true, 3},
        {"walking on 1, Next(3)", 1, 3, false, kAtEnd},
        {"walking on 3, Next(1)", 3, 1, false, kAtEnd},
    };
    AddAll({1, 2, 3});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Regions().Reset();
        if (c.walkedTo > 0) {
            ASSERT_TRUE(Regions().Next(c.walkedTo));
        }
        EXPECT_EQ(Regions().Next(c.count), c.answer);
        if (c.standsOn != kAtEnd) {
            EXPECT_EQ(Regions().Current()->Id(), c.standsOn);
            if (c.walkedTo == 0 && c.count == 0) {
                // Next(0) moved nothing, so the walk's first Next(1) still stands on the first.
                EXPECT_TRUE(Regions().Next(1));
                EXPECT_EQ(Regions().Current()->Id(), 1);
            }
            continue;
        }
        // At end is final until the next Reset.
        ExpectStandsOnNoRegion(Regions());
        EXPECT_FALSE(Regions().Next(0));
        EXPECT_FALSE(Regions().Next(1));
        ExpectStandsOnNoRegion(Regions());
        // The count is that of the regions held, whatever the position of the iterator.
        EXPECT_EQ(Regions().Count(), 3u);
    }
    Regions().Reset();
    EXPECT_EQ(Regions().Current()->Id(), 1);
}

// Keys sort as if unsigned, so negative ids come after all others and rise among themselves: -2
// before -1.
TEST_F(CatalogMapIterator, WalksNonNegativeIdsFirstThenNegativeIds) {
    AddAll({5, -1, 0, 3, -2});
    EXPECT_EQ(Regions().Count(), 5u);
    EXPECT_EQ(WalkIds(Regions()), (std::vector<std::int64_t>{0, 3, 5, -2, -1}));
    EXPECT_EQ(WalkIds(Regions()), (std::vector<std::int64_t>{0, 3, 5, -2, -1})) << "Reset starts a walk afresh";
}

TEST_F(CatalogMapIterator, AddingDuringAWalkKeepsThePositionAndShowsLaterKeys) {
    AddAll({1, 5});
    Regions().Reset();
    // The second step puts the iterator on 5. Of the keys then added, 3 falls behind it and 9
    // ahead, so the rest of the walk meets only 9 although the count is now 4.
    ASSERT_TRUE(Regions().Next(2));
    AddAll({3, 9});
    EXPECT_EQ(Regions().Current()->Id(), 5);
    EXPECT_EQ(Regions().Count(), 4u);
    EXPECT_EQ(RemainingIds(Regions()), (std::vector<std::int64_t>{9}));
}

TEST_F(CatalogMapIterator, GetRegionsHandsOutOneSharedIterator) {
    AddAll({1, 2, 3});
    IIterator<IRegion>* first = catalog->GetRegions();
    IIterator<IRegion>* second = catalog->GetRegions();
    ASSERT_EQ(first, second);
    first->Reset();
    // Moving through one pointer is seen through the other, since both are the same object. Two
    // walks of one catalog therefore cannot be interleaved.
    ASSERT_TRUE(second->Next(2));
    EXPECT_EQ(first->Current()->Id(), 2);
    catalog->GetRegions();
    EXPECT_EQ(first->Current()->Id(), 2) << "GetRegions neither resets nor moves";
}

using CatalogAddRegion = CatalogTest;

TEST_F(CatalogAddRegion, TakenKeyThrowsAndTheCallerKeepsTheRegion) {
    struct Case {
        const char* name;
        std::int64_t held;
        std::int64_t added;
    };
    // Each pair of ids differs or not as 64-bit numbers but agrees in the low 32 bits, from which
    // the key is made. For -1 and 0xFFFFFFFF those bits are all ones, so the two collide.
    const Case cases[] = {
        {"same id", 4, 4},
        {"same low 32 bits", 4, kHighBit + 4},
        {"-1 and its 32-bit pattern", -1, 0xFFFFFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int localDestructions = 0;
        {
            // The inner scope frees this catalog before the last check of the counter, which can
            // then tell the refused region from the held one.
            CKORVANRegionCatalog local;
            auto* held = new CallerRegion(c.held, 2, &localDestructions);
            local.AddRegion(held);
            // The unique_ptr keeps the region through the refused call, so only this test deletes
            // it.
            auto added = std::make_unique<CallerRegion>(c.added, 2, &localDestructions);
            try {
                local.AddRegion(added.get());
                ADD_FAILURE() << "AddRegion took a taken key";
            } catch (const std::exception& error) {
                EXPECT_STREQ(error.what(), "Unknown exception");
            }
            EXPECT_EQ(local.GetRegion(c.held), held);
            EXPECT_EQ(local.GetRegions()->Count(), 1u);
            EXPECT_EQ(localDestructions, 0);
            added.reset();
            EXPECT_EQ(localDestructions, 1) << "the refused region was still whole";
        }
        // The second deletion is that of the held region, made by the catalog as the scope ended.
        EXPECT_EQ(localDestructions, 2);
    }
}

// Adding cuts the id to its low 32 bits but lookup does not cut its argument. The region with id
// 4294967303 is therefore stored under 7, and its own full id does not find it.
TEST_F(CatalogAddRegion, KeyComesFromTheLow32BitsOfTheId) {
    IRegion* region = Add(kHighBit + 7);
    EXPECT_EQ(catalog->GetRegion(7), region);
    EXPECT_EQ(catalog->GetRegion(kHighBit + 7), nullptr);

    catalog->RemoveRegion(7);
    EXPECT_EQ(catalog->GetRegion(7), nullptr);
    EXPECT_EQ(Regions().Count(), 0u);
    EXPECT_EQ(destructions, 1);
}

TEST_F(CatalogAddRegion, LookupMatchesAll64BitsOfTheKey) {
    IRegion* minusOne = Add(-1);
    IRegion* five = Add(5);
    EXPECT_EQ(catalog->GetRegion(-1), minusOne);
    // The key of -1 is the full 64-bit -1, so its zero-extended 32-bit pattern, 4294967295,
    // matches nothing.
    EXPECT_EQ(catalog->GetRegion(0xFFFFFFFF), nullptr);
    EXPECT_EQ(catalog->GetRegion(5), five);
    EXPECT_EQ(catalog->GetRegion(kHighBit + 5), nullptr);
    EXPECT_EQ(catalog->GetRegion(6), nullptr);

    catalog->RemoveRegion(-1);
    EXPECT_EQ(catalog->GetRegion(-1), nullptr);
    EXPECT_EQ(destructions, 1);
}

// Region 2 is deleted at its removal and the other three with the catalog, which gives 4; a second
// deletion of region 2 would show as 5.
TEST_F(CatalogAddRegion, FreeingTheCatalogDeletesEveryAdoptedRegionOnce) {
    AddAll({1, 2, 3, -4});
    catalog->RemoveRegion(2);
    EXPECT_EQ(destructions, 1);
    catalog.reset();
    EXPECT_EQ(destructions, 4);
}

using CatalogRemoveRegion = CatalogTest;

TEST_F(CatalogRemoveRegion, AbsentIdChangesNothing) {
    AddAll({1, 2});
    Regions().Reset();
    ASSERT_TRUE(Regions().Next(2));
    // Neither call finds a key, so count, regions and the position of the iterator on region 2
    // must all survive.
    catalog->RemoveRegion(3);
    catalog->RemoveRegion(-1);
    EXPECT_EQ(Regions().Count(), 2u);
    EXPECT_EQ(destructions, 0);
    EXPECT_EQ(Regions().Current()->Id(), 2);
    EXPECT_EQ(WalkIds(Regions()), (std::vector<std::int64_t>{1, 2}));
}

TEST_F(CatalogRemoveRegion, RemovesAndDeletesOnlyOnce) {
    Add(4);
    catalog->RemoveRegion(4);
    EXPECT_EQ(catalog->GetRegion(4), nullptr);
    EXPECT_EQ(destructions, 1);
    // The key is already gone, so this does nothing, and the catalog has nothing left to delete
    // when it is freed.
    catalog->RemoveRegion(4);
    catalog.reset();
    EXPECT_EQ(destructions, 1);
}

// Removing the entry under the iterator puts it on the following one as if freshly reset, so the
// next Next(1) stays there and no region is skipped: walking on 2 and removing 2, it stands on 3
// and still meets 3. Removing another entry leaves the iterator walking: on 2 with 1 removed, it
// also meets 3, but by moving on.
TEST_F(CatalogRemoveRegion, IteratorOnTheRemovedEntryMovesToTheNextOneReady) {
    constexpr std::int64_t kAtEnd = 0;
    struct Case {
        const char* name;
        std::size_t walkedTo;  // 0: Ready after Reset; k: after Reset and Next(k)
        std::int32_t removed;
        std::int64_t standsOn;
        std::vector<std::int64_t> rest;  // what Next(1) meets from there
    };
    const Case cases[] = {
        {"ready on 1, remove 1", 0, 1, 2, {2, 3}}, {"walking on 1, remove 1", 1, 1, 2, {2, 3}},
        {"walking on 2, remove 2", 2, 2, 3, {3}},  {"walking on 3, remove 3", 3, 3, kAtEnd, {}},
        {"walking on 2, remove 1", 2, 1, 2, {3}},  {"walking on 2, remove 3", 2, 3, 2, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a new catalog, because the removal before it took a region away.
        catalog = std::make_unique<CKORVANRegionCatalog>();
        AddAll({1, 2, 3});
        Regions().Reset();
        if (c.walkedTo > 0) {
            ASSERT_TRUE(Regions().Next(c.walkedTo));
        }
        catalog->RemoveRegion(c.removed);
        if (c.standsOn == kAtEnd) {
            ExpectStandsOnNoRegion(Regions());
        } else {
            EXPECT_EQ(Regions().Current()->Id(), c.standsOn);
        }
        EXPECT_EQ(RemainingIds(Regions()), c.rest);
        EXPECT_EQ(Regions().Count(), 2u);
    }
}

TEST_F(CatalogRemoveRegion, ABoundingRegionLivesOnOutsideTheCatalog) {
    RecordingTree tree("1(2)");
    // Weak pointers watch the two regions without keeping them alive, so expired() shows when the
    // last real owner lets go.
    const boost::weak_ptr<IRegion> root = catalog->AddMeshRegion(&tree.Root());
    // The bounding list is reached through the concrete class. The reference cast throws if the
    // region is of another type, which fails the test.
    CKORVANRegionInfo& rootInfo = dynamic_cast<CKORVANRegion&>(*catalog->GetRegion(1)).Info();
    IIterator<IRegion>& bounds = *rootInfo.GetBoundingRegions();
    const boost::weak_ptr<IRegion> bound = rootInfo.BoundingRegions().at(0);

    // The catalog gives up its share of region 2, but region 1 still owns it as a bound. It is
    // gone from lookup and walk, yet alive through the bounds of region 1.
    catalog->RemoveRegion(2);
    EXPECT_EQ(catalog->GetRegion(2), nullptr);
    EXPECT_EQ(WalkIds(Regions()), (std::vector<std::int64_t>{1}));
    ASSERT_FALSE(bound.expired());
    EXPECT_EQ(WalkIds(bounds), (std::vector<std::int64_t>{2}));
    bounds.Reset();
    ASSERT_TRUE(bounds.Next(1));
    EXPECT_EQ(bounds.Current(), bound.lock().get());

    // Freeing the catalog releases region 1, and with it the last share of region 2, so both
    // expire.
    catalog.reset();
    EXPECT_TRUE(root.expired());
    EXPECT_TRUE(bound.expired());
}

using CatalogInterfaces = CatalogTest;

TEST_F(CatalogInterfaces, ProvidesItsFourIdentities) {
    // Each cast to a base comes before the one to void*, because the two bases sit at different
    // addresses within the object. GetInterface has to return the address that belongs to the
    // identity asked for, and the table could not tell them apart if the two were equal.
    void* const own = static_cast<IRegionCatalog*>(catalog.get());
    void* const auxiliary = static_cast<IRegionCatalogAuxiliary*>(catalog.get());
    ASSERT_NE(own, auxiliary);
    struct Case {
        const char* name;
        const InterfaceID& id;
        void* object;
    };
    const Case cases[] = {
        {"CKORVANRegionCatalog", InterfaceIdOf<CKORVANRegionCatalog>(), own},
        {"IRegionCatalog", InterfaceIdOf<IRegionCatalog>(), own},
        {"IRegionCatalogAuxiliary", InterfaceIdOf<IRegionCatalogAuxiliary>(), auxiliary},
        {"IRegionCatalogWriteable", InterfaceIdOf<IRegionCatalogWriteable>(), own},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(catalog->Supports(c.id));
        const InterfacePointer provided = catalog->GetInterface(c.id);
        // Compares addresses, not keys: the answer must name the very identity object that this
        // program's accessor returns.
        EXPECT_EQ(provided.id, &c.id);
        EXPECT_EQ(provided.object, c.object);
    }
}

TEST_F(CatalogInterfaces, AuxiliaryFaceLooksRegionsUp) {
    IRegion* region = Add(-3);
    // The query starts from the other base, so the pointer has to be adjusted to the auxiliary
    // part for the calls to work.
    auto* lookup = QueryInterface<IRegionCatalogAuxiliary>(static_cast<IRegionCatalog*>(catalog.get()));
    ASSERT_NE(lookup, nullptr);
    EXPECT_EQ(lookup->GetRegion(-3), region);
    EXPECT_EQ(lookup->GetRegion(3), nullptr);
}

TEST_F(CatalogInterfaces, RefusesEveryOtherIdentity) {
    // Created before the queries, so that it counts what they report.
    const UnexpectedErrorCounter unexpectedErrors;
    ExpectRefused(*catalog, InterfaceIdOf<IRegion>());
    // Even the base interface through which the queries are made is not an identity that the
    // catalog provides.
    ExpectRefused(*catalog, InterfaceIdOf<ISupportedInterface>());
    ExpectRefused(*catalog, InterfaceIdOf<IRegionInfo>());
    EXPECT_FALSE(SupportsInterface<IRegion>(catalog.get()));
    EXPECT_EQ(unexpectedErrors.Count(), 0) << "a refusal is no error";
}

// An identity object of the library module: same key as this program's accessor, another object.
TEST_F(CatalogInterfaces, AnswersWithItsOwnAccessorWhateverObjectIsAsked) {
    RegionCatalogHandle library = nullptr;
    ASSERT_EQ(CKRC_CreateRegionCatalog(&library), 0);
    const InterfaceID& local = InterfaceIdOf<IRegionCatalogAuxiliary>();
    // Through the interface, so that the library's own code answers, not this program's copy.
    const InterfaceID* foreign = AsRegionCatalog(ToInterface(library))->GetInterface(local).id;
    // The two checks set up the case: two objects at different addresses that compare equal. The
    // catalog must recognise the foreign one by its key, yet answer with the local one.
    ASSERT_NE(foreign, &local);
    ASSERT_EQ(*foreign, local);

    EXPECT_TRUE(catalog->Supports(*foreign));
    const InterfacePointer provided = catalog->GetInterface(*foreign);
    EXPECT_EQ(provided.id, &local);
    EXPECT_EQ(provided.object, static_cast<IRegionCatalogAuxiliary*>(catalog.get()));
    CKRC_FreeRegionCatalog(library);
}

}  // namespace
}  // namespace rctest
