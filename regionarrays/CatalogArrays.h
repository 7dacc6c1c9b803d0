// The arrays library's model: a catalog read into flat arrays, every shared iterator it moves put
// back where it stood, bounding regions resolved to positions by identity, and the transpose made
// by counting.
#pragma once

#include <cstdint>
#include <vector>

#include "RowStorage.h"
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

    // The dense road's storage instead of the vectors: the arrays of a row per region in one
    // allocation, those of a row per link in another.
    RowStorage regionRows;
    RowStorage linkRows;

    OwnedArrays();
    // Points the view at the storage; called once the storage is complete.
    void Publish();
};

// Reads `catalog` whole: a catalog of the catalog library linked with this one from its storage
// (ReadLibraryCatalogInPlace), any other through its interfaces. Throws std::bad_alloc when memory
// runs out and passes on what the catalog's objects throw; either way every iterator it moved is
// back in place and nothing leaks.
void ReadCatalog(DataInterfaces::IRegionCatalog& catalog, OwnedArrays& out);

// Reads `catalog` from its storage when it is a catalog made by the catalog library this library is
// linked with, and answers true; answers false, having read nothing, for any other catalog. Throws
// as ReadCatalog does, and moves no iterator of the library's own.
bool ReadLibraryCatalogInPlace(DataInterfaces::IRegionCatalog& catalog, OwnedArrays& out);

// The steps that both roads share. ReadBounds appends the bounding regions of a region of any
// implementation to boundIndices, each as its address until the positions are known, and puts the
// region's iterator back where it stood, also when something throws. CountAndTranspose takes
// boundIndices resolved (positions, or -1 with the id already in boundIds), fills the other
// bounding ids from `ids` and makes the transpose.
void ReadBounds(DataInterfaces::IRegion& region, OwnedArrays& out);
void CountAndTranspose(OwnedArrays& out);

// The transpose of `count` rows of resolved links (boundOffsets, boundIndices: positions or -1):
// fills boundedOffsets (count + 1) and boundedIndices, which has room for every link, and answers
// how many of them it filled.
std::size_t Transpose(std::size_t count, const std::int64_t* boundOffsets, const std::int64_t* boundIndices,
                      std::int64_t* boundedOffsets, std::int64_t* boundedIndices);

}  // namespace CatalogArrays
}  // namespace Kvr
