// The catalog's regions as regioncat prints them, read back through the exported functions only;
// the entity behind each region comes from the data of the tree node it was imported from.
#pragma once

#include "GmshModel.h"

#include <regioncatalog/regioncatalog.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

struct CatalogRegion {
    int64_t id;
    uint64_t dimension;
    std::string name;             // the catalog's name, UTF-8
    std::vector<int64_t> bounds;  // the ids of its bounding regions, in the catalog's order
    const ModelEntity* entity;    // never null
};

// Every region, in catalog order.
std::vector<CatalogRegion> ReadCatalogRegions(RegionCatalogHandle catalog);

// One region, the regions that bound it (in its own order), and the regions that it bounds (in
// catalog order).
struct RegionNeighbourhood {
    CatalogRegion region;
    std::vector<CatalogRegion> bounding;
    std::vector<CatalogRegion> bounded;
};

// No region of that id in the catalog; what() names the id.
class RegionNotFound : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Looks the region up in the catalog and finds the regions it bounds by walking the catalog.
RegionNeighbourhood ReadRegionNeighbourhood(RegionCatalogHandle catalog, int64_t id);
