// The catalog read back through its exported functions and the arrays library.
#include "CatalogRegions.h"

#include <algorithm>
#include <memory>
#include <unordered_set>

#include <regioncatalog/RegionArraysReader.h>
#include <regioncatalog/RegionTreeBuilder.h>

#include "Utf8.h"

#if defined(_WIN32)
#  include <windows.h>  // before oleauto.h, which needs its types
#  include <oleauto.h>
#endif

namespace {

// Copies a whole catalog into plain records and answers neighbour questions from them by id. The
// constructor reads the arrays once, adds each region's name and entity through the region's
// handle, and frees the arrays when it ends. Later queries use just the record vector and its id
// index, and the pointers they return point into that vector, so the CatalogRegions object must
// outlive them. The entities are not owned either and must be kept alive by the caller.
struct FreeBstr {
    void operator()(wchar_t* text) const { SysFreeString(text); }
};

// A BSTR's text as UTF-8.
std::string Utf8Of(wchar_t* bstr) {
    std::unique_ptr<wchar_t, FreeBstr> owned(bstr);
    std::string text;
    if (bstr == nullptr) return text;
    unsigned int length = SysStringLen(bstr);
    for (unsigned int i = 0; i < length; ++i) AppendUtf8(text, static_cast<uint32_t>(bstr[i]));
    return text;
}

// The name and the entity of a region, which the arrays do not hold.
void ReadNameAndEntity(RegionHandle region, CatalogRegion& read) {
    RegionInfoHandle info = IRegion_GetRegionInfo(region);
    if (info == nullptr) throw std::runtime_error("region " + std::to_string(read.id) + " has no info");
    read.name = Utf8Of(IRegionInfo_GetName(info));
    // The cast is unchecked: it holds only if the trees were built with ModelEntity pointers as
    // their node data.
    read.entity = static_cast<const ModelEntity*>(Kvr::TreeBuilder::NodeDataOf(region));
    // Refusing null here lets later code, such as the graph labels, dereference the entity without
    // a test.
    if (read.entity == nullptr) throw std::runtime_error("region " + std::to_string(read.id) + " has no entity");
}

}  // namespace

namespace {

// Catalog order: non-negative ids ascending, then negative ids ascending.
bool BeforeInCatalogOrder(int64_t left, int64_t right) {
    if ((left < 0) != (right < 0)) return left >= 0;
    return left < right;
}

}  // namespace

// Both relations come from one read of the whole catalog as arrays. Each list is allocated at its
// size, and regions are found by their catalog order, so that a large catalog is read back cheaply.
CatalogRegions::CatalogRegions(RegionCatalogHandle catalog) {
    const Kvr::RegionArrays::CatalogArraysPtr arrays = Kvr::RegionArrays::ReadCatalog(catalog);
    regions.resize(arrays->count);
    for (std::size_t position = 0; position < arrays->count; ++position) {
        CatalogRegion& region = regions[position];
        region.id = arrays->ids[position];
        region.dimension = arrays->dimensions[position];
        if (position > 0 && !BeforeInCatalogOrder(regions[position - 1].id, region.id)) {
            throw std::runtime_error("the catalog's regions are not in catalog order at region " +
                                     std::to_string(region.id));
        }
        region.bounding.reserve(
            static_cast<std::size_t>(arrays->boundOffsets[position + 1] - arrays->boundOffsets[position]));
        region.bounded.reserve(
            static_cast<std::size_t>(arrays->boundedOffsets[position + 1] - arrays->boundedOffsets[position]));
        for (int64_t link = arrays->boundOffsets[position]; link < arrays->boundOffsets[position + 1]; ++link) {
            if (arrays->boundIndices[link] < 0) {
                throw std::runtime_error("bounding region " + std::to_string(arrays->boundIds[link]) +
                                         " is not in the catalog");
            }
            region.bounding.push_back(arrays->boundIds[link]);
        }
        for (int64_t link = arrays->boundedOffsets[position]; link < arrays->boundedOffsets[position + 1]; ++link) {
            region.bounded.push_back(arrays->ids[arrays->boundedIndices[link]]);
        }
        ReadNameAndEntity(arrays->regions[position], region);
    }
}

const CatalogRegion* CatalogRegions::Find(int64_t id) const {
    auto found = std::lower_bound(regions.begin(), regions.end(), id, [](const CatalogRegion& region, int64_t wanted) {
        return BeforeInCatalogOrder(region.id, wanted);
    });
    return found != regions.end() && found->id == id ? &*found : nullptr;
}

namespace {

const CatalogRegion& FindOrThrow(const CatalogRegions& regions, int64_t id) {
    const CatalogRegion* region = regions.Find(id);
    if (region == nullptr) throw RegionNotFound("no region " + std::to_string(id));
    return *region;
}

}  // namespace

RegionNeighbourhood NeighbourhoodOf(const CatalogRegions& regions, int64_t id) {
    RegionNeighbourhood neighbourhood{&FindOrThrow(regions, id), {}, {}};
    for (int64_t boundingId : neighbourhood.region->bounding)
        neighbourhood.bounding.push_back(regions.Find(boundingId));
    for (int64_t boundedId : neighbourhood.region->bounded) neighbourhood.bounded.push_back(regions.Find(boundedId));
    return neighbourhood;
}

std::vector<const CatalogRegion*> RegionsAround(const CatalogRegions& regions, int64_t id, unsigned depth) {
    const CatalogRegion& centre = FindOrThrow(regions, id);
    std::vector<const CatalogRegion*> reached{&centre};
    // A region reached by several paths is listed and followed once, at its smallest number of
    // steps in that direction.
    std::unordered_set<const CatalogRegion*> seen{&centre};
    // Down and up separately: going down then up would reach siblings, which are no neighbours.
    for (std::vector<int64_t> CatalogRegion::*links : {&CatalogRegion::bounding, &CatalogRegion::bounded}) {
        // Both directions restart from the centre. From a surface at depth 1 this gives its curves
        // and the volumes it bounds, but not the other surfaces of those volumes.
        std::vector<const CatalogRegion*> frontier{&centre};
        // Each round moves one link further. Depth 0 leaves the centre alone, and a large depth
        // ends as soon as a round finds nothing new.
        for (unsigned step = 0; step < depth && !frontier.empty(); ++step) {
            std::vector<const CatalogRegion*> next;
            for (const CatalogRegion* region : frontier) {
                for (int64_t linked : region->*links) {
                    const CatalogRegion* found = regions.Find(linked);
                    if (!seen.insert(found).second) continue;
                    reached.push_back(found);
                    next.push_back(found);
                }
            }
            frontier = std::move(next);
        }
    }
    std::sort(reached.begin(), reached.end());  // pointers into one vector: catalog order
    return reached;
}
