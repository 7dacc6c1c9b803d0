// Costs of the tree builder on a tree of 1,000,000 nodes: the bulk build and the one-by-one build
// with 0, 1 and 4 links per node, the import of a built tree into a catalog, and freeing a tree.
// Per-node figures are the "per_node" counters; "live_bytes_per_node" is what the tree holds once
// built, so the bytes of a link are the difference between the link counts, per link.
#include <cstddef>
#include <cstdint>
#include <vector>

#include <benchmark/benchmark.h>

#include <regioncatalog/regiontree.h>

#include "CountingAllocator.h"

namespace rcbench {
namespace {

constexpr std::size_t kNodeCount = 1000000;

// Entry i has ids i and the `linksPerNode` entries after it (wrapping round) as children.
struct BulkArrays {
    explicit BulkArrays(std::size_t linksPerNode)
        : ids(kNodeCount), dimensions(kNodeCount, 2), childOffsets(kNodeCount + 1) {
        childIndices.reserve(kNodeCount * linksPerNode);
        for (std::size_t entry = 0; entry < kNodeCount; ++entry) {
            ids[entry] = static_cast<std::int32_t>(entry);
            for (std::size_t k = 1; k <= linksPerNode; ++k) childIndices.push_back((entry + k) % kNodeCount);
            childOffsets[entry + 1] = childIndices.size();
        }
    }
    RegionTreeHandle Build() const {
        RegionTreeHandle tree = nullptr;
        RCTB_CreateTree(&tree);
        RCTB_AddNodes(tree, kNodeCount, ids.data(), dimensions.data(), childOffsets.data(), childIndices.data(),
                      nullptr);
        return tree;
    }

    std::vector<std::int32_t> ids;
    std::vector<std::uint16_t> dimensions;
    std::vector<std::size_t> childOffsets;
    std::vector<std::size_t> childIndices;
};

void ReportPerNode(benchmark::State& state, const HeapCounts& before, const HeapCounts& after) {
    const auto nodes = static_cast<double>(kNodeCount);
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kNodeCount));
    state.counters["per_node"] =
        benchmark::Counter(nodes, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["live_bytes_per_node"] = static_cast<double>(after.liveBytes - before.liveBytes) / nodes;
    state.counters["allocs_per_node"] = static_cast<double>(after.allocations - before.allocations) / nodes;
}

void BM_BulkBuild(benchmark::State& state) {
    const BulkArrays arrays(static_cast<std::size_t>(state.range(0)));
    HeapCounts before{}, after{};
    for (auto _ : state) {
        before = CurrentHeapCounts();
        RegionTreeHandle tree = arrays.Build();
        after = CurrentHeapCounts();
        state.PauseTiming();
        RCTB_FreeTree(tree);
        state.ResumeTiming();
    }
    ReportPerNode(state, before, after);
}

void BM_OneByOneBuild(benchmark::State& state) {
    const BulkArrays arrays(static_cast<std::size_t>(state.range(0)));
    std::vector<RegionTreeNodeHandle> nodes(kNodeCount);
    HeapCounts before{}, after{};
    for (auto _ : state) {
        before = CurrentHeapCounts();
        RegionTreeHandle tree = nullptr;
        RCTB_CreateTree(&tree);
        for (std::size_t entry = 0; entry < kNodeCount; ++entry) {
            RCTB_AddNode(tree, arrays.ids[entry], arrays.dimensions[entry], &nodes[entry]);
        }
        for (std::size_t entry = 0; entry < kNodeCount; ++entry) {
            for (std::size_t k = arrays.childOffsets[entry]; k < arrays.childOffsets[entry + 1]; ++k) {
                RCTB_LinkNodes(tree, nodes[entry], nodes[arrays.childIndices[k]]);
            }
        }
        after = CurrentHeapCounts();
        state.PauseTiming();
        RCTB_FreeTree(tree);
        state.ResumeTiming();
    }
    ReportPerNode(state, before, after);
}

// A chain through every node, imported from its head.
void BM_ImportBuiltChain(benchmark::State& state) {
    const BulkArrays arrays(1);
    const RegionTreeHandle tree = arrays.Build();
    RegionTreeNodeHandle head = nullptr;
    MeshRegionHandle root = nullptr;
    RCTB_AddNode(tree, 0, 2, &head);
    RCTB_GetMeshRegion(tree, head, &root);
    HeapCounts before{}, after{};
    for (auto _ : state) {
        RegionCatalogHandle catalog = nullptr;
        CKRC_CreateRegionCatalog(&catalog);
        before = CurrentHeapCounts();
        CKRC_AddMeshRegion(catalog, root);
        after = CurrentHeapCounts();
        state.PauseTiming();
        CKRC_FreeRegionCatalog(catalog);
        state.ResumeTiming();
    }
    RCTB_FreeTree(tree);
    ReportPerNode(state, before, after);
}

void BM_FreeTree(benchmark::State& state) {
    const BulkArrays arrays(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        RegionTreeHandle tree = arrays.Build();
        state.ResumeTiming();
        RCTB_FreeTree(tree);
    }
    const HeapCounts none{};
    ReportPerNode(state, none, none);
}

BENCHMARK(BM_BulkBuild)->ArgName("links_per_node")->Arg(0)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneByOneBuild)->ArgName("links_per_node")->Arg(0)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportBuiltChain)->Unit(benchmark::kMillisecond);
// A few frees suffice, each behind a build that is not timed.
BENCHMARK(BM_FreeTree)->ArgName("links_per_node")->Arg(1)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace rcbench

BENCHMARK_MAIN();
