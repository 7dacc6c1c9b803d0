// How long regions live: deep chains import and free without recursing on the machine stack,
// freeing a catalog frees its regions also on cycles and after removal, and a region that the caller
// still holds survives the catalog intact with all it reaches.
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <unordered_set>
#include <vector>

#include <boost/weak_ptr.hpp>
#include <gtest/gtest.h>

#include "Region.h"
#include "RegionCatalog.h"
#include "fixtures/RecordingMeshRegion.h"

namespace rctest {
namespace {

using Kvr::DataInterfaces::CKORVANRegion;
using Kvr::DataInterfaces::CKORVANRegionCatalog;
using Kvr::DataInterfaces::RegionPtr;
using Kvr::SupportedInterface::InterfaceIdOf;
using WeakRegion = boost::weak_ptr<IRegion>;

CKORVANRegion& LibraryRegion(IRegion& region) {
    return *static_cast<CKORVANRegion*>(region.GetInterface(InterfaceIdOf<CKORVANRegion>()).object);
}

const std::vector<RegionPtr>& BoundsOf(IRegion& region) { return LibraryRegion(region).Info().BoundingRegions(); }

// Far deeper than a recursive walk or nested releases survive on an 8 MiB stack.
constexpr std::int32_t kChainLength = 1000000;

// Node k of the chain lists node k + 1 as its one sub-region. Built node by node: the tree text's
// parser recurses.
std::unique_ptr<MeshRegionTree> Chain(bool idsAscending) {
    auto tree = std::make_unique<MeshRegionTree>();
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

    std::unique_ptr<MeshRegionTree> tree;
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

INSTANTIATE_TEST_SUITE_P(Ids, DeepChain, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Ascending" : "Descending"; });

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
    MeshRegionTree tree("1(2(10 11 12))");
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
    MeshRegionTree tree(GetParam().tree);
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

// Id, name and bounding ids of `from` and of every region it reaches, in the order first reached.
std::string Reachable(IRegion& from) {
    std::ostringstream out;
    std::vector<IRegion*> queue{&from};
    std::unordered_set<IRegion*> seen{&from};
    for (std::size_t next = 0; next < queue.size(); ++next) {
        CKORVANRegion& region = LibraryRegion(*queue[next]);
        out << region.Id() << " \"" << region.Info().GetName() << "\" [";
        const char* separator = "";
        for (const RegionPtr& bound : region.Info().BoundingRegions()) {
            out << separator << bound->Id();
            separator = " ";
            if (seen.insert(bound.get()).second) queue.push_back(bound.get());
        }
        out << "]; ";
    }
    return out.str();
}

struct HeldCase {
    const char* name;
    const char* tree;
    std::int32_t removed;  // removed from the map before the catalog goes; 0 for none
    std::int64_t held;
    std::int64_t heldParent;  // the region whose link hands out `held`; 0 for the root itself
    const char* reachable;
};
void PrintTo(const HeldCase& held, std::ostream* out) { *out << held.tree; }

class HeldOutsideTheCatalog : public testing::TestWithParam<HeldCase> {};

TEST_P(HeldOutsideTheCatalog, SurvivesTheCatalogIntactAndGoesWithItsHolder) {
    const HeldCase& held = GetParam();
    MeshRegionTree tree(held.tree);
    auto catalog = std::make_unique<CKORVANRegionCatalog>();
    RegionPtr region = catalog->AddMeshRegion(&tree.Root());
    const std::map<std::int64_t, WeakRegion> watched = Watch(*catalog, region);
    if (held.heldParent != 0) {
        for (const RegionPtr& bound : BoundsOf(*catalog->GetRegion(held.heldParent))) {
            if (bound->Id() == held.held) region = bound;
        }
    }
    ASSERT_EQ(region->Id(), held.held);
    if (held.removed != 0) catalog->RemoveRegion(held.removed);
    const std::string before = Reachable(*region);
    EXPECT_EQ(before, held.reachable);

    catalog.reset();
    EXPECT_EQ(Reachable(*region), before);
    region.reset();
    EXPECT_EQ(LiveIds(watched), std::vector<std::int64_t>{});
}

INSTANTIATE_TEST_SUITE_P(
    Regions, HeldOutsideTheCatalog,
    testing::Values(HeldCase{"RootFromTheImport", "1(2 3(2))", 0, 1, 0, "1 \"1\" [2 3]; 2 \"2\" []; 3 \"3\" [2]; "},
                    HeldCase{"InnerRegion", "1(2(3 4(3)) 5)", 0, 2, 1, "2 \"2\" [3 4]; 3 \"3\" []; 4 \"4\" [3]; "},
                    HeldCase{"RemovedRegion", "1(2(3) 4)", 2, 2, 1, "2 \"2\" [3]; 3 \"3\" []; "}),
    [](const testing::TestParamInfo<HeldCase>& info) { return std::string(info.param.name); });

// Kept regions keep their links even on a cycle, which then outlives the catalog until the holder
// breaks it.
TEST(HeldOutsideTheCatalogOnACycle, KeepsTheCycleIntact) {
    MeshRegionTree tree("1(2(3(1)) 4)");
    auto catalog = std::make_unique<CKORVANRegionCatalog>();
    const WeakRegion root = catalog->AddMeshRegion(&tree.Root());
    const std::map<std::int64_t, WeakRegion> watched = Watch(*catalog, root);
    RegionPtr held = BoundsOf(*catalog->GetRegion(1)).front();

    catalog.reset();
    EXPECT_EQ(Reachable(*held), "2 \"2\" [3]; 3 \"3\" [1]; 1 \"1\" [2 4]; 4 \"4\" []; ");
    LibraryRegion(*held).Info().ReplaceBoundingRegions({});
    held.reset();
    EXPECT_EQ(LiveIds(watched), std::vector<std::int64_t>{});
}

}  // namespace
}  // namespace rctest
