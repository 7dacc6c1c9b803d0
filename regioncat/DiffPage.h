// What the explorer page draws for `regioncat diff --html`: both sides' regions in one catalog, so
// that each change is drawn with its neighbourhood in both models at once, and the marks that say
// which regions and links are only in one side.
#pragma once

#include <string>
#include <vector>

#include "CatalogDiff.h"
#include "CatalogRegions.h"

struct DiffPageData {
    // NEW's regions with their own ids, in its catalog's order, then OLD's removed regions, each
    // under its old id unless a region of NEW has it (then under an id above every id of both
    // sides). Bounding lists hold the links of both sides through the pairing: NEW's first, then
    // those only in OLD; bounded lists follow from them.
    std::vector<CatalogRegion> regions;
    // {"document": the diff's JSON document (diff.schema.json), "marks": [{"id", "status", "oldId"?,
    // "onlyOld": [id...], "onlyNew": [id...]}...]}, a mark for each added, removed or changed region,
    // with ids of `regions`: the page reads what changed from it.
    std::string json;
};

// The page's regions and marks for `diff`, whose sides' regions are `oldRegions` and `newRegions`,
// and whose JSON document is `diffDocument`. The regions borrow their entities from those two.
DiffPageData MakeDiffPageData(const CatalogDiff::Diff& diff, const CatalogDiff::DiffSide& oldSide,
                              const CatalogDiff::DiffSide& newSide, const CatalogRegions& oldRegions,
                              const CatalogRegions& newRegions, const std::string& diffDocument);
