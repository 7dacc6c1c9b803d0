// The contract floor's calls, each what the library's export and the member it forwards to do, read
// from the floor's structures instead of through an object's virtual table.
#include "ContractFloor.h"

#include <stdexcept>

using rcbench::FloorMapPosition;
using rcbench::FloorPosition;
using rcbench::FloorRegion;

namespace {

// A position without a list of regions is the one over a catalog's map.
FloorMapPosition* AsMapPosition(FloorPosition* position) { return static_cast<FloorMapPosition*>(position); }

[[noreturn]] void ThrowNoRegion() { throw std::out_of_range("the position stands on no region"); }

}  // namespace

std::int32_t FloorCatalog_GetRegions(rcbench::FloorCatalog* catalog, FloorPosition** out) {
    if (out == nullptr) return 1;
    *out = catalog ? &catalog->RegionsPosition() : nullptr;
    return *out ? 0 : 1;
}

std::int64_t FloorRegion_Id(const FloorRegion* region) { return region ? region->id : 0; }

std::uint64_t FloorRegion_Dimension(const FloorRegion* region) { return region ? region->dimension : 0; }

FloorPosition* FloorRegion_GetBounds(FloorRegion* region) {
    if (region == nullptr) ThrowNoRegion();
    return &region->boundingPosition;
}

bool FloorPosition_Next(FloorPosition* position) {
    if (position == nullptr) return false;
    if (position->regions == nullptr) {
        FloorMapPosition& walk = *AsMapPosition(position);
        if (walk.entry == walk.map->end()) return false;
        if (walk.index < 0) {
            walk.index = 0;
        } else {
            ++walk.entry;
        }
        return walk.entry != walk.map->end();
    }
    // From before the first element (-1) the candidate wraps to 0.
    const std::uint64_t candidate = static_cast<std::uint64_t>(position->index) + 1;
    if (candidate >= position->regions->size()) return false;
    position->index = static_cast<std::int64_t>(candidate);
    return true;
}

void FloorPosition_Reset(FloorPosition* position) {
    if (position == nullptr) return;
    if (position->regions == nullptr) AsMapPosition(position)->entry = AsMapPosition(position)->map->begin();
    position->index = -1;
}

FloorRegion* FloorPosition_Current(FloorPosition* position) {
    if (position == nullptr) ThrowNoRegion();
    if (position->regions == nullptr) {
        const FloorMapPosition& walk = *AsMapPosition(position);
        if (walk.entry == walk.map->end()) ThrowNoRegion();
        return walk.entry->second.get();
    }
    if (position->index == -1) ThrowNoRegion();
    return (*position->regions)[static_cast<std::size_t>(position->index)].get();
}
