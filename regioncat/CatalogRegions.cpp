// Walking the catalog through its exported functions.
#include "CatalogRegions.h"

#include <regioncatalog/regiontree.h>

#include <algorithm>
#include <memory>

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
    read.bounds.reserve(IRegionIterator_Count(bounding));
    while (IRegionIterator_Next(bounding)) read.bounds.push_back(IRegion_Id(IRegionIterator_Current(bounding)));
    void* data = nullptr;
    if (RCTB_GetRegionNodeData(region, &data) != kRegionSuccess || data == nullptr) {
        throw std::runtime_error("region " + std::to_string(read.id) + " has no entity");
    }
    read.entity = static_cast<const ModelEntity*>(data);
    return read;
}

}  // namespace

std::vector<CatalogRegion> ReadCatalogRegions(RegionCatalogHandle catalog) {
    RegionIteratorHandle regions = nullptr;
    if (CKRC_GetRegions(catalog, &regions) != kRegionSuccess) throw std::runtime_error("the catalog has no iterator");
    std::vector<CatalogRegion> read;
    read.reserve(IRegionIterator_Count(regions));
    IRegionIterator_Reset(regions);
    while (IRegionIterator_Next(regions)) read.push_back(ReadRegion(IRegionIterator_Current(regions)));
    return read;
}

RegionNeighbourhood ReadRegionNeighbourhood(RegionCatalogHandle catalog, int64_t id) {
    RegionHandle found = nullptr;
    if (CKRC_GetRegion(catalog, id, &found) != kRegionSuccess) throw RegionNotFound("no region " + std::to_string(id));
    RegionNeighbourhood neighbourhood{ReadRegion(found), {}, {}};
    for (int64_t boundingId : neighbourhood.region.bounds) {
        RegionHandle bounding = nullptr;
        if (CKRC_GetRegion(catalog, boundingId, &bounding) != kRegionSuccess) {
            throw std::runtime_error("bounding region " + std::to_string(boundingId) + " is not in the catalog");
        }
        neighbourhood.bounding.push_back(ReadRegion(bounding));
    }
    for (CatalogRegion& region : ReadCatalogRegions(catalog)) {
        if (std::find(region.bounds.begin(), region.bounds.end(), id) != region.bounds.end()) {
            neighbourhood.bounded.push_back(std::move(region));
        }
    }
    return neighbourhood;
}
