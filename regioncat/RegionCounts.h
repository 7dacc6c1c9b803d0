// The number of regions of each dimension: 0 to 3 always, any other dimension where it occurs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "CatalogRegions.h"

inline std::map<uint64_t, std::size_t> CountByDimension(const std::vector<CatalogRegion>& regions) {
    std::map<uint64_t, std::size_t> counts{{0, 0}, {1, 0}, {2, 0}, {3, 0}};
    for (const CatalogRegion& region : regions) ++counts[region.dimension];
    return counts;
}
