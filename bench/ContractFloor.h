// The contract floor: the floor's structures (Floor.h) answered through calls into a shared library
// of their own, built with the catalog library's flags, one call for each call that the library's
// walk makes through its exported functions. A call crosses the library boundary as an exported call
// does (through the procedure linkage table, never inlined), checks what the contract has it check
// and reads the floor's data; so the library's walk over this walk is what the library adds beyond
// the calls that its contract obliges every caller to make.
//
// The library's walk, and this one call for call: the catalog's iterator (CKRC_GetRegions) reset
// once (IRegionIterator_Reset); for each region IRegionIterator_Next and _Current, IRegion_Id,
// IRegion_Dimension, IRegion_GetBounds, IRegionIterator_Reset on its bounds, then for each bounding
// region IRegionIterator_Next, _Current and IRegion_Id, and one IRegionIterator_Next that answers
// false. One iterator call serves both walks, as IRegionIterator_* serves both of the library's
// iterators.
#pragma once

#include <cstdint>

#include "Floor.h"

#define RCBENCH_CONTRACT_FLOOR_EXPORT __attribute__((visibility("default")))

extern "C" {

// As CKRC_GetRegions: writes the catalog's one position over its map. 0 on success, 1 on failure.
RCBENCH_CONTRACT_FLOOR_EXPORT std::int32_t FloorCatalog_GetRegions(rcbench::FloorCatalog* catalog,
                                                                   rcbench::FloorPosition** out);
// As IRegion_Id and IRegion_Dimension: null answers 0.
RCBENCH_CONTRACT_FLOOR_EXPORT std::int64_t FloorRegion_Id(const rcbench::FloorRegion* region);
RCBENCH_CONTRACT_FLOOR_EXPORT std::uint64_t FloorRegion_Dimension(const rcbench::FloorRegion* region);
// As IRegion_GetBounds: the region's own position over its bounding regions; null throws.
RCBENCH_CONTRACT_FLOOR_EXPORT rcbench::FloorPosition* FloorRegion_GetBounds(rcbench::FloorRegion* region);
// As IRegionIterator_Next, _Reset and _Current, over either walk. Current throws when the position
// stands on no region.
RCBENCH_CONTRACT_FLOOR_EXPORT bool FloorPosition_Next(rcbench::FloorPosition* position);
RCBENCH_CONTRACT_FLOOR_EXPORT void FloorPosition_Reset(rcbench::FloorPosition* position);
RCBENCH_CONTRACT_FLOOR_EXPORT rcbench::FloorRegion* FloorPosition_Current(rcbench::FloorPosition* position);
}
