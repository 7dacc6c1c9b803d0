// Each region as one JSON object: the catalog's id, dimension, name and bounding regions, the
// bounded regions computed from them, the entity's tag, name and physical groups.
#include "JsonOutput.h"

#include "RegionCounts.h"

namespace {

void WriteIds(JsonWriter& out, const std::vector<int64_t>& ids) {
    out.BeginArray();
    for (int64_t id : ids) out.Integer(id);
    out.EndArray();
}

// Writes one region for both documents below, so a change of keys here shows in each.
// `region.entity` is dereferenced without a test and must point to an entity.
void WriteRegion(JsonWriter& out, const CatalogRegion& region) {
    out.BeginObject();
    out.Key("id");
    out.Integer(region.id);
    out.Key("dimension");
    out.Unsigned(region.dimension);
    // Tests whether a tag is present, not its value: a tag of 0 is written, and without a tag the
    // key is left out.
    if (region.entity->tag) {
        out.Key("tag");
        out.Integer(*region.entity->tag);
    }
    out.Key("name");
    out.String(region.name);
    out.Key("boundingRegions");
    WriteIds(out, region.bounding);
    out.Key("boundedRegions");
    WriteIds(out, region.bounded);
    // An unnamed entity has no "entityName" key, while "physicalGroups" is written even when
    // empty, so readers can loop over it without a test.
    if (!region.entity->name.empty()) {
        out.Key("entityName");
        out.String(region.entity->name);
    }
    out.Key("physicalGroups");
    out.BeginArray();
    for (const PhysicalGroup& group : region.entity->physicalGroups) {
        out.BeginObject();
        out.Key("dimension");
        // A group's dimension is taken from the entity that belongs to it.
        out.Integer(region.entity->dimension);
        out.Key("tag");
        out.Integer(group.tag);
        out.Key("name");
        out.String(group.name);
        out.EndObject();
    }
    out.EndArray();
    out.EndObject();
}

void WriteRegions(JsonWriter& out, const std::vector<const CatalogRegion*>& regions) {
    out.BeginArray();
    for (const CatalogRegion* region : regions) WriteRegion(out, *region);
    out.EndArray();
}

}  // namespace

// Writes one whole object but does not finish the writer; WritePage in HtmlOutput.cpp calls Finish
// afterwards.
void WriteCatalogJson(JsonWriter& out, const std::string& file, const std::vector<CatalogRegion>& regions) {
    out.BeginObject();
    out.Key("file");
    out.String(file);
    out.Key("regions");
    out.BeginArray();
    for (const CatalogRegion& region : regions) WriteRegion(out, region);
    out.EndArray();
    out.Key("counts");
    out.BeginObject();
    for (const auto& [dimension, count] : CountByDimension(regions)) {
        // JSON object keys must be strings, so dimension 3 is counted under "3".
        out.Key(std::to_string(dimension));
        out.Unsigned(count);
    }
    out.EndObject();
    out.EndObject();
}

void WriteNeighbourhoodJson(JsonWriter& out, const std::string& file, const RegionNeighbourhood& neighbourhood) {
    out.BeginObject();
    out.Key("file");
    out.String(file);
    out.Key("region");
    WriteRegion(out, *neighbourhood.region);
    out.Key("boundingRegions");
    // Here "boundingRegions" and "boundedRegions" hold full region objects, whereas the same keys
    // inside each region hold only ids.
    WriteRegions(out, neighbourhood.bounding);
    out.Key("boundedRegions");
    WriteRegions(out, neighbourhood.bounded);
    out.EndObject();
}
