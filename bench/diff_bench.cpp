// The topology diff on arrays alone: two catalogs of 10^6 regions that differ in 1 % of their regions
// and links, paired by id, the time and the heap at its peak beside the bytes of both catalogs'
// arrays; and the diff of Gmsh's STEP demo as1-tu-203.stp (768 entities) against its own catalog
// document with every tag renumbered, paired by name, when REGIONCAT_ASSEMBLY_DOCUMENT names that
// document (bench/run makes it with regioncat). Reading the catalogs is outside the timings.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <benchmark/benchmark.h>

#include <regioncatalog/RegionArraysReader.h>

#include "CatalogDiff.h"
#include "CountingAllocator.h"
#include "DiffEntities.h"
#include "DocumentModel.h"
#include "ModelCatalog.h"
#include "Progress.h"

namespace {

struct RegionRow {
    int64_t id;
    uint64_t dimension;
    std::vector<int64_t> bounding;
};

// Arrays as RCCA_ReadCatalog answers them, owned by vectors: rows in id order, links resolved.
class OwnedArrays {
public:
    explicit OwnedArrays(const std::vector<RegionRow>& rows) {
        std::unordered_map<int64_t, int64_t> positionOf;
        positionOf.reserve(rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i) positionOf.emplace(rows[i].id, static_cast<int64_t>(i));
        boundOffsets.push_back(0);
        std::vector<int64_t> boundedCounts(rows.size() + 1, 0);
        for (const RegionRow& row : rows) {
            ids.push_back(row.id);
            dimensions.push_back(row.dimension);
            for (int64_t bounding : row.bounding) {
                boundIds.push_back(bounding);
                boundIndices.push_back(positionOf.at(bounding));
                ++boundedCounts[static_cast<std::size_t>(positionOf.at(bounding)) + 1];
            }
            boundOffsets.push_back(static_cast<int64_t>(boundIds.size()));
        }
        boundedOffsets.assign(boundedCounts.begin(), boundedCounts.end());
        for (std::size_t i = 1; i < boundedOffsets.size(); ++i) boundedOffsets[i] += boundedOffsets[i - 1];
        boundedIndices.resize(boundIds.size());
        std::vector<int64_t> next(boundedOffsets.begin(), boundedOffsets.end() - 1);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            for (int64_t link = boundOffsets[i]; link < boundOffsets[i + 1]; ++link) {
                boundedIndices[static_cast<std::size_t>(next[static_cast<std::size_t>(boundIndices[link])]++)] =
                    static_cast<int64_t>(i);
            }
        }
        regions.assign(rows.size(), nullptr);
        arrays = {rows.size(),           boundIds.size(),       boundIds.size(), ids.data(),
                  dimensions.data(),     boundOffsets.data(),   boundIds.data(), boundIndices.data(),
                  boundedOffsets.data(), boundedIndices.data(), regions.data()};
    }

    const RegionCatalogArrays& Arrays() const { return arrays; }
    // The bytes of every array, as a read of the catalog holds them.
    std::size_t Bytes() const {
        return 8 * (ids.size() + dimensions.size() + boundOffsets.size() + boundIds.size() + boundIndices.size() +
                    boundedOffsets.size() + boundedIndices.size() + regions.size());
    }

private:
    std::vector<int64_t> ids;
    std::vector<uint64_t> dimensions;
    std::vector<int64_t> boundOffsets, boundIds, boundIndices, boundedOffsets, boundedIndices;
    std::vector<RegionHandle> regions;
    RegionCatalogArrays arrays;
};

