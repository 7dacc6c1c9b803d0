// How far ahead each loop of the arrays library fetches what it will read, in elements of the loop:
// far enough that a miss is over when the loop gets there, near enough that the lines fetched are
// not evicted before. Each value is the one kept from the run of 3 January 2027 of
// bench/arrays_roads_bench 40 11 (the arrays call alone on block:40, and for the road by positions
// on block:40 with a region in the middle removed: each road the median of 11 reads, in ns a
// region), the library built with each value in turn, three runs a value on one core of a shared
// machine; beside each, the medians of those runs on the road the distance serves. Where they are flat, within the noise of
// a few ns, the value kept is the one first chosen.
#pragma once

#include <cstddef>

namespace Kvr {
namespace RegionArrays {

struct PrefetchDistances {
    // The dense road: the map's nodes in the queue of the level-by-level walk (MapNodeWalk.h).
    std::size_t mapNodes;
    // The dense road: a region's first line and the line of its list of bounding regions.
    std::size_t denseRegions;
    // The dense road's pass over the lists: a list's lines, then the regions on a list.
    std::size_t denseLists;
    std::size_t denseBounds;
    // The read of each region on the other roads: its lines, its list of bounding regions, and the
    // table slots of that list's elements.
    std::size_t regionLines;
    std::size_t ownLists;
    std::size_t listSlots;
    // Every pass over the links: the rows of `ids` and of the offsets that a link points at, and on
    // the road through the interfaces the table slots of its bounding region.
    std::size_t links;
};

constexpr PrefetchDistances kAhead = {
    32,  // dense: 8: 84.3, 16: 84.2, 32: 83.8, 64: 84.3, flat
    16,  // dense: 4: 82.7, 8: 82.3, 16: 83.2, 32: 80.9, flat
    16,  // dense: 8: 88.5, 16: 86.6, 32: 86.7
    8,   // dense: 4: 85.7, 8: 84.9, 16: 89.8
    12,  // by positions: 4: 315.4, 8: 294.8, 12: 277.4, 16: 287.9; interfaces: 362.6, 340.8, 339.3, 344.0
    6,   // by positions: 3: 308.2, 6: 284.3, 12: 304.1
    3,   // by positions: 1: 295.2, 3: 271.4, 6: 290.0
    16,  // dense, by positions, interfaces: 8: 82.0, 278.5, 335.8; 16: 84.3, 274.2, 332.2; 32: 81.4, 281.2, 330.1
};

}  // namespace RegionArrays
}  // namespace Kvr
