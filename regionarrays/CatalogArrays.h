// The arrays library's model: a catalog read into flat arrays on one of three roads, every shared
// iterator it moves put back where it stood, bounding regions resolved to positions by identity, and
// the transpose made by counting.
#pragma once

#include <cstdint>
#include <vector>

#include <regioncatalog/RegionInterfaces.h>
#include <regioncatalog/regionarrays.h>

#include "ReadRoad.h"
#include "RowStorage.h"

namespace Kvr {
namespace RegionArrays {

// Where the rows of one read lie: in the vectors of OwnedArrays, or in its two allocations of rows.
struct Rows {
    RegionHandle* regions;
    std::int64_t* ids;
    std::uint64_t* dimensions;
    std::int64_t* boundOffsets;
    std::int64_t* boundIds;
    std::int64_t* boundIndices;
    std::int64_t* boundedOffsets;
    std::int64_t* boundedIndices;
};

// The public view and the storage behind it, made and freed as one object: a handle is the address
// of its view, and a static_cast leads back.
struct OwnedArrays final : RegionCatalogArrays {
    // The roads by positions and through the interfaces, which learn the number of links as they go.
    std::vector<RegionHandle> regions;
    std::vector<std::int64_t> ids;
    std::vector<std::uint64_t> dimensions;
    std::vector<std::int64_t> boundOffsets;
    std::vector<std::int64_t> boundIds;
    std::vector<std::int64_t> boundIndices;
    std::vector<std::int64_t> boundedOffsets;
    std::vector<std::int64_t> boundedIndices;

    // The dense road, which knows every count before it writes: the rows of one per region in one
    // allocation, those of one per link in another.
    RowStorage regionRows;
    RowStorage linkRows;

    OwnedArrays();
    Rows VectorRows();
    // Points the view at `rows`; called once they are complete.
    void Publish(const Rows& rows, std::size_t count, std::size_t links, std::size_t boundedLinks);
};

// Reads `catalog` whole, on the fastest road open to it, and answers which. Throws std::bad_alloc
// when memory runs out and passes on what the catalog's objects throw; either way every iterator it
// moved is back in place and nothing leaks.
Road ReadCatalog(DataInterfaces::IRegionCatalog& catalog, OwnedArrays& out);

// Reads `catalog` where its storage lies, when it is a catalog made by the catalog library this
// library is linked with and that library's image carries this build's layout, and answers true;
// answers false, having read nothing, for any other catalog. Throws as ReadCatalog does, and moves
// no iterator of the library's own.
bool ReadLibraryCatalogInPlace(DataInterfaces::IRegionCatalog& catalog, OwnedArrays& out);

// The one read of each region of out.regions, on both roads once the catalog's regions are known,
// and the one publication of the vectors: a region whose virtual table is `regionTable` (null on
// the road through the interfaces) where it lies, any other through its interfaces; each bounding
// region resolved to its position by address, then the bounding ids and the transpose.
void ReadEachRegion(const void* regionTable, OwnedArrays& out);

// Appends the bounding regions of a region of any implementation to `bounds`, and puts the region's
// iterator back where it stood, also when something throws.
void ReadBounds(DataInterfaces::IRegion& region, std::vector<DataInterfaces::IRegion*>& bounds);

// Fills the bounding ids of the links in the catalog from `ids` (the others have theirs already)
// and makes the transpose.
void CountAndTranspose(OwnedArrays& out);

// The transpose of `count` rows of resolved links (boundOffsets, boundIndices: positions or -1):
// fills boundedOffsets (count + 1) and boundedIndices, which has room for every link, and answers
// how many of them it filled.
std::size_t Transpose(std::size_t count, const std::int64_t* boundOffsets, const std::int64_t* boundIndices,
                      std::int64_t* boundedOffsets, std::int64_t* boundedIndices);

}  // namespace RegionArrays
}  // namespace Kvr
