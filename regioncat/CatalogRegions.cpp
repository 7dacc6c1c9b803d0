// Walking the catalog through its exported functions.
#include "CatalogRegions.h"

#include <regioncatalog/RegionTree.h>

#include <algorithm>
#include <memory>
#include <unordered_set>

namespace {

struct FreeBstr {
    void operator()(wchar_t* text) const { SysFreeString(text); }
};

// A BSTR's text as UTF-8.
std::string Utf8Of(wchar_t* bstr) {
    std::unique_ptr<wchar_t, FreeBstr> owned(bstr);
    std::string text;
    if (bstr == nullptr) return text;
    unsigned int length = SysStringLen(bstr);
    for (unsigned int i = 0; i < length; ++i) {
        uint32_t c = static_cast<uint32_t>(bstr[i]);
        if (c < 0x80) {
            text += static_cast<char>(c);
        } else if (c < 0x800) {
            text += static_cast<char>(0xC0 | (c >> 6));
            text += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            text += static_cast<char>(0xE0 | (c >> 12));
            text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            text += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            text += static_cast<char>(0xF0 | ((c >> 18) & 0x07));
            text += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            text += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return text;
}

CatalogRegion ReadRegion(RegionHandle region) {
    CatalogRegion read;
    read.id = IRegion_Id(region);
    read.dimension = IRegion_Dimension(region);
    RegionInfoHandle info = IRegion_GetRegionInfo(region);
    if (info == nullptr) throw std::runtime_error("region " + std::to_string(read.id) + " has no info");
    read.name = Utf8Of(IRegionInfo_GetName(info));
    RegionIteratorHandle bounding = IRegionInfo_GetBoundingRegions(info);
    IRegionIterator_Reset(bounding);
    read.bounding.reserve(IRegionIterator_Count(bounding));
    while (IRegionIterator_Next(bounding)) read.bounding.push_back(IRegion_Id(IRegionIterator_Current(bounding)));
    read.entity = static_cast<const ModelEntity*>(Kvr::TreeBuilder::NodeDataOf(region));
    if (read.entity == nullptr) throw std::runtime_error("region " + std::to_string(read.id) + " has no entity");
    return read;
}

}  // namespace

CatalogRegions::CatalogRegions(RegionCatalogHandle catalog) {
    RegionIteratorHandle all = nullptr;
    if (CKRC_GetRegions(catalog, &all) != kRegionSuccess) throw std::runtime_error("the catalog has no iterator");
    regions.reserve(IRegionIterator_Count(all));
    indexOf.reserve(IRegionIterator_Count(all));
    IRegionIterator_Reset(all);
    while (IRegionIterator_Next(all)) {
        regions.push_back(ReadRegion(IRegionIterator_Current(all)));
        indexOf.emplace(regions.back().id, regions.size() - 1);
    }
    for (const CatalogRegion& region : regions) {
        for (int64_t boundingId : region.bounding) {
            auto found = indexOf.find(boundingId);
            if (found == indexOf.end()) {
                throw std::runtime_error("bounding region " + std::to_string(boundingId) + " is not in the catalog");
            }
            regions[found->second].bounded.push_back(region.id);
        }
    }
}

const CatalogRegion* CatalogRegions::Find(int64_t id) const {
    auto found = indexOf.find(id);
    return found == indexOf.end() ? nullptr : &regions[found->second];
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
    for (int64_t boundingId : neighbourhood.region->bounding) neighbourhood.bounding.push_back(regions.Find(boundingId));
    for (int64_t boundedId : neighbourhood.region->bounded) neighbourhood.bounded.push_back(regions.Find(boundedId));
    return neighbourhood;
}

std::vector<const CatalogRegion*> RegionsAround(const CatalogRegions& regions, int64_t id, unsigned depth) {
    const CatalogRegion& centre = FindOrThrow(regions, id);
    std::vector<const CatalogRegion*> reached{&centre};
    std::unordered_set<const CatalogRegion*> seen{&centre};
    // Down and up separately: going down then up would reach siblings, which are no neighbours.
    for (std::vector<int64_t> CatalogRegion::*links : {&CatalogRegion::bounding, &CatalogRegion::bounded}) {
        std::vector<const CatalogRegion*> frontier{&centre};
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
