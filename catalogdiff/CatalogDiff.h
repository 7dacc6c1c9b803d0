// What changed between two catalogs: the regions only in the old one, those only in the new one, and
// the matched regions whose dimension, bounding regions, entity name or physical groups differ.
// Computed on the arrays of both catalogs (regionarrays.h) in one sort pass over each side, never
// through the catalogs' interfaces, so that regioncat and the Python package share one answer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <regioncatalog/regionarrays.h>

namespace CatalogDiff {

// How regions of the two sides are paired.
enum class MatchBy {
    kId,    // the catalog's id
    kTag,   // dimension and the entity's tag
    kName,  // dimension and the entity's name
};

// The word of --match and of the documents for `match`: "id", "tag" or "name".
const char* MatchName(MatchBy match);

struct PhysicalGroup {
    int64_t tag;
    std::string name;  // empty when the group has none

    friend bool operator==(const PhysicalGroup& a, const PhysicalGroup& b) {
        return a.tag == b.tag && a.name == b.name;
    }
    friend bool operator<(const PhysicalGroup& a, const PhysicalGroup& b) {
        return a.tag != b.tag ? a.tag < b.tag : a.name < b.name;
    }
};

// What is known of each region beside the arrays, in the arrays' order. A side that knows nothing
// of its entities leaves every vector empty; otherwise each holds one entry per region (groupOffsets
// one more).
struct EntityAttributes {
    static constexpr int64_t kNoTag = INT64_MIN;
    std::vector<int64_t> tags;          // kNoTag for a region without one
    std::vector<std::string> names;     // "" for a region without one
    std::vector<int64_t> groupOffsets;  // region i's groups are groups[groupOffsets[i] .. groupOffsets[i + 1] - 1]
    std::vector<PhysicalGroup> groups;
};

// One side of a diff: its arrays and its entities, both borrowed, and the file it was read from.
struct DiffSide {
    const RegionCatalogArrays& arrays;
    const EntityAttributes& entities;
    std::string file;

    int64_t TagOf(std::size_t region) const;
    const std::string& NameOf(std::size_t region) const;
    // The region's groups, sorted.
    std::vector<PhysicalGroup> GroupsOf(std::size_t region) const;
};

// A matched pair of regions that differ. Positions are in each side's arrays; bounding regions are
// given by the ids of their own side.
struct RegionChange {
    std::size_t oldRegion;
    std::size_t newRegion;
    bool dimensionChanged = false;
    std::vector<int64_t> removedBounding;  // old ids: bounding in OLD, not matched to one in NEW
    std::vector<int64_t> addedBounding;    // new ids: bounding in NEW, not matched to one in OLD
    bool nameChanged = false;
    std::vector<PhysicalGroup> removedGroups;
    std::vector<PhysicalGroup> addedGroups;
};

// A key that more than one region holds on a side: its regions on each side, in id order, were
// paired in that order.
struct AmbiguousKey {
    uint64_t dimension;
    std::string key;  // the tag or the name as text; "" for regions without one
    std::vector<std::size_t> oldRegions;
    std::vector<std::size_t> newRegions;
};

struct DimensionCounts {
    std::size_t added = 0, removed = 0, changed = 0, same = 0;
};

struct Diff {
    MatchBy match;
    std::vector<std::size_t> removed;     // old positions, in the old catalog's order
    std::vector<std::size_t> added;       // new positions, in the new catalog's order
    std::vector<RegionChange> changed;    // in the new catalog's order
    std::vector<AmbiguousKey> ambiguous;  // by dimension, then key
    // Dimension by dimension, ascending: a removed region counts under its old dimension, every
    // other under its new one.
    std::vector<std::pair<uint64_t, DimensionCounts>> counts;
    // For each old position, the new position paired with it, or -1 for a removed region.
    std::vector<int64_t> partners;

    bool Differs() const { return !removed.empty() || !added.empty() || !changed.empty(); }
};

// The diff of `oldSide` and `newSide`. Regions that share a key on a side are paired in the order of
// their ids and reported in `ambiguous`; the surplus of a side is removed or added.
Diff Compare(const DiffSide& oldSide, const DiffSide& newSide, MatchBy match);

// The diff as a JSON document (diff.schema.json), with two-space indentation and a final newline.
// Names that are not UTF-8 get U+FFFD in place of their bad bytes.
std::string DiffJsonText(const Diff& diff, const DiffSide& oldSide, const DiffSide& newSide);

}  // namespace CatalogDiff
