// How long regions live: deep chains import and free without recursing on the machine stack, and
// freeing a catalog frees its regions also on cycles and after removal.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <boost/weak_ptr.hpp>
#include <gtest/gtest.h>

#include "Region.h"
#include "RegionCatalog.h"
#include "fixtures/LibraryNames.h"
#include "fixtures/RecordingMeshRegion.h"

namespace rctest {
namespace {

using WeakRegion = boost::weak_ptr<IRegion>;

CKORVANRegion& LibraryRegion(IRegion& region) { return *QueryInterface<CKORVANRegion>(&region); }

const std::vector<RegionPtr>& BoundsOf(IRegion& region) { return LibraryRegion(region).Info().BoundingRegions(); }

// Far deeper than a recursive walk or nested releases survive on an 8 MiB stack.
constexpr std::int32_t kChainLength = 1000000;

// Node k of the chain lists node k + 1 as its one sub-region. Built node by node: the tree text's
// parser recurses.
std::unique_ptr<RecordingTree> Chain(bool idsAscending) {
    auto tree = std::make_unique<RecordingTree>();
    RecordingMeshRegion* previous = nullptr;
    for (std::int32_t k = 0; k < kChainLength; ++k) {
        RecordingMeshRegion& node = tree->Add(idsAscending ? k + 1 : kChainLength - k);
        if (previous != nullptr) previous->AddSubRegion(&node);
        previous = &node;
    }
    return tree;
}

// The region at the far end of a chain, found along the links.
WeakRegion ChainEnd(const WeakRegion& head) {
    RegionPtr region = head.lock();
    while (!BoundsOf(*region).empty()) region = BoundsOf(*region).front();
    return region;
}

class DeepChain : public testing::TestWithParam<bool> {
protected:
    DeepChain() : tree(Chain(GetParam())), catalog(std::make_unique<CKORVANRegionCatalog>()) {
        head = catalog->AddMeshRegion(&tree->Root());
        tail = ChainEnd(head);
    }

    std::int32_t IdAt(std::int32_t k) const { return GetParam() ? k + 1 : kChainLength - k; }

