// The arrays library's model: a catalog read into flat arrays, every shared iterator it moves put
// back where it stood, bounding regions resolved to positions by identity, and the transpose made
// by counting.
#pragma once

#include <cstdint>
#include <vector>

#include <regioncatalog/RegionInterfaces.h>
#include <regioncatalog/regionarrays.h>

namespace Kvr {
namespace CatalogArrays {

// The public view and the storage behind it, made and freed as one object: a handle is the address
// of its view, and a static_cast leads back.
struct OwnedArrays final : RegionCatalogArrays {
    std::vector<std::int64_t> ids;
    std::vector<std::uint64_t> dimensions;
    std::vector<std::int64_t> boundOffsets;
    std::vector<std::int64_t> boundIds;
    std::vector<std::int64_t> boundIndices;
    std::vector<std::int64_t> boundedOffsets;
    std::vector<std::int64_t> boundedIndices;
    std::vector<RegionHandle> regions;

    OwnedArrays();
    // Points the view at the storage; called once the storage is complete.
    void Publish();
};

// Reads `catalog` whole. Throws std::bad_alloc when memory runs out and passes on what the
// catalog's objects throw; either way every iterator it moved is back in place and nothing leaks.
void ReadCatalog(DataInterfaces::IRegionCatalog& catalog, OwnedArrays& out);

}  // namespace CatalogArrays
}  // namespace Kvr
