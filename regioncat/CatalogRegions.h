// The catalog's regions as regioncat prints them, read back through the exported functions and the
// arrays library; the entity behind each region comes from the data of the tree node it was
// imported from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include <regioncatalog/regioncatalog.h>

#include "GmshModel.h"

struct CatalogRegion {
    int64_t id;
    uint64_t dimension;
    std::string name;               // the catalog's name, UTF-8
    std::vector<int64_t> bounding;  // the ids of the regions that bound it, in the catalog's order
    std::vector<int64_t> bounded;   // the ids of the regions that it bounds, in catalog order
    const ModelEntity* entity;      // never null
};

// Every region of a catalog, in catalog order, with the upward relation (bounded) computed from the
// catalog's bounding lists. Finding a region is a binary search in that order.
class CatalogRegions {
public:
    explicit CatalogRegions(RegionCatalogHandle catalog);

    const std::vector<CatalogRegion>& All() const { return regions; }
    // The region of `id`, or null when the catalog has none.
    const CatalogRegion* Find(int64_t id) const;

private:
    std::vector<CatalogRegion> regions;
};

// One region, the regions that bound it (in its own order), and the regions that it bounds (in
// catalog order).
struct RegionNeighbourhood {
    const CatalogRegion* region;
    std::vector<const CatalogRegion*> bounding;
    std::vector<const CatalogRegion*> bounded;
};

// No region of that id in the catalog; what() names the id.
class RegionNotFound : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The region of `id` and its direct neighbours. Throws RegionNotFound.
RegionNeighbourhood NeighbourhoodOf(const CatalogRegions& regions, int64_t id);

// The region of `id`, the regions reached from it in at most `depth` steps down the bounding links,
// and those reached in at most `depth` steps up the bounded links, in catalog order. Throws
// RegionNotFound.
std::vector<const CatalogRegion*> RegionsAround(const CatalogRegions& regions, int64_t id, unsigned depth);
