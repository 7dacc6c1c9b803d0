// regioncat's reading of a catalog document, on the document of a block of n x n x n cells (every
// vertex, edge, face and cell a region, each bounded by the regions of one dimension less): a JSON
// DOM parse alone, for comparison; the document reader on the text (read in one pass, and by the
// reader with its DOM); then regioncat's read (file, checks, links, its entities), then that read
// and the catalog built. 20 cells a side make 68,921 regions, the size that must be read, validated
// and built within 150 ms.
#include <cstdio>
#include <fstream>
#include <string>

#include <unistd.h>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include "CatalogDocument.h"
#include "DocumentModel.h"
#include "Progress.h"

namespace {

// The document text: regions on the (2n + 1)^3 lattice points, those with odd coordinates in k axes
// of dimension k, bounded by their two neighbours along each of those axes.
std::string BlockDocument(int cells) {
    const int side = 2 * cells + 1;
    auto id = [side](int i, int j, int k) { return std::to_string((i * side + j) * side + k + 1); };
    std::string text = "{\"file\": \"block\", \"regions\": [";
    bool first = true;
    for (int i = 0; i < side; ++i) {
        for (int j = 0; j < side; ++j) {
            for (int k = 0; k < side; ++k) {
                int at[3] = {i, j, k};
                std::string bounding;
                int dimension = 0;
                for (int axis = 0; axis < 3; ++axis) {
                    if (at[axis] % 2 == 0) continue;
                    ++dimension;
                    for (int step : {-1, 1}) {
                        int next[3] = {i, j, k};
                        next[axis] += step;
                        bounding += (bounding.empty() ? "" : ", ") + id(next[0], next[1], next[2]);
                    }
                }
                text += std::string(first ? "" : ", ") + "{\"id\": " + id(i, j, k) +
                        ", \"dimension\": " + std::to_string(dimension) + ", \"boundingRegions\": [" + bounding + "]}";
                first = false;
            }
        }
    }
    return text + "]}";
}

// The document of `cells` written once to a file of its own, removed at exit.
class DocumentFile {
public:
    explicit DocumentFile(int cells)
        : path("/tmp/regioncat-document-bench-" + std::to_string(getpid()) + "-" + std::to_string(cells) + ".json"),
          text(BlockDocument(cells)) {
        std::ofstream(path, std::ios::binary) << text;
    }
    ~DocumentFile() { std::remove(path.c_str()); }

    const std::string path;
    const std::string text;
};

const DocumentFile& DocumentOf(int cells) {
    static const DocumentFile block10(10), block20(20), block40(40);
    return cells == 10 ? block10 : cells == 20 ? block20 : block40;
}

void SetRegions(benchmark::State& state, std::size_t regions) {
    state.counters["regions"] = static_cast<double>(regions);
    state.counters["ns_per_region"] = benchmark::Counter(static_cast<double>(regions) * state.iterations(),
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void ParseOnly(benchmark::State& state) {
    const DocumentFile& document = DocumentOf(static_cast<int>(state.range(0)));
    std::size_t regions = 0;
    for (auto _ : state) {
        nlohmann::json parsed = nlohmann::json::parse(document.text);
        regions = parsed["regions"].size();
        benchmark::DoNotOptimize(parsed);
    }
    SetRegions(state, regions);
}

void ReadText(benchmark::State& state) {
    const DocumentFile& document = DocumentOf(static_cast<int>(state.range(0)));
    std::size_t regions = 0;
    for (auto _ : state) {
        CatalogDocument read = ReadCatalogDocumentText(document.text, "bench");
        regions = read.ids.size();
        benchmark::DoNotOptimize(read);
    }
    SetRegions(state, regions);
}

void ReadTextWithDom(benchmark::State& state) {
    const DocumentFile& document = DocumentOf(static_cast<int>(state.range(0)));
    std::size_t regions = 0;
    for (auto _ : state) {
        CatalogDocument read = ReadCatalogDocumentTextWithDom(document.text, "bench");
        regions = read.ids.size();
        benchmark::DoNotOptimize(read);
    }
    SetRegions(state, regions);
}

void Read(benchmark::State& state) {
    const DocumentFile& document = DocumentOf(static_cast<int>(state.range(0)));
    Progress progress;
    std::size_t regions = 0;
    for (auto _ : state) {
        CatalogSource source = ReadCatalogDocument(document.path, progress);
        regions = source.ids.size();
        benchmark::DoNotOptimize(source);
    }
    SetRegions(state, regions);
}

void ReadAndBuild(benchmark::State& state) {
    const DocumentFile& document = DocumentOf(static_cast<int>(state.range(0)));
    Progress progress;
    std::size_t regions = 0;
    for (auto _ : state) {
        CatalogSource source = ReadCatalogDocument(document.path, progress);
        ModelCatalog catalog(source, progress);
        regions = source.ids.size();
        benchmark::DoNotOptimize(catalog.Catalog());
    }
    SetRegions(state, regions);
}

}  // namespace

BENCHMARK(ParseOnly)->Arg(10)->Arg(20)->Arg(40)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadText)->Arg(10)->Arg(20)->Arg(40)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadTextWithDom)->Arg(10)->Arg(20)->Arg(40)->Unit(benchmark::kMillisecond);
BENCHMARK(Read)->Arg(10)->Arg(20)->Arg(40)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadAndBuild)->Arg(10)->Arg(20)->Arg(40)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
