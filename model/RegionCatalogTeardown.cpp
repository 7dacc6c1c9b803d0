// The catalog's teardown. Links between regions may form cycles, which reference counts alone never
// free; no caller can hold a library region except through the catalog, so the teardown unlinks
// every region the catalog made or removed, and the map's release then frees them all.
#include <algorithm>
#include <new>

#include "Region.h"
#include "RegionCatalog.h"

namespace Kvr {
namespace DataInterfaces {
namespace {

// Drops the bounding regions of the library's own region behind `held`; a region of the caller's
// links nothing the catalog can see. A region freed here frees its own links in a loop
// (ReleaseRegions).
void Unlink(const RegionPtr& held) noexcept {
    if (CKORVANRegion* own = AsLibraryObject<CKORVANRegion>(held.get())) own->Info().ReplaceBoundingRegions({});
}

}  // namespace

CKORVANRegionCatalog::~CKORVANRegionCatalog() {
    // The map holds its regions, so unlinking them frees only removed regions that they bound.
    for (const auto& entry : regions) Unlink(entry.second);
    for (const auto& removed : removedRegions) {
        if (const RegionPtr region = removed.lock()) Unlink(region);
    }
    // The map then frees every region, none with a link left to follow.
}

void CKORVANRegionCatalog::TrackRemovedRegion(const RegionPtr& removed) noexcept {
    try {
        if (removedRegions.size() >= removedRegionsPruneAt) {
            removedRegions.erase(
                std::remove_if(removedRegions.begin(), removedRegions.end(),
                               [](const boost::weak_ptr<IRegion>& region) { return region.expired(); }),
                removedRegions.end());
            removedRegionsPruneAt = std::max<std::size_t>(64, 2 * removedRegions.size());
        }
        removedRegions.emplace_back(removed);
    } catch (const std::bad_alloc&) {
        // Removal never fails (see TrackRemovedRegion's declaration).
    }
}

}  // namespace DataInterfaces
}  // namespace Kvr
