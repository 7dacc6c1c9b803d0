// The diff: each side's positions sorted once by key and id, one merge of both orders pairs them,
// then one pass over the new side compares each pair through the pairing, never by id lookups.
#include "CatalogDiff.h"

#include <algorithm>
#include <map>
#include <numeric>

namespace CatalogDiff {

// A value outside the three enumerators falls through the switch and answers "id". The switch has
// no default, so a compiler can warn when a new enumerator gets no case.
const char* MatchName(MatchBy match) {
    switch (match) {
        case MatchBy::kId:
            return "id";
        case MatchBy::kTag:
            return "tag";
        case MatchBy::kName:
            return "name";
    }
    return "id";
}

// An empty `tags` answers kNoTag for every region; otherwise `region` must be a position below the
// side's count, as nothing checks it.
int64_t DiffSide::TagOf(std::size_t region) const {
    return entities.tags.empty() ? EntityAttributes::kNoTag : entities.tags[region];
}

// The reference points at a static empty string when the side has no names, else into the borrowed
// entities, so it lives only as long as those do.
const std::string& DiffSide::NameOf(std::size_t region) const {
    static const std::string kNone;
    return entities.names.empty() ? kNone : entities.names[region];
}

// Sorts a copy, because the entities are borrowed as const. With offsets {0, 2, 2}, region 0 gets
// groups 0 and 1 and region 1 gets none.
std::vector<PhysicalGroup> DiffSide::GroupsOf(std::size_t region) const {
    if (entities.groupOffsets.empty()) return {};
    std::vector<PhysicalGroup> groups(entities.groups.begin() + entities.groupOffsets[region],
                                      entities.groups.begin() + entities.groupOffsets[region + 1]);
    std::sort(groups.begin(), groups.end());
    return groups;
}

namespace {

// Below every position, so it cannot be mistaken for one. It leaves this file through
// Diff::partners, whose readers expect -1.
constexpr int64_t kUnmatched = -1;

// Compares instead of subtracting, since a difference with kNoTag, the smallest int64_t, could
// overflow.
template <class T>
int Compared(const T& a, const T& b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Orders the keys of regions of either side: below 0, `a`'s region comes first.
int CompareKeys(MatchBy match, const DiffSide& a, std::size_t i, const DiffSide& b, std::size_t j) {
    // Ids alone decide here, so a pair may join regions of two dimensions. With the other two keys
    // the dimension is compared first and paired regions share it.
    if (match == MatchBy::kId) return Compared(a.arrays.ids[i], b.arrays.ids[j]);
    if (int byDimension = Compared(a.arrays.dimensions[i], b.arrays.dimensions[j])) return byDimension;
    // Regions without a tag compare equal to each other and come first in their dimension, so they
    // form one run and are paired with each other by id.
    if (match == MatchBy::kTag) return Compared(a.TagOf(i), b.TagOf(j));
    return a.NameOf(i).compare(b.NameOf(j));
}

std::vector<std::size_t> ByKeyThenId(const DiffSide& side, MatchBy match) {
    std::vector<std::size_t> order(side.arrays.count);
    std::iota(order.begin(), order.end(), std::size_t{0});
    // Sorts positions and leaves the arrays alone: by id, the ids {30, 10, 20} give {1, 2, 0}.
    // std::sort does not keep equal elements in order, so the id breaks ties; Pair relies on that
    // to match the k-th region of a run with the k-th of the other side.
    std::sort(order.begin(), order.end(), [&](std::size_t i, std::size_t j) {
        int byKey = CompareKeys(match, side, i, side, j);
        return byKey != 0 ? byKey < 0 : side.arrays.ids[i] < side.arrays.ids[j];
    });
    return order;
}

// The end of the run of `order` from `start` that shares the key of its first region.
std::size_t RunEnd(const std::vector<std::size_t>& order, std::size_t start, const DiffSide& side, MatchBy match) {
    // `start` must be inside `order`. The answer is at least start + 1, which is what makes the
    // merge in Pair advance.
    std::size_t end = start + 1;
    while (end < order.size() && CompareKeys(match, side, order[start], side, order[end]) == 0) ++end;
    return end;
}

std::string KeyText(const DiffSide& side, std::size_t region, MatchBy match) {
    if (match == MatchBy::kName) return side.NameOf(region);
    int64_t tag = side.TagOf(region);
    return tag == EntityAttributes::kNoTag ? std::string() : std::to_string(tag);
}

// The first two vectors mirror each other: newOfOld[i] == j exactly when oldOfNew[j] == i. Pair
// writes both together.
struct Pairing {
    std::vector<int64_t> newOfOld;  // the new position paired with each old one, or kUnmatched
    std::vector<int64_t> oldOfNew;
    std::vector<AmbiguousKey> ambiguous;
};

// Merges two sorted orders run by run. With old tags 1, 2, 2, 4 and new tags 2, 3, 4 in one
// dimension, 1 is skipped, the first 2 is paired and the second left over, 3 is skipped and 4 is
// paired. What is skipped or left when one side ends keeps the initial kUnmatched.
Pairing Pair(const DiffSide& oldSide, const DiffSide& newSide, MatchBy match) {
    const std::vector<std::size_t> oldOrder = ByKeyThenId(oldSide, match);
    const std::vector<std::size_t> newOrder = ByKeyThenId(newSide, match);
    Pairing pairing{std::vector<int64_t>(oldSide.arrays.count, kUnmatched),
                    std::vector<int64_t>(newSide.arrays.count, kUnmatched),
                    {}};
    std::size_t o = 0, n = 0;
    while (o < oldOrder.size() && n < newOrder.size()) {
        int byKey = CompareKeys(match, oldSide, oldOrder[o], newSide, newOrder[n]);
        // The key exists only on the old side. Its whole run is skipped, and is not reported as
        // ambiguous even when it holds several regions.
        if (byKey < 0) {
            o = RunEnd(oldOrder, o, oldSide, match);
        } else if (byKey > 0) {
            n = RunEnd(newOrder, n, newSide, match);
        } else {
            std::size_t oldEnd = RunEnd(oldOrder, o, oldSide, match);
            std::size_t newEnd = RunEnd(newOrder, n, newSide, match);
            for (std::size_t k = 0; k < std::min(oldEnd - o, newEnd - n); ++k) {
                pairing.newOfOld[oldOrder[o + k]] = static_cast<int64_t>(newOrder[n + k]);
                pairing.oldOfNew[newOrder[n + k]] = static_cast<int64_t>(oldOrder[o + k]);
            }
            // Reported even when both runs are equally long, because the key alone did not decide
            // who pairs with whom. The lists hold the whole runs, surplus included.
            if (oldEnd - o > 1 || newEnd - n > 1) {
                pairing.ambiguous.push_back({oldSide.arrays.dimensions[oldOrder[o]],
                                             KeyText(oldSide, oldOrder[o], match),
                                             {oldOrder.begin() + o, oldOrder.begin() + oldEnd},
                                             {newOrder.begin() + n, newOrder.begin() + newEnd}});
            }
            o = oldEnd;
            n = newEnd;
        }
    }
    return pairing;
}

// A bounding link of the old side seen from the new one: the new position of its region, and the
// old id it had.
struct MappedLink {
    int64_t newRegion;
    int64_t oldId;
    // The pairing is one to one, so links with equal `newRegion` come from the same old region.
    bool operator<(const MappedLink& other) const { return newRegion < other.newRegion; }
};

// Fills the bounding part of `change`; `mapped` and `current` are buffers reused between calls.
void CompareBounding(const DiffSide& oldSide, const DiffSide& newSide, const Pairing& pairing, RegionChange& change,
                     std::vector<MappedLink>& mapped, std::vector<int64_t>& current) {
    const RegionCatalogArrays& a = oldSide.arrays;
    const RegionCatalogArrays& b = newSide.arrays;
    const int64_t oldBegin = a.boundOffsets[change.oldRegion], oldEnd = a.boundOffsets[change.oldRegion + 1];
    const int64_t newBegin = b.boundOffsets[change.newRegion], newEnd = b.boundOffsets[change.newRegion + 1];
    // Most pairs keep their bounding regions in the same order: no sort for them.
    if (oldEnd - oldBegin == newEnd - newBegin) {
        // Both index tests matter: a negative old index cannot be looked up in newOfOld, and an
        // unmatched old region, -1, would otherwise equal a new index of -1.
        bool same = true;
        for (int64_t k = 0; same && k < oldEnd - oldBegin; ++k) {
            int64_t oldRegion = a.boundIndices[oldBegin + k];
            same = oldRegion >= 0 && b.boundIndices[newBegin + k] >= 0 &&
                   pairing.newOfOld[oldRegion] == b.boundIndices[newBegin + k];
        }
        if (same) return;
    }
    // Emptied here because they still hold the links of an earlier pair.
    mapped.clear();
    current.clear();
    for (int64_t link = oldBegin; link < oldEnd; ++link) {
        int64_t oldRegion = a.boundIndices[link];
        // A link whose index is negative has no position to follow, so it counts as unmatched and
        // is reported by the id stored with the link.
        int64_t newRegion = oldRegion >= 0 ? pairing.newOfOld[oldRegion] : kUnmatched;
        if (newRegion == kUnmatched) {
            change.removedBounding.push_back(a.boundIds[link]);
        } else {
            mapped.push_back({newRegion, a.boundIds[link]});
        }
    }
    for (int64_t link = newBegin; link < newEnd; ++link) {
        if (b.boundIndices[link] >= 0 && pairing.oldOfNew[b.boundIndices[link]] != kUnmatched) {
            current.push_back(b.boundIndices[link]);
        } else {
            change.addedBounding.push_back(b.boundIds[link]);
        }
    }
    // Sorting makes order irrelevant from here on: the same regions listed in another order leave
    // nothing to report.
    std::sort(mapped.begin(), mapped.end());
    std::sort(current.begin(), current.end());
    std::size_t m = 0, c = 0;
    // A merge that counts repeats. Mapped {2, 5} against current {5, 7} removes 2, under its old
    // id, cancels the 5s and adds 7; {5, 5} against {5} removes one 5.
    while (m < mapped.size() || c < current.size()) {
        if (c == current.size() || (m < mapped.size() && mapped[m].newRegion < current[c])) {
            change.removedBounding.push_back(mapped[m++].oldId);
        } else if (m == mapped.size() || current[c] < mapped[m].newRegion) {
            change.addedBounding.push_back(b.ids[current[c++]]);
        } else {
            ++m;
            ++c;
        }
    }
}

void CompareGroups(const DiffSide& oldSide, const DiffSide& newSide, RegionChange& change) {
    // The emptiness test must come first, as a side without entities has no offsets to index.
    // Pairs without groups then return before any copy or sort.
    const bool oldHas =
        !oldSide.entities.groupOffsets.empty() &&
        oldSide.entities.groupOffsets[change.oldRegion] != oldSide.entities.groupOffsets[change.oldRegion + 1];
    const bool newHas =
        !newSide.entities.groupOffsets.empty() &&
        newSide.entities.groupOffsets[change.newRegion] != newSide.entities.groupOffsets[change.newRegion + 1];
    if (!oldHas && !newHas) return;
    const std::vector<PhysicalGroup> before = oldSide.GroupsOf(change.oldRegion);
    const std::vector<PhysicalGroup> after = newSide.GroupsOf(change.newRegion);
    // set_difference needs both ranges sorted, which GroupsOf ensures. Tag and name both count:
    // {1, "a"} turned into {1, "b"} is one group removed and one added.
    std::set_difference(before.begin(), before.end(), after.begin(), after.end(),
                        std::back_inserter(change.removedGroups));
    std::set_difference(after.begin(), after.end(), before.begin(), before.end(),
                        std::back_inserter(change.addedGroups));
}

}  // namespace

Diff Compare(const DiffSide& oldSide, const DiffSide& newSide, MatchBy match) {
    Pairing pairing = Pair(oldSide, newSide, match);
    Diff diff{match, {}, {}, {}, std::move(pairing.ambiguous), {}, {}};
    // Dimensions 0 to 3 are seeded, so they appear in the counts even with no region. Others get
    // an entry when first met.
    std::map<uint64_t, DimensionCounts> counts{{0, {}}, {1, {}}, {2, {}}, {3, {}}};
    for (std::size_t region = 0; region < oldSide.arrays.count; ++region) {
        if (pairing.newOfOld[region] == kUnmatched) {
            diff.removed.push_back(region);
            ++counts[oldSide.arrays.dimensions[region]].removed;
        }
    }
    std::vector<MappedLink> mapped;
    std::vector<int64_t> current;
    // Remembers the entry of the last dimension, so a stretch of regions of one dimension needs no
    // lookup. Insertions into a std::map leave its iterators valid.
    auto count = counts.begin();
    for (std::size_t region = 0; region < newSide.arrays.count; ++region) {
        const uint64_t dimension = newSide.arrays.dimensions[region];
        if (count->first != dimension) count = counts.try_emplace(dimension).first;
        if (pairing.oldOfNew[region] == kUnmatched) {
            diff.added.push_back(region);
            ++count->second.added;
            continue;
        }
        RegionChange change;
        change.oldRegion = static_cast<std::size_t>(pairing.oldOfNew[region]);
        change.newRegion = region;
        change.dimensionChanged = oldSide.arrays.dimensions[change.oldRegion] != dimension;
        CompareBounding(oldSide, newSide, pairing, change, mapped, current);
        change.nameChanged = oldSide.NameOf(change.oldRegion) != newSide.NameOf(region);
        CompareGroups(oldSide, newSide, change);
        if (change.dimensionChanged || change.nameChanged || !change.removedBounding.empty() ||
            !change.addedBounding.empty() || !change.removedGroups.empty() || !change.addedGroups.empty()) {
            diff.changed.push_back(std::move(change));
            ++count->second.changed;
        } else {
            ++count->second.same;
        }
    }
    diff.counts.assign(counts.begin(), counts.end());
    // Moved out last, because CompareBounding reads newOfOld for every pair in the loop above.
    diff.partners = std::move(pairing.newOfOld);
    return diff;
}

}  // namespace CatalogDiff