    std::unique_ptr<RecordingTree> tree;
    std::unique_ptr<CKORVANRegionCatalog> catalog;
    WeakRegion head;
    WeakRegion tail;
};

TEST_P(DeepChain, ImportsAndFreesWithTheCatalog) {
    EXPECT_EQ(catalog->GetRegions()->Count(), static_cast<std::size_t>(kChainLength));
    ASSERT_FALSE(tail.expired());
    EXPECT_EQ(tail.lock()->Id(), IdAt(kChainLength - 1));
    catalog.reset();
    EXPECT_TRUE(head.expired());
    EXPECT_TRUE(tail.expired());
}

// Once removed from the map, each region is held only by the one before it: releasing the head
// runs down the whole chain.
TEST_P(DeepChain, ChainHeldLinkByLinkFreesWhenItsHeadIsRemoved) {
    for (std::int32_t k = 1; k < kChainLength; ++k) catalog->RemoveRegion(IdAt(k));
    EXPECT_EQ(catalog->GetRegions()->Count(), 1u);
    EXPECT_FALSE(tail.expired());
    catalog->RemoveRegion(IdAt(0));
    EXPECT_TRUE(head.expired());
    EXPECT_TRUE(tail.expired());
}

TEST_P(DeepChain, ChainHeldLinkByLinkFreesWithTheCatalog) {
    for (std::int32_t k = 1; k < kChainLength; ++k) catalog->RemoveRegion(IdAt(k));
    catalog.reset();
    EXPECT_TRUE(head.expired());
    EXPECT_TRUE(tail.expired());
}

INSTANTIATE_TEST_SUITE_P(Ids, DeepChain, testing::Bool(), [](const testing::TestParamInfo<bool>& info) {
    return info.param ? "Ascending" : "Descending";
});

// Weak pointers to the root and to every region that a region of the map links to: with a whole
// import behind it, that is every region made.
std::map<std::int64_t, WeakRegion> Watch(CKORVANRegionCatalog& catalog, const WeakRegion& root) {
    std::map<std::int64_t, WeakRegion> watched{{root.lock()->Id(), root}};
    auto* regions = catalog.GetRegions();
    regions->Reset();
    while (regions->Next(1)) {
        for (const RegionPtr& bound : BoundsOf(*regions->Current())) watched.emplace(bound->Id(), bound);
    }
    return watched;
}

std::vector<std::int64_t> LiveIds(const std::map<std::int64_t, WeakRegion>& watched) {
    std::vector<std::int64_t> ids;
    for (const auto& [id, region] : watched) {
        if (!region.expired()) ids.push_back(id);
    }
    return ids;
}

// A caller's region that notes its id in a shared log when it is destroyed.
class LoggedRegion final : public IRegion {
public:
    LoggedRegion(std::int64_t id, std::vector<std::int64_t>& log) : id(id), log(log) {}
    ~LoggedRegion() override { log.push_back(id); }
    bool Supports(const Kvr::SupportedInterface::InterfaceID&) const override { return false; }
    Kvr::SupportedInterface::InterfacePointer GetInterface(const Kvr::SupportedInterface::InterfaceID& asked) override {
        throw Kvr::SupportedInterface::UnknownInterface(asked);
    }
    std::int64_t Id() const override { return id; }
    std::uint64_t Dimension() const override { return 0; }

private:
    std::int64_t id;
    std::vector<std::int64_t>& log;
};

// A region released inside another release still lets its bounding regions go first to last.
TEST(RegionRelease, NestedReleaseFreesBoundingRegionsInTheirOrder) {
    std::vector<std::int64_t> destroyed;
    RecordingTree tree("1(2(10 11 12))");
    auto catalog = std::make_unique<CKORVANRegionCatalog>();
    for (std::int64_t id : {10, 11, 12}) catalog->AddRegion(new LoggedRegion(id, destroyed));
    catalog->AddMeshRegion(&tree.Root());
    for (std::int32_t id : {10, 11, 12, 2}) catalog->RemoveRegion(id);
    EXPECT_EQ(destroyed, std::vector<std::int64_t>{});

    catalog->RemoveRegion(1);
    EXPECT_EQ(destroyed, (std::vector<std::int64_t>{10, 11, 12}));
}

struct FreeingCase {
    const char* name;
    const char* tree;
    std::vector<std::int32_t> removed;  // in this order, before the catalog goes
    std::vector<std::int64_t> live;     // the regions alive then, by id
};
void PrintTo(const FreeingCase& freeing, std::ostream* out) { *out << freeing.tree; }

class FreeingTheCatalog : public testing::TestWithParam<FreeingCase> {};

TEST_P(FreeingTheCatalog, FreesEveryRegion) {
    RecordingTree tree(GetParam().tree);
    auto catalog = std::make_unique<CKORVANRegionCatalog>();
    const WeakRegion root = catalog->AddMeshRegion(&tree.Root());
    const std::map<std::int64_t, WeakRegion> watched = Watch(*catalog, root);
    for (std::int32_t id : GetParam().removed) catalog->RemoveRegion(id);
    EXPECT_EQ(LiveIds(watched), GetParam().live);

    catalog.reset();
    EXPECT_EQ(LiveIds(watched), std::vector<std::int64_t>{});
}

INSTANTIATE_TEST_SUITE_P(
    Regions, FreeingTheCatalog,
    testing::Values(FreeingCase{"RegionBoundingItself", "1(1)", {}, {1}},
                    FreeingCase{"LinkBackToAncestor", "1(2(3(1 4)))", {}, {1, 2, 3, 4}},
                    FreeingCase{"RemovedRegionOnCycleThroughTheMap", "1(2(1))", {2}, {1, 2}},
                    FreeingCase{"CycleOfRemovedRegionsOnly", "1(2(3(2)))", {2, 3, 1}, {2, 3}},
                    FreeingCase{"CycleOfRemovedRegionsReachedFromTheMap", "4(2(3(2)))", {2, 3}, {2, 3, 4}},
                    FreeingCase{"RemovedRegionsBoundingOthers", "1(2(4) 3(2))", {2, 4}, {1, 2, 3, 4}}),
    [](const testing::TestParamInfo<FreeingCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace rctest
