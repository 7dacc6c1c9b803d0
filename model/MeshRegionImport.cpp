// The import of a caller's mesh-region tree. It makes exactly the calls, in exactly the order, of a
// depth-first recursive walk, but keeps its pending nodes in a vector instead of on the machine
// stack, so that no tree is too deep to import.
#include <memory>
#include <unordered_set>
#include <utility>

#include <boost/make_shared.hpp>

#include "Bedrock.h"
#include "Region.h"
#include "RegionCatalog.h"

namespace Kvr {
namespace DataInterfaces {
namespace {

// The ids of the sub-regions a node has linked so far. Most nodes have few, so a short list is
// searched in place; a long one gets a hash set.
class LinkedIds {
public:
    bool Contains(std::int32_t id) const {
        if (large) return large->count(id) != 0;
        for (std::int32_t linked : small) {
            if (linked == id) return true;
        }
        return false;
    }

    void Add(std::int32_t id) {
        if (large) {
            large->insert(id);
            return;
        }
        if (small.size() < kSmallLimit) {
            small.push_back(id);
            return;
        }
        auto set = std::make_unique<std::unordered_set<std::int32_t>>(small.begin(), small.end());
        set->insert(id);
        large = std::move(set);
        small.clear();
        small.shrink_to_fit();
    }

private:
    static constexpr std::size_t kSmallLimit = 16;
    std::vector<std::int32_t> small;
    std::unique_ptr<std::unordered_set<std::int32_t>> large;
};

// A node whose region is registered and whose sub-regions are being imported: what one level of the
// recursive walk would keep in its stack frame.
struct PendingNode {
    boost::shared_ptr<CKORVANRegion> region;
    IIterator<IMeshRegion>* subRegions;
    IMeshRegion* subRegion;  // the sub-region whose import runs now
    std::vector<RegionPtr> linked;
    LinkedIds linkedIds;
};

class MeshRegionImport {
public:
    explicit MeshRegionImport(RegionMap& regions) : regions(regions) {}

    RegionPtr Run(IMeshRegion* root) {
        if (RegionPtr registered = Enter(root)) return registered;
        for (;;) {
            PendingNode& top = pending.back();
            if (top.subRegions->Next(1)) {
                top.subRegion = top.subRegions->Current();
                // Enter either answers a registered region and leaves `pending` as it was, or pushes
                // the sub-region (which may move `top`) and answers null.
                if (RegionPtr registered = Enter(top.subRegion)) Link(top, std::move(registered));
                continue;
            }
            top.region->Info().ReplaceBoundingRegions(std::move(top.linked));
            RegionPtr done = std::move(top.region);
            pending.pop_back();
            if (pending.empty()) return done;
            Link(pending.back(), std::move(done));
        }
    }

private:
    // Begins the import of `node`. Answers the region already registered under its id; or registers
    // a new region, pushes the node to have its sub-regions imported, and answers null.
    RegionPtr Enter(IMeshRegion* node) {
        const std::int32_t id = node->Id();
        const std::uint16_t dimension = node->Dimension();
        const RegionKey key = RegionKeyOf(id);
        const auto registered = regions.find(key);
        if (registered != regions.end()) return registered->second;

        auto region = boost::make_shared<CKORVANRegion>(std::uint64_t{dimension}, std::int64_t{id});
        region->SetMesh(node->GetMesh());
        region->SetMeshAuxiliary(dynamic_cast<IMeshAuxiliary*>(node->GetMesh()));
        char text[12];  // the longest id, "-2147483648", and its NUL
        Bedrock::CRuntime::Kvritoa(id, text, 10);
        region->Info().SetNames(text);
        const auto entry = regions.try_emplace(key, region);
        // Only a call on the caller's objects that itself registered this id gets here with it taken.
        if (!entry.second) return entry.first->second;

        pending.push_back(PendingNode{std::move(region), nullptr, nullptr, {}, {}});
        PendingNode& added = pending.back();
        added.subRegions = node->GetSubRegions();
        added.subRegions->Reset();
        return nullptr;
    }

    // Links a finished sub-region to its parent, once per id as the parent sees it.
    static void Link(PendingNode& parent, RegionPtr subRegion) {
        const std::int32_t id = parent.subRegion->Id();
        if (parent.linkedIds.Contains(id)) return;
        parent.linked.push_back(std::move(subRegion));
        parent.linkedIds.Add(id);
    }

    RegionMap& regions;
    std::vector<PendingNode> pending;
};

}  // namespace

RegionPtr CKORVANRegionCatalog::AddMeshRegion(IMeshRegion* root) { return MeshRegionImport(regions).Run(root); }

}  // namespace DataInterfaces
}  // namespace Kvr
