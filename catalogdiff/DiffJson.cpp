// The diff as regioncat's --json writes it and the Python package's to_json answers it.
#include <nlohmann/json.hpp>

#include "CatalogDiff.h"

namespace CatalogDiff {
namespace {

using Json = nlohmann::ordered_json;

// The ordered JSON type keeps keys in the order they are set here. A region without a tag or a
// name lacks that key altogether, so readers must not expect it.
Json RegionJson(const DiffSide& side, std::size_t region) {
    const RegionCatalogArrays& arrays = side.arrays;
    Json json{{"id", arrays.ids[region]}, {"dimension", arrays.dimensions[region]}};
    if (side.TagOf(region) != EntityAttributes::kNoTag) json["tag"] = side.TagOf(region);
    if (!side.NameOf(region).empty()) json["entityName"] = side.NameOf(region);
    std::vector<int64_t> bounding;
    // Writes the id stored with each link, so links whose index is negative are listed too.
    for (int64_t link = arrays.boundOffsets[region]; link < arrays.boundOffsets[region + 1]; ++link) {
        bounding.push_back(arrays.boundIds[link]);
    }
    json["boundingRegions"] = std::move(bounding);
    return json;
}

Json GroupsJson(const std::vector<PhysicalGroup>& groups) {
    // Made an array explicitly: a default-constructed value is null, and an empty list would be
    // written as null instead of [].
    Json list = Json::array();
    for (const PhysicalGroup& group : groups) list.push_back({{"tag", group.tag}, {"name", group.name}});
    return list;
}

// Gives both regions in full, then one key for each part that differs. A missing key therefore
// means that this part is unchanged.
Json ChangeJson(const RegionChange& change, const DiffSide& oldSide, const DiffSide& newSide) {
    Json json{{"old", RegionJson(oldSide, change.oldRegion)}, {"new", RegionJson(newSide, change.newRegion)}};
    if (change.dimensionChanged) {
        json["dimension"] = {{"old", oldSide.arrays.dimensions[change.oldRegion]},
                             {"new", newSide.arrays.dimensions[change.newRegion]}};
    }
    // One non-empty list is enough to write both, so the other may appear as [].
    if (!change.removedBounding.empty() || !change.addedBounding.empty()) {
        json["boundingRegions"] = {{"removed", change.removedBounding}, {"added", change.addedBounding}};
    }
    if (change.nameChanged) {
        json["entityName"] = {{"old", oldSide.NameOf(change.oldRegion)}, {"new", newSide.NameOf(change.newRegion)}};
    }
    if (!change.removedGroups.empty() || !change.addedGroups.empty()) {
        json["physicalGroups"] = {{"removed", GroupsJson(change.removedGroups)},
                                  {"added", GroupsJson(change.addedGroups)}};
    }
    return json;
}

// Keeps the order of the positions. For an ambiguous key this means oldIds[k] and newIds[k] are a
// pair, up to the shorter list; the rest is surplus.
std::vector<int64_t> IdsOf(const DiffSide& side, const std::vector<std::size_t>& regions) {
    std::vector<int64_t> ids;
    ids.reserve(regions.size());
    for (std::size_t region : regions) ids.push_back(side.arrays.ids[region]);
    return ids;
}

}  // namespace

std::string DiffJsonText(const Diff& diff, const DiffSide& oldSide, const DiffSide& newSide) {
    // Explicit arrays, so that sections without entries are written as [] and not null.
    Json removed = Json::array(), added = Json::array(), changed = Json::array(), ambiguous = Json::array();
    for (std::size_t region : diff.removed) removed.push_back(RegionJson(oldSide, region));
    for (std::size_t region : diff.added) added.push_back(RegionJson(newSide, region));
    for (const RegionChange& change : diff.changed) changed.push_back(ChangeJson(change, oldSide, newSide));
    for (const AmbiguousKey& key : diff.ambiguous) {
        ambiguous.push_back({{"dimension", key.dimension},
                             {"key", key.key},
                             {"oldIds", IdsOf(oldSide, key.oldRegions)},
                             {"newIds", IdsOf(newSide, key.newRegions)}});
    }
    Json counts = Json::object();
    for (const auto& [dimension, count] : diff.counts) {
        // JSON keys must be strings. They keep the ascending order of `counts`; sorted as text,
        // "10" would come before "2".
        counts[std::to_string(dimension)] = {
            {"added", count.added}, {"removed", count.removed}, {"changed", count.changed}, {"same", count.same}};
    }
    // `differ` follows Differs(), which does not look at the ambiguous keys: two sides can have
    // such keys and still not differ.
    const Json document{{"old", oldSide.file},
                        {"new", newSide.file},
                        {"match", MatchName(diff.match)},
                        {"differ", diff.Differs()},
                        {"removed", std::move(removed)},
                        {"added", std::move(added)},
                        {"changed", std::move(changed)},
                        {"ambiguous", std::move(ambiguous)},
                        {"counts", std::move(counts)}};
    // The third argument leaves non-ASCII text as UTF-8 instead of escaping it. The last replaces
    // the default error handling, under which dump throws on invalid UTF-8.
    return document.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

}  // namespace CatalogDiff
