// The exported forwarders to regions, infos and iterators, on the library's own objects and on a
// caller's: the interface queries behind them, names handed out as BSTRs, and walks.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#if defined(_WIN32)
#  include <windows.h>
#  include <oleauto.h>
#endif

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <regioncatalog/RegionCatalogInterfaces.h>
#include <regioncatalog/regioncatalog.h>

#include "Region.h"
#include "fixtures/ForeignCatalog.h"
#include "fixtures/ImportedCatalog.h"
#include "fixtures/LibraryNames.h"
#include "fixtures/RecordingMeshRegion.h"
#include "fixtures/RegionWalks.h"
#include "fixtures/UnexpectedErrorHandlers.h"

namespace rctest {
namespace {

// Owns a BSTR that the library handed out, and frees it.
class OwnedBstr {
public:
    // Takes over the string, so the caller must not free it or hand it to a second owner.
    explicit OwnedBstr(wchar_t* bstr) : bstr(bstr) {}
    // A BSTR has to go back through SysFreeString, which knows of the length prefix in front of
    // the text and does nothing for null.
    ~OwnedBstr() { SysFreeString(bstr); }
    // A copy would free the same string twice.
    OwnedBstr(const OwnedBstr&) = delete;
    OwnedBstr& operator=(const OwnedBstr&) = delete;

    // For comparing addresses only; the pointer stays owned here and ends with this object.
    const wchar_t* Get() const { return bstr; }
    // The text as the length prefix says, which must also end at the terminating NUL.
    std::wstring Text() const {
        // The left side counts up to the first NUL, the right side reads the length prefix. For
        // "1" both give 1; a NUL inside the text or a wrong prefix would make them differ.
        EXPECT_EQ(std::wstring(bstr).size(), SysStringLen(bstr));
        return std::wstring(bstr, SysStringLen(bstr));
    }

private:
    wchar_t* bstr;
};

// A catalog of this library holding the tree 1(2 3 4), region 1 of dimension 3.
class LibraryCatalog : public ImportedCatalog {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(Import(tree.Root(), 1));
        // Import leaves the region it was asked for in the fixture's region member. The tests need
        // it as a C handle.
        rootRegion = ToHandle(region);
    }

    // Hands out the catalog's own iterator, so the caller does not free it, and a step or reset by
    // one user is seen by the others.
    RegionIteratorHandle CatalogRegions() {
        RegionIteratorHandle regions = nullptr;
        EXPECT_EQ(CKRC_GetRegions(catalog, &regions), 0);
        return regions;
    }

