// How far ahead each loop of the arrays library fetches what it will read, in elements of the loop:
// far enough that a miss is over when the loop gets there, near enough that the lines fetched are
// not evicted before. Each distance is the one that measured best, on the benchmark's model named
// beside it (bench/run --no-build MODEL, the "arrays" column, medians of the repetitions).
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
    // Every pass over the links: the rows of `ids` and of the offsets that a link points at.
    std::size_t links;
};

constexpr PrefetchDistances kAhead = {
    32,  // block:40, chain-ascending:1000000 (PROVENANCE)
    16,  // block:40
    16,  // block:40
    8,   // block:40
    12,  // block:40 with a region in the middle removed
    6,   // "
    3,   // "
    16,  // block:40
};

}  // namespace RegionArrays
}  // namespace Kvr