// n regions of ids 1..n, dimension id % 4, each above dimension 0 bounded by four regions of lower ids.
std::vector<RegionRow> Catalog(int64_t count) {
    std::vector<RegionRow> rows;
    rows.reserve(static_cast<std::size_t>(count));
    for (int64_t id = 1; id <= count; ++id) {
        RegionRow row{id, static_cast<uint64_t>(id % 4), {}};
        if (row.dimension != 0 && id > 8) {
            for (int64_t k = 1; k <= 4; ++k) row.bounding.push_back(1 + (id * 7 + k * 13) % (id - 1));
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

// The catalog with 1 % changed: every 200th region removed (and its links with it), as many new
// regions added, and the links of every 100th region moved one id down.
std::vector<RegionRow> Changed(const std::vector<RegionRow>& rows) {
    auto removed = [](int64_t id) { return id % 200 == 0; };
    std::vector<RegionRow> changed;
    changed.reserve(rows.size());
    for (const RegionRow& row : rows) {
        if (removed(row.id)) continue;
        RegionRow copy = row;
        copy.bounding.clear();
        for (int64_t bounding : row.bounding) {
            int64_t moved = row.id % 100 == 1 && bounding > 1 ? bounding - 1 : bounding;
            if (!removed(moved)) copy.bounding.push_back(moved);
        }
        changed.push_back(std::move(copy));
    }
    const int64_t count = static_cast<int64_t>(rows.size());
    for (int64_t k = 1; k <= count / 200; ++k)
        changed.push_back({count + k, 1, {4 * k + 1, 4 * k + 2}});  // never a removed id
    return changed;
}

void BM_DiffMillionRegionsById(benchmark::State& state) {
    const OwnedArrays oldArrays(Catalog(state.range(0)));
    const OwnedArrays newArrays(Changed(Catalog(state.range(0))));
    const CatalogDiff::EntityAttributes none;
    const CatalogDiff::DiffSide oldSide{oldArrays.Arrays(), none, "old"}, newSide{newArrays.Arrays(), none, "new"};
    std::size_t changes = 0;
    int64_t peak = 0;
    for (auto _ : state) {
        const int64_t before = rcbench::CurrentHeapCounts().liveBytes;
        rcbench::ResetPeakBytes();
        CatalogDiff::Diff diff = CatalogDiff::Compare(oldSide, newSide, CatalogDiff::MatchBy::kId);
        peak = rcbench::CurrentHeapCounts().peakBytes - before;
        changes = diff.removed.size() + diff.added.size() + diff.changed.size();
        benchmark::DoNotOptimize(diff);
    }
    const double arraysBytes = static_cast<double>(oldArrays.Bytes() + newArrays.Bytes());
    state.counters["regions"] = static_cast<double>(oldArrays.Arrays().count);
    state.counters["changes"] = static_cast<double>(changes);
    state.counters["peak_MB"] = static_cast<double>(peak) / 1e6;
    state.counters["arrays_MB"] = arraysBytes / 1e6;
    state.counters["peak_per_arrays"] = static_cast<double>(peak) / arraysBytes;
}
BENCHMARK(BM_DiffMillionRegionsById)->Arg(1000000)->Unit(benchmark::kMillisecond);

// A catalog document read and imported as regioncat reads it, kept for its arrays and entities.
struct ReadDocument {
    CatalogSource source;
    std::unique_ptr<ModelCatalog> model;
    Kvr::RegionArrays::CatalogArraysPtr arrays;
    CatalogDiff::EntityAttributes entities;

    explicit ReadDocument(const std::string& path) {
        Progress progress;
        source = ReadCatalogDocument(path, progress);
        model = std::make_unique<ModelCatalog>(source, progress);
        arrays = Kvr::RegionArrays::ReadCatalog(model->Catalog());
        entities = EntityAttributesOf(*arrays);
    }
};

void BM_DiffAssemblyRenumberedByName(benchmark::State& state) {
    const char* original = std::getenv("REGIONCAT_ASSEMBLY_DOCUMENT");
    const char* renumbered = std::getenv("REGIONCAT_ASSEMBLY_RENUMBERED");
    if (original == nullptr || renumbered == nullptr) {
        state.SkipWithError("REGIONCAT_ASSEMBLY_DOCUMENT and REGIONCAT_ASSEMBLY_RENUMBERED name no documents");
        return;
    }
    const ReadDocument before(original), after(renumbered);
    const CatalogDiff::DiffSide oldSide{*before.arrays, before.entities, original};
    const CatalogDiff::DiffSide newSide{*after.arrays, after.entities, renumbered};
    std::size_t changes = 0;
    for (auto _ : state) {
        CatalogDiff::Diff diff = CatalogDiff::Compare(oldSide, newSide, CatalogDiff::MatchBy::kName);
        changes = diff.removed.size() + diff.added.size() + diff.changed.size();
        benchmark::DoNotOptimize(diff);
    }
    state.counters["regions"] = static_cast<double>(before.arrays->count);
    state.counters["changes"] = static_cast<double>(changes);
}
BENCHMARK(BM_DiffAssemblyRenumberedByName)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
