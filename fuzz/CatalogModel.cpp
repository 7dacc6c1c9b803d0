// The reference catalog, step by step as its documentation reads.
#include "CatalogModel.h"

#include <iterator>
#include <set>

namespace rcfuzz {

bool CatalogModel::Import(const std::vector<ModelNode>& nodes, std::size_t root, std::size_t failAt,
                          std::vector<ModelCallRecord>& calls) {
    // Record measures the call number by the size of this vector, so failAt counts from 0 only
    // when `calls` comes in empty.
    importCalls = &calls;
    importFailAt = failAt;
    try {
        ImportNode(nodes, root);
        return true;
    } catch (const Stop&) {
        // Regions registered before the stop stay in entries. A node stopped during its walk keeps
        // empty bounds, as they are assigned only after the walk.
        return false;
    }
}

void CatalogModel::Record(std::size_t node, ModelCall call) {
    importCalls->push_back(ModelCallRecord{node, call});
    // The push comes first, so the failing call is the last record. With failAt 0 the first Id
    // call makes the size 1, and 1 - 1 = 0 stops there.
    if (importCalls->size() - 1 == importFailAt) throw Stop{};
}

// Answers the region registered under the node's id.
std::size_t CatalogModel::ImportNode(const std::vector<ModelNode>& nodes, std::size_t node) {
    const ModelNode& source = nodes[node];
    Record(node, ModelCall::Id);
    Record(node, ModelCall::Dimension);
    const std::uint64_t key = KeyOf(source.id);
    const auto registered = entries.find(key);
    // A known id answers its existing region whatever the dimension, after two records and without
    // visiting the sub-regions.
    if (registered != entries.end()) return registered->second;

    ModelRegion made;
    made.id = source.id;
    made.dimension = source.dimension;
    Record(node, ModelCall::GetMesh);
    // Both GetMesh calls have their own number for failAt; a stop at either comes before the
    // region is made.
    Record(node, ModelCall::GetMesh);
    made.mesh = source.mesh;
    made.name = std::to_string(source.id);
    made.references = 1;  // the catalog's entry
    const std::size_t region = regions.size();
    regions.push_back(made);
    // Registered before the sub-regions are walked, so a tree that leads back to this node finds
    // the entry instead of recursing forever. The region is held by index because the recursion
    // can grow and move the vector.
    entries[key] = region;

    std::vector<std::size_t> linked;
    std::set<std::int32_t> seen;
    Record(node, ModelCall::GetSubRegions);
    Record(node, ModelCall::Reset);
    for (std::size_t subRegion : source.subRegions) {
        Record(node, ModelCall::Next);
        Record(node, ModelCall::Current);
        const std::size_t subRegionRegion = ImportNode(nodes, subRegion);
        Record(subRegion, ModelCall::Id);
        // A repeated sub-region is still imported and recorded, but linked once, at its first
        // place: ids 5, 8, 5 link 5 and 8.
        if (seen.insert(nodes[subRegion].id).second) linked.push_back(subRegionRegion);
    }
    // The step that finds the end: n sub-regions make n + 1 Next records.
    Record(node, ModelCall::Next);
    for (std::size_t bound : linked) ++regions[bound].references;
    regions[region].bounds = linked;
    regions[region].boundsPosition = -1;
    return region;
}

bool CatalogModel::AddRegion(std::int64_t id, std::uint64_t dimension, int callerRegion) {
    // Only the low 32 bits, sign-extended, form the key, while the region keeps the whole id:
    // 4294967301 is stored under key 5.
    const std::uint64_t key = KeyOf(static_cast<std::int32_t>(static_cast<std::uint32_t>(id)));
    if (entries.count(key) != 0) return false;
    ModelRegion added;
    added.id = id;
    added.dimension = dimension;
    added.callerRegion = callerRegion;
    added.references = 1;
    entries[key] = regions.size();
    regions.push_back(added);
    return true;
}

void CatalogModel::RemoveRegion(std::int32_t id) {
    const auto entry = entries.find(KeyOf(id));
    if (entry == entries.end()) return;
    // The iterator standing on the erased entry moves on to the next one, ready for the next step.
    if (!atEnd && currentKey == entry->first) {
        // With entries 1, 3, 5 and the iterator on 3, removing 3 moves it to 5 with started false,
        // so the next single step stays on 5 rather than passing it. The successor is taken before
        // the erase invalidates `entry`.
        const auto next = std::next(entry);
        atEnd = next == entries.end();
        if (!atEnd) currentKey = next->first;
        started = false;
    }
    const std::size_t region = entry->second;
    entries.erase(entry);
    Release(region);
}

void CatalogModel::Release(std::size_t region) {
    // A region shared by several others lives until its last reference goes. Its slot stays in the
    // arena, so the other indices remain valid.
    if (--regions[region].references > 0) return;
    regions[region].destroyed = true;
    for (std::size_t bound : regions[region].bounds) Release(bound);
}

std::optional<std::size_t> CatalogModel::GetRegion(std::int64_t id) const {
    // The whole 64-bit id is the key here, not its low 32 bits as in AddRegion.
    const auto entry = entries.find(static_cast<std::uint64_t>(id));
    if (entry == entries.end()) return std::nullopt;
    return entry->second;
}

void CatalogModel::Free() {
    regions.clear();
    entries.clear();
    atEnd = true;
    started = false;
}

void CatalogModel::Reset() {
    atEnd = entries.empty();
    if (!atEnd) currentKey = entries.begin()->first;
    started = false;
}

bool CatalogModel::Next(std::uint64_t count) {
    if (atEnd) return false;
    while (count > 0) {
        // The first step after Reset only marks the start. Over keys 1, 3, 5, Next(3) after Reset
        // therefore lands on 5, and Next(0) moves nothing.
        if (started) {
            const auto next = entries.upper_bound(currentKey);
            atEnd = next == entries.end();
            if (!atEnd) currentKey = next->first;
        } else {
            started = true;
        }
        --count;
        if (atEnd) break;
    }
    return !atEnd;
}

std::optional<std::size_t> CatalogModel::Current() const {
    if (atEnd) return std::nullopt;
    return entries.at(currentKey);
}

std::optional<std::int64_t> CatalogModel::ReachablePosition() const {
    if (atEnd) return -1;
    std::int64_t position = 0;
    for (auto entry = entries.begin(); entry->first != currentKey; ++entry) ++position;
    if (!started && position != 0) return std::nullopt;
    return position;
}

bool CatalogModel::BoundsNext(std::size_t region, std::uint64_t count) {
    ModelRegion& holder = regions[region];
    // Position -1 becomes the largest unsigned value, so adding 1 wraps to 0, the first bound. A
    // step past the last bound answers false and leaves the position where it was.
    const std::uint64_t candidate = static_cast<std::uint64_t>(holder.boundsPosition) + count;
    if (candidate >= holder.bounds.size()) return false;
    holder.boundsPosition = static_cast<std::int64_t>(candidate);
    return true;
}

std::optional<std::size_t> CatalogModel::BoundsCurrent(std::size_t region) const {
    const ModelRegion& holder = regions[region];
    if (holder.boundsPosition == -1) return std::nullopt;
    return holder.bounds[static_cast<std::size_t>(holder.boundsPosition)];
}

}  // namespace rcfuzz
