// Both sides of a diff as one catalog for the explorer page: OLD's links are carried over to NEW's
// ids through the diff's pairing, and each link that only one side has is marked as such.
#include "DiffPage.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include <nlohmann/json.hpp>

namespace {

// The ids of `ids` that `others` lacks, in their order.
std::vector<int64_t> Without(const std::vector<int64_t>& ids, const std::vector<int64_t>& others) {
    // The set makes each lookup constant time on average; walking `ids` rather than the set is
    // what keeps the order and any duplicates.
    const std::unordered_set<int64_t> excluded(others.begin(), others.end());
    std::vector<int64_t> kept;
    for (int64_t id : ids) {
        if (excluded.count(id) == 0) kept.push_back(id);
    }
    return kept;
}

}  // namespace

// Works in three passes: map OLD's ids to page ids, copy the regions with both sides' links merged
// and marked, then rebuild the bounded lists. Each side's arrays and CatalogRegions must describe
// the same catalog, since ids from one are looked up in the other without a check.
DiffPageData MakeDiffPageData(const CatalogDiff::Diff& diff, const CatalogDiff::DiffSide& oldSide,
                              const CatalogDiff::DiffSide& newSide, const CatalogRegions& oldRegions,
                              const CatalogRegions& newRegions, const std::string& diffDocument) {
    std::unordered_set<int64_t> newIds;
    int64_t largestId = 0;
    for (const CatalogRegion& region : newRegions.All()) {
        newIds.insert(region.id);
        largestId = std::max(largestId, region.id);
    }
    // Taking the maximum over both sides means that an id counted up from it collides with
    // neither.
    for (const CatalogRegion& region : oldRegions.All()) largestId = std::max(largestId, region.id);

    // Each old id as the page knows it: a paired region's partner in NEW, a removed region's own id
    // while NEW leaves it free.
    std::unordered_map<int64_t, int64_t> pageIdOfOld;
    std::unordered_map<int64_t, int64_t> oldIdOfNew;
    for (std::size_t k = 0; k < oldSide.arrays.count; ++k) {
        const int64_t oldId = oldSide.arrays.ids[k];
        // A negative partner means that the old region has no counterpart in NEW.
        if (diff.partners[k] >= 0) {
            const int64_t newId = newSide.arrays.ids[diff.partners[k]];
            pageIdOfOld[oldId] = newId;
            oldIdOfNew[newId] = oldId;
        } else {
            // If OLD's removed region 7 meets an unrelated 7 in NEW and the largest id is 12, it
            // becomes 13, and the next such region 14.
            pageIdOfOld[oldId] = newIds.count(oldId) == 0 ? oldId : ++largestId;
        }
    }
    const auto pageIdsOfOld = [&](const std::vector<int64_t>& oldIds) {
        std::vector<int64_t> ids;
        for (int64_t id : oldIds) ids.push_back(pageIdOfOld.at(id));
        return ids;
    };

    // Unchanged regions get no entry here, which is how the loop below knows to leave them
    // unmarked.
    std::unordered_map<int64_t, const char*> statusOf;
    for (std::size_t region : diff.added) statusOf[newSide.arrays.ids[region]] = "added";
    for (const CatalogDiff::RegionChange& change : diff.changed)
        statusOf[newSide.arrays.ids[change.newRegion]] = "changed";

    DiffPageData page;
    nlohmann::json marks = nlohmann::json::array();
    const auto mark = [&](const CatalogRegion& region, const char* status, const std::vector<int64_t>& onlyOld,
                          const std::vector<int64_t>& onlyNew, const int64_t* oldId) {
        nlohmann::json entry{{"id", region.id}, {"status", status}, {"onlyOld", onlyOld}, {"onlyNew", onlyNew}};
        if (oldId) entry["oldId"] = *oldId;
        marks.push_back(std::move(entry));
    };
    for (const CatalogRegion& region : newRegions.All()) {
        page.regions.push_back(region);
        CatalogRegion& shown = page.regions.back();
        const auto status = statusOf.find(region.id);
        const auto partner = oldIdOfNew.find(region.id);
        // Stays empty for an added region, so all its links count as only in NEW.
        std::vector<int64_t> oldBounding;
        if (partner != oldIdOfNew.end()) oldBounding = pageIdsOfOld(oldRegions.Find(partner->second)->bounding);
        // With NEW's links {1, 2} and OLD's translated to {2, 5}, onlyOld is {5}, onlyNew is {1}
        // and the page shows 1, 2, 5.
        const std::vector<int64_t> onlyOld = Without(oldBounding, region.bounding);
        shown.bounding.insert(shown.bounding.end(), onlyOld.begin(), onlyOld.end());
        if (status == statusOf.end()) continue;
        const bool renumbered = partner != oldIdOfNew.end() && partner->second != region.id;
        // Compares `region`, not `shown`, whose list already holds OLD's links too.
        mark(shown, status->second, onlyOld, Without(region.bounding, oldBounding),
             renumbered ? &partner->second : nullptr);
    }
    for (std::size_t position : diff.removed) {
        const int64_t oldId = oldSide.arrays.ids[position];
        page.regions.push_back(*oldRegions.Find(oldId));
        CatalogRegion& shown = page.regions.back();
        shown.id = pageIdOfOld.at(oldId);
        // The copied links still carry OLD's ids and must be translated before they are marked.
        shown.bounding = pageIdsOfOld(shown.bounding);
        mark(shown, "removed", shown.bounding, {}, &oldId);
    }

    // The copied bounded lists know only their own side's links and ids, so they are emptied and
    // derived again. The index is completed first because a link can point to a region later in
    // the list.
    std::unordered_map<int64_t, std::size_t> indexOf;
    for (std::size_t k = 0; k < page.regions.size(); ++k) {
        page.regions[k].bounded.clear();
        indexOf[page.regions[k].id] = k;
    }
    for (const CatalogRegion& region : page.regions) {
        for (int64_t bounding : region.bounding) page.regions[indexOf.at(bounding)].bounded.push_back(region.id);
    }
    // The document is pasted in as it stands, so it must already be valid JSON text.
    page.json = "{\"document\": " + diffDocument + ", \"marks\": " + marks.dump() + "}";
    return page;
}
