// Costs of the library on a block of 40 x 40 x 40 hexahedral cells (531,442 regions), all through
// the flat functions: import, lookup by id, a walk, destruction, and what the lookup's two exported
// forms cost over the catalog's own lookup. Per-region figures are the "per_region" counters.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <random>
#include <vector>

#include "BlockModel.h"
#include "CountingAllocator.h"
#include "RegionCatalogInterfaces.h"
#include "regioncatalog.h"

namespace rcbench {
namespace {

using Kvr::DataInterfaces::IRegionCatalog;
using Kvr::DataInterfaces::IRegionCatalogAuxiliary;
using Kvr::SupportedInterface::InterfaceIdOf;

constexpr int kCellsPerSide = 40;

BlockModel& Model() {
    static BlockModel model(kCellsPerSide);
    return model;
}

RegionCatalogHandle ImportedCatalog() {
    RegionCatalogHandle catalog = nullptr;
    CKRC_CreateRegionCatalog(&catalog);
    CKRC_AddMeshRegion(catalog, Model().Root());
    return catalog;
}

// One imported catalog shared by the benchmarks that only read.
RegionCatalogHandle SharedCatalog() {
    static const RegionCatalogHandle catalog = ImportedCatalog();
    return catalog;
}

void ReportPerRegion(benchmark::State& state) {
    const auto regions = static_cast<double>(Model().RegionCount());
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(Model().RegionCount()));
    state.counters["per_region"] = benchmark::Counter(regions, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_Import(benchmark::State& state) {
    HeapCounts before{}, after{};
    for (auto _ : state) {
        RegionCatalogHandle catalog = nullptr;
        CKRC_CreateRegionCatalog(&catalog);
        before = CurrentHeapCounts();
        CKRC_AddMeshRegion(catalog, Model().Root());
        after = CurrentHeapCounts();
        state.PauseTiming();
        CKRC_FreeRegionCatalog(catalog);
        state.ResumeTiming();
    }
    ReportPerRegion(state);
    const auto regions = static_cast<double>(Model().RegionCount());
    state.counters["live_bytes_per_region"] = static_cast<double>(after.liveBytes - before.liveBytes) / regions;
    state.counters["allocs_per_region"] = static_cast<double>(after.allocations - before.allocations) / regions;
}

void BM_Destroy(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        RegionCatalogHandle catalog = ImportedCatalog();
        state.ResumeTiming();
        CKRC_FreeRegionCatalog(catalog);
    }
    ReportPerRegion(state);
}

// Reads Id and Dimension of every region, in catalog order.
void BM_Walk(benchmark::State& state) {
    RegionIteratorHandle regions = nullptr;
    CKRC_GetRegions(SharedCatalog(), &regions);
    std::size_t walked = 0;
    for (auto _ : state) {
        std::uint64_t sum = 0;
        walked = 0;
        IRegionIterator_Reset(regions);
        while (IRegionIterator_Next(regions)) {
            RegionHandle region = IRegionIterator_Current(regions);
            sum += static_cast<std::uint64_t>(IRegion_Id(region)) + IRegion_Dimension(region);
            ++walked;
        }
        benchmark::DoNotOptimize(sum);
    }
    // A numbering fault would merge regions that share an id.
    if (walked != Model().RegionCount()) state.SkipWithError("the catalog does not hold one region per node");
    ReportPerRegion(state);
}

// Every id of the model in a fixed random order, or only the first `count` of them (a set small
// enough to stay in cache, which shows the cost of the call path rather than of memory).
std::vector<std::int64_t> ShuffledIds(std::size_t count) {
    std::vector<std::int64_t> ids(Model().RegionCount());
    std::iota(ids.begin(), ids.end(), 0);
    std::shuffle(ids.begin(), ids.end(), std::mt19937_64(20240613));
    ids.resize(std::min(count, ids.size()));
    return ids;
}

struct ByHandle {
    RegionCatalogHandle catalog = SharedCatalog();
    void* operator()(std::int64_t id) const {
        RegionHandle region = nullptr;
        CKRC_GetRegion(catalog, id, &region);
        return region;
    }
};

struct ByInterface {
    RegionCatalogInterface catalog = reinterpret_cast<RegionCatalogInterface>(SharedCatalog());
    void* operator()(std::int64_t id) const { return IRegionCatalog_GetRegion(catalog, id); }
};

// The catalog's own lookup, called through its auxiliary face without an exported function.
struct ByAuxiliaryFace {
    IRegionCatalogAuxiliary* lookup = static_cast<IRegionCatalogAuxiliary*>(
        reinterpret_cast<IRegionCatalog*>(SharedCatalog())->GetInterface(InterfaceIdOf<IRegionCatalogAuxiliary>()).object);
    void* operator()(std::int64_t id) const { return lookup->GetRegion(id); }
};

template <class Lookup>
void BM_Lookup(benchmark::State& state) {
    const std::vector<std::int64_t> ids = ShuffledIds(static_cast<std::size_t>(state.range(0)));
    const Lookup lookup;
    std::size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(lookup(ids[next]));
        if (++next == ids.size()) next = 0;
    }
    state.SetItemsProcessed(state.iterations());
}

constexpr std::int64_t kAllIds = 1 << 30;
constexpr std::int64_t kHotIds = 256;

BENCHMARK(BM_Import)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Walk)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Lookup, ByHandle)->Arg(kAllIds)->Arg(kHotIds);
BENCHMARK_TEMPLATE(BM_Lookup, ByInterface)->Arg(kAllIds)->Arg(kHotIds);
BENCHMARK_TEMPLATE(BM_Lookup, ByAuxiliaryFace)->Arg(kAllIds)->Arg(kHotIds);
BENCHMARK(BM_Destroy)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace rcbench

BENCHMARK_MAIN();
