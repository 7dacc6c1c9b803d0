// Each region as one JSON object: the catalog's id, dimension, name and bounding regions, the
// bounded regions computed from them, the entity's tag, name and physical groups.
#include "JsonOutput.h"

#include "RegionCounts.h"

namespace {

nlohmann::ordered_json RegionJson(const CatalogRegion& region) {
    nlohmann::ordered_json groups = nlohmann::ordered_json::array();
    for (const PhysicalGroup& group : region.entity->physicalGroups) {
        groups.push_back({{"dimension", region.entity->dimension}, {"tag", group.tag}, {"name", group.name}});
    }
    nlohmann::ordered_json json{{"id", region.id}, {"dimension", region.dimension}};
    if (region.entity->tag) json["tag"] = *region.entity->tag;
    json["name"] = region.name;
    json["boundingRegions"] = region.bounding;
    json["boundedRegions"] = region.bounded;
    if (!region.entity->name.empty()) json["entityName"] = region.entity->name;
    json["physicalGroups"] = std::move(groups);
    return json;
}

nlohmann::ordered_json RegionsJson(const std::vector<const CatalogRegion*>& regions) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const CatalogRegion* region : regions) list.push_back(RegionJson(*region));
    return list;
}

}  // namespace

nlohmann::ordered_json CatalogJson(const std::string& file, const std::vector<CatalogRegion>& regions) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const CatalogRegion& region : regions) list.push_back(RegionJson(region));
    nlohmann::ordered_json counts = nlohmann::ordered_json::object();
    for (const auto& [dimension, count] : CountByDimension(regions)) counts[std::to_string(dimension)] = count;
    return {{"file", file}, {"regions", std::move(list)}, {"counts", std::move(counts)}};
}

nlohmann::ordered_json NeighbourhoodJson(const std::string& file, const RegionNeighbourhood& neighbourhood) {
    return {{"file", file},
            {"region", RegionJson(*neighbourhood.region)},
            {"boundingRegions", RegionsJson(neighbourhood.bounding)},
            {"boundedRegions", RegionsJson(neighbourhood.bounded)}};
}

std::string JsonText(const nlohmann::ordered_json& document) {
    return document.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}