    RecordingTree tree{"1:3(2 3 4)"};
    RegionHandle rootRegion = nullptr;
};

using RegionExports = LibraryCatalog;

TEST_F(RegionExports, NullRegionHasNeitherInfoNorResultCatalog) {
    EXPECT_EQ(IRegion_GetRegionInfo(nullptr), nullptr);
    EXPECT_EQ(IRegion_GetResultCatalog(nullptr), nullptr);
}

TEST_F(RegionExports, LibraryRegionAnswersThroughTheForwarders) {
    EXPECT_EQ(IRegion_Id(rootRegion), 1);
    EXPECT_EQ(IRegion_Dimension(rootRegion), 3u);
    // The library's regions do not provide IResultCatalog, and the forwarder turns that refusal
    // into null instead of an exception.
    EXPECT_EQ(IRegion_GetResultCatalog(rootRegion), nullptr);

    const RegionInfoHandle info = IRegion_GetRegionInfo(rootRegion);
    ASSERT_NE(info, nullptr);
    // The same handle again: the info is not made anew for each call, so there is nothing for the
    // caller to free.
    EXPECT_EQ(IRegion_GetRegionInfo(rootRegion), info);
    IRegion* region = AsRegion(rootRegion);
    EXPECT_EQ(ToHandle(QueryInterface<IRegionInfo>(region)), info);
    // The temporary owner lives until the end of the whole statement, so the text has been copied
    // and compared before the string is freed.
    EXPECT_EQ(OwnedBstr(IRegionInfo_GetName(info)).Text(), L"1");
}

TEST_F(RegionExports, BoundsOfARegionAreItsInfosIteratorUnmoved) {
    const RegionIteratorHandle bounds = IRegionInfo_GetBoundingRegions(IRegion_GetRegionInfo(rootRegion));
    // Steps onto region 2 first so that a disturbance would show. If either later call reset the
    // iterator, Current would throw; if it took a step, Current would answer 3.
    ASSERT_TRUE(IRegionIterator_Next(bounds));
    EXPECT_EQ(IRegion_GetBounds(rootRegion), bounds);
    EXPECT_EQ(IRegionInfo_GetBoundingRegions(IRegion_GetRegionInfo(rootRegion)), bounds);
    EXPECT_EQ(IRegion_Id(IRegionIterator_Current(bounds)), 2);
}

TEST(RegionExportsOnCallerRegion, RegionWithoutInfoHasNoneAndNoBounds) {
    struct Case {
        const char* name;
        PlainRegion::Throws throws;
        // Errors add up over the three forwarders called below, so a throwing Supports is expected
        // to give 1, 2 and then 3, and a refusing one stays at 0.
        int unexpectedErrorsPerCall;
    };
    const Case cases[] = {{"Supports refuses", PlainRegion::kNever, 0},
                          {"Supports throws", PlainRegion::kFromSupports, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlainRegion region(9, c.throws);
        // Made anew for each case, so the counts start from zero.
        const UnexpectedErrorCounter errors;

        EXPECT_EQ(IRegion_GetRegionInfo(ToHandle(&region)), nullptr);
        EXPECT_EQ(errors.Count(), c.unexpectedErrorsPerCall);
        EXPECT_EQ(IRegion_GetResultCatalog(ToHandle(&region)), nullptr);
        EXPECT_EQ(errors.Count(), 2 * c.unexpectedErrorsPerCall);
        try {
            IRegion_GetBounds(ToHandle(&region));
            ADD_FAILURE() << "GetBounds answered an iterator";
        } catch (const UnknownInterface& error) {
            // The key shows which question failed: bounds are reached through the region's info,
            // so it is IRegionInfo that is reported as unknown.
            EXPECT_EQ(error.InterfaceKey(), InterfaceIdOf<IRegionInfo>().Key());
        }
        EXPECT_EQ(errors.Count(), 3 * c.unexpectedErrorsPerCall);
        // One question for each forwarder. A refusal, or an error read as one, must end the query
        // there, so GetInterface is not reached.
        EXPECT_EQ(region.SupportsCalls(), 3);
        EXPECT_EQ(region.GetInterfaceCalls(), 0);
    }
}

// A faulty caller's region that claims an info and then hands out a null face for it.
class CallerRegionWithNullInfo final : public IRegion {
public:
    bool Supports(const InterfaceID& id) const override { return id == InterfaceIdOf<IRegionInfo>(); }
    // Names the right identity, so the null object is the only thing wrong with the answer.
    InterfacePointer GetInterface(const InterfaceID&) override { return {&InterfaceIdOf<IRegionInfo>(), nullptr}; }
    std::int64_t Id() const override { return 9; }
    std::uint64_t Dimension() const override { return 2; }
};

// Supports says yes and GetInterface does not throw, so only a check of the returned pointer can
// catch this. GetBounds then reports the same exception as for a region without an info.
TEST(RegionExportsOnCallerRegion, NullInfoFaceIsNoInfoAndGivesNoBounds) {
    CallerRegionWithNullInfo region;
    EXPECT_EQ(IRegion_GetRegionInfo(ToHandle(&region)), nullptr);
    EXPECT_THROW(IRegion_GetBounds(ToHandle(&region)), UnknownInterface);
}

// A caller's info whose two names differ.
class CallerInfo final : public IRegionInfo {
public:
    Kvr::DataInterfaces::IIterator<IRegion>* GetBoundingRegions() override { return nullptr; }  // never asked here
    std::string GetName() const override { return "name of the region"; }
    std::string GetDisplayName() const override { return "display name"; }
};

// The two names differ so that the result shows which method was called: the display name export
// also answers with GetName, and "display name" never comes out.
TEST(NameExports, BothNameFunctionsHandOutTheName) {
    CallerInfo info;
    EXPECT_EQ(OwnedBstr(IRegionInfo_GetName(ToHandle(&info))).Text(), L"name of the region");
    EXPECT_EQ(OwnedBstr(IRegionInfo_GetDisplayName(ToHandle(&info))).Text(), L"name of the region");
}

TEST(NameExports, EachCallHandsOutANewBstr) {
    // Made directly, outside a catalog and without a name, to show the default text. The variable
    // has to outlive the info handle taken from it.
    const auto region = boost::make_shared<CKORVANRegion>(2, -7);
    const RegionInfoHandle info = ToHandle(&region->Info());
    // Both strings are kept alive together. Were the first freed before the second call, the
    // allocator could give out the same address again and the comparison below would fail for no
    // reason.
    const OwnedBstr first(IRegionInfo_GetName(info));
    const OwnedBstr second(IRegionInfo_GetName(info));
    EXPECT_NE(first.Get(), second.Get());
    EXPECT_EQ(first.Text(), L"Not Set");
    EXPECT_EQ(second.Text(), L"Not Set");
}

using IteratorExports = LibraryCatalog;

// The catalog's iterator covers the root as well, the bounds only its three children. The second
// walk must give the same ids again, so the end of the first may not leave the iterator used up.
TEST_F(IteratorExports, WalkMeetsEveryElementOnceOnBothKinds) {
    struct Case {
        const char* name;
        RegionIteratorHandle regions;
        std::vector<std::int64_t> ids;
    };
    const Case cases[] = {
        {"catalog", CatalogRegions(), {1, 2, 3, 4}},
        {"bounds", IRegion_GetBounds(rootRegion), {2, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IRegionIterator_Count(c.regions), c.ids.size());
        EXPECT_EQ(WalkIds(c.regions), c.ids);
        EXPECT_EQ(IRegionIterator_Count(c.regions), c.ids.size());
        EXPECT_EQ(WalkIds(c.regions), c.ids);
    }
}

TEST_F(IteratorExports, CurrentRightAfterResetDiffersBetweenTheKinds) {
    const RegionIteratorHandle regions = CatalogRegions();
    // After a reset the catalog's iterator already answers its first region, while the bounds
    // iterator has no current region until the first step. Code that takes either kind must
    // therefore call Next before Current.
    IRegionIterator_Reset(regions);
    EXPECT_EQ(IRegion_Id(IRegionIterator_Current(regions)), 1);

    const RegionIteratorHandle bounds = IRegion_GetBounds(rootRegion);
    // The step puts the iterator on a region, so the exception below is due to the reset and not
    // to an iterator that was never moved.
    ASSERT_TRUE(IRegionIterator_Next(bounds));
    IRegionIterator_Reset(bounds);
    try {
        IRegionIterator_Current(bounds);
        ADD_FAILURE() << "Current() answered a region";
    } catch (const badRegionException& error) {
        EXPECT_STREQ(error.what(), "badregion");
    }
}

// A caller's iterator, which records the calls it gets and throws its own exception from Current()
// before the first step.
class RecordingIterator final : public IIterator<IRegion> {
public:
    // Only borrows the region, which has to outlive the iterator.
    explicit RecordingIterator(IRegion* region) : region(region) {}
    bool Next(std::size_t count) override {
        calls += "Next(" + std::to_string(count) + ") ";
        // Plays a sequence of one element: the first step after a reset gives true, the next makes
        // steps 2 and gives false.
        return ++steps == 1;
    }
    void Reset() override {
        calls += "Reset ";
        steps = 0;
    }
    std::size_t Count() const override { return 1; }
    IRegion* Current() override {
        calls += "Current ";
        // Not the library's own badRegionException, so the test can tell that the caller's
        // exception comes through the forwarder unchanged.
        if (steps == 0) throw std::runtime_error("caller's iterator before its first step");
        return region;
    }

    std::string calls;

private:
    IRegion* region;
    int steps = 0;
};

TEST_F(IteratorExports, ACallersIteratorGetsEachStepAsItsOwnCall) {
    RecordingIterator caller(AsRegion(rootRegion));
    // Cast to the interface first, so that the handle holds the address of the iterator base that
    // the library will call through.
    const auto handle = reinterpret_cast<RegionIteratorHandle>(static_cast<IIterator<IRegion>*>(&caller));
    EXPECT_THROW(IRegionIterator_Current(handle), std::runtime_error);
    IRegionIterator_Reset(handle);
    ASSERT_TRUE(IRegionIterator_Next(handle));
    EXPECT_EQ(IRegionIterator_Current(handle), rootRegion);
    EXPECT_FALSE(IRegionIterator_Next(handle));
    // The whole transcript in order, with one entry for each forwarder call. It shows that the
    // library adds no reset or step of its own and that each Next asks for exactly one element.
    EXPECT_EQ(caller.calls, "Current Reset Next(1) Current Next(1) ");
}

}  // namespace
}  // namespace rctest
