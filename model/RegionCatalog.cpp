// The catalog, its map iterator, and its teardown.
#include "RegionCatalog.h"

#include <algorithm>
#include <exception>
#include <new>
#include <typeinfo>
#include <unordered_map>

#include "Region.h"
#include "RegionExceptions.h"
#include "RegionRelease.h"

namespace Kvr {
namespace DataInterfaces {

using SupportedInterface::InterfaceID;
using SupportedInterface::InterfaceIdOf;
using SupportedInterface::InterfacePointer;
using SupportedInterface::UnknownInterface;

namespace {

// A taken key is reported as a plain std::exception with the message callers expect of one; this
// runtime's own default message differs.
class TakenKeyException final : public std::exception {
public:
    const char* what() const noexcept override { return "Unknown exception"; }
};

// The library's own region behind `held`, or null for a region of the caller's, whose links teardown
// cannot see. The class is final, so comparing types is exact and cheaper than a dynamic cast.
CKORVANRegion* LibraryRegion(const RegionPtr& held) {
    IRegion* region = held.get();
    return typeid(*region) == typeid(CKORVANRegion) ? static_cast<CKORVANRegion*>(region) : nullptr;
}

}  // namespace

bool CKORVANRegionIteratorMap::Next(std::size_t count) {
    const RegionMap::iterator end = regions->end();
    if (current == end) return false;
    for (; count > 0; --count) {
        if (started) {
            ++current;
        } else {
            started = true;
        }
        if (current == end) break;
    }
    return current != end;
}

void CKORVANRegionIteratorMap::Reset() {
    current = regions->begin();
    started = false;
}

IRegion* CKORVANRegionIteratorMap::Current() {
    if (current == regions->end()) throw badRegionException();
    return current->second.get();
}

void CKORVANRegionIteratorMap::StepOffErased(RegionMap::iterator erased) {
    if (current != erased) return;
    ++current;
    started = false;
}

CKORVANRegionCatalog::CKORVANRegionCatalog() : iterator(&regions), removedRegionsPruneAt(64) {}

CKORVANRegionCatalog::~CKORVANRegionCatalog() {
    DetachLinksNotHeldFromOutside();
    // The map then frees every region, each chain of links in a loop (ReleaseRegions).
}

bool CKORVANRegionCatalog::Supports(const InterfaceID& id) const {
    return id == InterfaceIdOf<CKORVANRegionCatalog>() || id == InterfaceIdOf<IRegionCatalog>() ||
           id == InterfaceIdOf<IRegionCatalogAuxiliary>() || id == InterfaceIdOf<Extended::IRegionCatalogWriteable>();
}

InterfacePointer CKORVANRegionCatalog::GetInterface(const InterfaceID& id) {
    if (id == InterfaceIdOf<CKORVANRegionCatalog>()) return {&InterfaceIdOf<CKORVANRegionCatalog>(), this};
    if (id == InterfaceIdOf<IRegionCatalog>()) {
        return {&InterfaceIdOf<IRegionCatalog>(), static_cast<IRegionCatalog*>(this)};
    }
    if (id == InterfaceIdOf<IRegionCatalogAuxiliary>()) {
        return {&InterfaceIdOf<IRegionCatalogAuxiliary>(), static_cast<IRegionCatalogAuxiliary*>(this)};
    }
    if (id == InterfaceIdOf<Extended::IRegionCatalogWriteable>()) {
        return {&InterfaceIdOf<Extended::IRegionCatalogWriteable>(), static_cast<Extended::IRegionCatalogWriteable*>(this)};
    }
    throw UnknownInterface(id);
}

void CKORVANRegionCatalog::AddRegion(IRegion* region) {
    // Only the low 32 bits of the id make the key.
    const RegionKey key = RegionKeyOf(static_cast<std::int32_t>(static_cast<std::uint32_t>(region->Id())));
    const auto [entry, made] = regions.try_emplace(key);
    if (!made) throw TakenKeyException();
    try {
        entry->second = RegionPtr(region);  // on failure the shared pointer deletes the region
    } catch (...) {
        // An entry that holds no region would hand out null to lookups and walks.
        regions.erase(entry);
        throw;
    }
}

void CKORVANRegionCatalog::RemoveRegion(std::int32_t id) {
    const auto entry = regions.find(RegionKeyOf(id));
    if (entry == regions.end()) return;
    iterator.StepOffErased(entry);
    RegionPtr removed = std::move(entry->second);
    regions.erase(entry);
    if (removed.use_count() > 1) {
        try {
            ForgetExpiredRemovedRegions();
            removedRegions.emplace_back(removed);
        } catch (const std::bad_alloc&) {
            // Removal never fails; without room to track it, a removed region left on a cycle of
            // links outlives the catalog.
            removedRegionUntracked = true;
        }
    }
    // `removed` goes here; a chain that only it held runs down in a loop (ReleaseRegions).
}

void CKORVANRegionCatalog::ForgetExpiredRemovedRegions() {
    if (removedRegions.size() < removedRegionsPruneAt) return;
    removedRegions.erase(std::remove_if(removedRegions.begin(), removedRegions.end(),
                                        [](const boost::weak_ptr<IRegion>& region) { return region.expired(); }),
                         removedRegions.end());
    removedRegionsPruneAt = std::max<std::size_t>(64, 2 * removedRegions.size());
}

IRegion* CKORVANRegionCatalog::GetRegion(std::int64_t id) const {
    const auto entry = regions.find(static_cast<RegionKey>(id));
    return entry == regions.end() ? nullptr : entry->second.get();
}

IRegion* FindRegion(IRegionCatalog* catalog, std::int64_t id) {
    // The class is final, so comparing types is exact and cheaper than a dynamic cast.
    if (typeid(*catalog) == typeid(CKORVANRegionCatalog)) return static_cast<CKORVANRegionCatalog*>(catalog)->GetRegion(id);
    if (SupportedInterface::SupportsInterface<IRegionCatalogAuxiliary>(catalog)) {
        const InterfacePointer lookup = catalog->GetInterface(InterfaceIdOf<IRegionCatalogAuxiliary>());
        return static_cast<IRegionCatalogAuxiliary*>(lookup.object)->GetRegion(id);
    }
    IIterator<IRegion>* all = catalog->GetRegions();
    all->Reset();
    while (all->Next(1)) {
        IRegion* region = all->Current();
        if (region->Id() == id) return region;
    }
    return nullptr;
}

// True when the map's regions have exactly as many owners as the map and their links account for,
// and no removed region is alive. Every region has at least those owners, so equal sums mean that
// nothing outside the catalog holds any of them.
bool CKORVANRegionCatalog::NoRegionHeldFromOutside() const noexcept {
    if (removedRegionUntracked) return false;
    for (const auto& removed : removedRegions) {
        if (!removed.expired()) return false;
    }
    std::size_t owners = 0;
    std::size_t ownersFromCatalog = regions.size();
    for (const auto& entry : regions) {
        owners += static_cast<std::size_t>(entry.second.use_count());
        if (CKORVANRegion* region = LibraryRegion(entry.second)) ownersFromCatalog += region->Info().BoundingRegions().size();
    }
    return owners == ownersFromCatalog;
}

// Links between regions may form cycles, which reference counts alone never free. Before the map
// goes, find the regions that something outside the catalog's own regions still holds (more owners
// than the map and the links account for); they and every region they reach stay as they are. All
// other regions give up their links, so that releasing the map frees them, cycles included.
void CKORVANRegionCatalog::DetachLinksNotHeldFromOutside() noexcept {
    if (NoRegionHeldFromOutside()) {
        // The map holds every region, so dropping a link here frees nothing yet: the map then frees
        // each region with no links left to follow.
        for (const auto& entry : regions) {
            if (CKORVANRegion* region = LibraryRegion(entry.second)) region->Info().ReplaceBoundingRegions({});
        }
        return;
    }
    try {
        std::vector<RegionPtr> heldRemoved;
        heldRemoved.reserve(removedRegions.size());
        for (const auto& removed : removedRegions) {
            if (RegionPtr region = removed.lock()) heldRemoved.push_back(std::move(region));
        }

        struct Node {
            CKORVANRegion* region;
            long owners;             // all owners, read while nothing of this teardown holds a copy
            long ownersFromCatalog;  // the map, heldRemoved and the links of regions found here
            bool keep;
        };
        std::vector<Node> nodes;
        std::unordered_map<const IRegion*, std::size_t> nodeOf;
        std::vector<std::size_t> toScan;
        const auto count = [&](const RegionPtr& held) {
            CKORVANRegion* region = LibraryRegion(held);
            if (region == nullptr) return;
            const auto [found, isNew] = nodeOf.try_emplace(held.get(), nodes.size());
            if (isNew) {
                nodes.push_back(Node{region, held.use_count(), 0, false});
                toScan.push_back(found->second);
            }
            ++nodes[found->second].ownersFromCatalog;
        };
        nodeOf.reserve(regions.size() + heldRemoved.size());
        nodes.reserve(regions.size() + heldRemoved.size());
        for (const auto& entry : regions) count(entry.second);
        for (const auto& region : heldRemoved) count(region);
        while (!toScan.empty()) {
            const std::size_t next = toScan.back();
            toScan.pop_back();
            for (const RegionPtr& bound : nodes[next].region->Info().BoundingRegions()) count(bound);
        }

        for (std::size_t i = 0; i < nodes.size(); ++i) {
            if (nodes[i].owners > nodes[i].ownersFromCatalog && !nodes[i].keep) {
                nodes[i].keep = true;
                toScan.push_back(i);
            }
        }
        while (!toScan.empty()) {
            const std::size_t next = toScan.back();
            toScan.pop_back();
            for (const RegionPtr& bound : nodes[next].region->Info().BoundingRegions()) {
                const auto found = nodeOf.find(bound.get());
                if (found != nodeOf.end() && !nodes[found->second].keep) {
                    nodes[found->second].keep = true;
                    toScan.push_back(found->second);
                }
            }
        }

        std::vector<RegionPtr> detached;
        for (Node& node : nodes) {
            if (!node.keep) node.region->Info().MoveBoundingRegionsTo(detached);
        }
        nodeOf.clear();
        nodes.clear();
        ReleaseRegions(detached);
        ReleaseRegions(heldRemoved);
    } catch (const std::bad_alloc&) {
        // Without memory for the search, cycles are left as they are; everything else is still
        // freed by the map.
    }
}

}  // namespace DataInterfaces
}  // namespace Kvr
