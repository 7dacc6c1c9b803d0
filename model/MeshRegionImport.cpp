// The import of a caller's mesh-region tree. It makes exactly the calls, in exactly the order, of a
// depth-first recursive walk, but keeps its pending nodes in a vector instead of on the machine
// stack, so that no tree is too deep to import.
#include <algorithm>
#include <iterator>
#include <memory>
#include <unordered_set>
#include <utility>

#include <boost/make_shared.hpp>

#include <regioncatalog/Bedrock.h>

#include "Region.h"
#include "RegionCatalog.h"

namespace Kvr {
namespace DataInterfaces {
namespace {

// A node whose region is registered and whose sub-regions are being imported: what one level of the
// recursive walk would keep in its stack frame. Its links so far lie on the import's stack of links
// from `firstLink` up, above those of its ancestors.
struct PendingNode {
    boost::shared_ptr<CKORVANRegion> region;
    IIterator<IMeshRegion>* subRegions;
    IMeshRegion* subRegion;  // the sub-region whose import runs now
    std::size_t firstLink;
    // The ids linked so far once there are too many to search in place.
    std::unique_ptr<std::unordered_set<std::int32_t>> manyLinkedIds;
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
            // A vector of its own, just large enough: the stack of links keeps its room for the next.
            std::vector<RegionPtr> bounds(
                std::make_move_iterator(links.begin() + static_cast<std::ptrdiff_t>(top.firstLink)),
                std::make_move_iterator(links.end()));
            top.region->Info().ReplaceBoundingRegions(std::move(bounds));
            links.resize(top.firstLink);
            linkedIds.resize(top.firstLink);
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
        // GetMesh() once for each pointer, not once for both: the import's calls on a caller's tree,
        // in their order, are its contract (the call-order tests hold it to them).
        region->SetMesh(node->GetMesh());
        region->SetMeshAuxiliary(dynamic_cast<IMeshAuxiliary*>(node->GetMesh()));
        char text[12];  // the longest id, "-2147483648", and its NUL
        Bedrock::CRuntime::Kvritoa(id, text, 10);
        region->Info().SetNames(text);
        const auto entry = regions.try_emplace(key, region);
        // Only a call on the caller's objects that itself registered this id gets here with it taken.
        if (!entry.second) return entry.first->second;

        pending.push_back(PendingNode{std::move(region), nullptr, nullptr, links.size(), nullptr});
        PendingNode& added = pending.back();
        added.subRegions = node->GetSubRegions();
        added.subRegions->Reset();
        return nullptr;
    }

    // Links a finished sub-region to its parent, once per id as the parent sees it.
    void Link(PendingNode& parent, RegionPtr subRegion) {
        const std::int32_t id = parent.subRegion->Id();
        if (AlreadyLinked(parent, id)) return;
        links.push_back(std::move(subRegion));
        linkedIds.push_back(id);
    }

    // Whether `parent` has linked this id before; a few ids are searched in place, more get a hash set
    // (which this call then also gives `id`).
    bool AlreadyLinked(PendingNode& parent, std::int32_t id) {
        if (parent.manyLinkedIds) return !parent.manyLinkedIds->insert(id).second;
        const auto first = linkedIds.begin() + static_cast<std::ptrdiff_t>(parent.firstLink);
        if (std::find(first, linkedIds.end(), id) != linkedIds.end()) return true;
        if (static_cast<std::size_t>(linkedIds.end() - first) == kSearchedInPlace) {
            parent.manyLinkedIds = std::make_unique<std::unordered_set<std::int32_t>>(first, linkedIds.end());
            parent.manyLinkedIds->insert(id);
        }
        return false;
    }

    static constexpr std::size_t kSearchedInPlace = 16;
    RegionMap& regions;
    std::vector<PendingNode> pending;
    // The links of every pending node, and the ids they were linked under, one node above another.
    std::vector<RegionPtr> links;
    std::vector<std::int32_t> linkedIds;
};

}  // namespace

RegionPtr CKORVANRegionCatalog::AddMeshRegion(IMeshRegion* root) { return MeshRegionImport(regions).Run(root); }

}  // namespace DataInterfaces
}  // namespace Kvr
