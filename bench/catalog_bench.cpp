// The library against its floor (Floor.h), on block and chain models: import, lookup of every id in
// shuffled order through both exported lookups, a walk through the exported functions (beside the
// floor's walk over its structures, and beside the contract floor's walk through the same calls into
// a library of its own, ContractFloor.h), the same data read as arrays in one call (beside the
// floor's walk), names as BSTRs, free, and the heap that an import keeps. Library and floor run in
// one process and take turns phase by phase; each phase is repeated, and the table gives the median
// of each side and the ratio of the two medians, which drifts far less on a busy machine than either
// figure alone.
//
//   regioncatalog_bench [--repetitions N] [--csv FILE] [MODEL...]
//   MODEL: block:N (N x N x N cells), chain-ascending:N or chain-descending:N (N nodes)
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <numeric>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include <regioncatalog/Bedrock.h>
#include <regioncatalog/RegionArraysReader.h>
#include <regioncatalog/regioncatalog.h>

#include "BlockModel.h"
#include "ChainModel.h"
#include "ContractFloor.h"
#include "CountingAllocator.h"
#include "Floor.h"

namespace rcbench {
namespace {

#if !defined(__OPTIMIZE__) || defined(__SANITIZE_ADDRESS__) || defined(REGIONCATALOG_SANITIZED)
constexpr bool kMeasurableBuild = false;
#else
constexpr bool kMeasurableBuild = true;
#endif

// A model of the caller's: its root, its size, and the objects behind them.
struct Model {
    std::string name;
    std::size_t regions;
    MeshRegionHandle root;
    std::shared_ptr<void> owner;
};

Model MakeModel(const std::string& modelName) {
    const auto colon = modelName.find(':');
    if (colon == std::string::npos) throw std::invalid_argument("a model is kind:size, not " + modelName);
    const std::string kind = modelName.substr(0, colon);
    const unsigned long long size = std::stoull(modelName.substr(colon + 1));
    if (kind == "block") {
        auto model = std::make_shared<BlockModel>(static_cast<int>(size));
        return {modelName, model->RegionCount(), model->Root(), model};
    }
    if (kind == "chain-ascending" || kind == "chain-descending") {
        auto model = std::make_shared<ChainModel>(
            size, kind == "chain-ascending" ? ChainOrder::Ascending : ChainOrder::Descending);
        return {modelName, model->RegionCount(), model->Root(), model};
    }
    throw std::invalid_argument("unknown model kind " + kind);
}

enum Phase {
    kImport,
    kLookupByInterface,
    kLookupByHandle,
    kWalk,
    kWalkContract,  // the library's walk beside the contract floor's
    kArrays,
    kNames,
    kFree,
    kLiveBytes,
    kAllocations,
    kPhaseCount
};

struct PhaseInfo {
    const char* key;    // for the CSV
    const char* title;  // for the table
};
constexpr PhaseInfo kPhases[kPhaseCount] = {
    {"import", "import, ns"},
    {"lookup_interface", "lookup IRegionCatalog_GetRegion, ns"},
    {"lookup_handle", "lookup CKRC_GetRegion, ns"},
    {"walk", "walk, ns"},
    {"walk_contract", "walk (floor: its calls), ns"},
    {"arrays", "arrays (floor: walk), ns"},
    {"names", "names, ns"},
    {"free", "free, ns"},
    {"live_bytes", "live bytes"},
    {"allocations", "allocations"},
};

// Per-region figures of one side, one entry per repetition and phase.
using Samples = std::vector<double>[kPhaseCount];

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

using Clock = std::chrono::steady_clock;

double NanosecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::nano>(Clock::now() - start).count();
}

// Walk, lookup and names sums must agree between the two sides, or one of them did other work.
struct Checks {
    std::uint64_t walk = 0, arrays = 0, found = 0, names = 0;
    bool operator==(const Checks& other) const {
        return walk == other.walk && arrays == other.arrays && found == other.found && names == other.names;
    }
};

std::uint64_t NameSum(wchar_t* name) {
    const std::uint64_t sum = SysStringLen(name) + static_cast<std::uint64_t>(name[0]);
    SysFreeString(name);
    return sum;
}

// The library, called as a foreign caller calls it: through the exported functions only.
class LibrarySide {
public:
    ~LibrarySide() { CKRC_FreeRegionCatalog(catalog); }

    double Import(MeshRegionHandle root) {
        CKRC_CreateRegionCatalog(&catalog);
        const Clock::time_point start = Clock::now();
        CKRC_AddMeshRegion(catalog, root);
        return NanosecondsSince(start);
    }

    double Free() {
        const Clock::time_point start = Clock::now();
        CKRC_FreeRegionCatalog(catalog);
        const double time = NanosecondsSince(start);
        catalog = nullptr;
        return time;
    }

    std::uint64_t LookUpByInterface(const std::vector<std::int64_t>& ids) const {
        RegionCatalogInterface lookup = nullptr;
        CKRC_GetIRegionCatalog(catalog, &lookup);
        std::uint64_t found = 0;
        for (std::int64_t id : ids) found += IRegionCatalog_GetRegion(lookup, id) != nullptr;
        return found;
    }

    std::uint64_t LookUpByHandle(const std::vector<std::int64_t>& ids) const {
        std::uint64_t found = 0;
        for (std::int64_t id : ids) {
            RegionHandle region = nullptr;
            CKRC_GetRegion(catalog, id, &region);
            found += region != nullptr;
        }
        return found;
    }

    // Each region's id and dimension, and its bounding regions' ids.
    std::uint64_t Walk() const {
        RegionIteratorHandle regions = nullptr;
        CKRC_GetRegions(catalog, &regions);
        std::uint64_t sum = 0;
        IRegionIterator_Reset(regions);
        while (IRegionIterator_Next(regions)) {
            RegionHandle region = IRegionIterator_Current(regions);
            sum += static_cast<std::uint64_t>(IRegion_Id(region)) + IRegion_Dimension(region);
            RegionIteratorHandle bounds = IRegion_GetBounds(region);
            IRegionIterator_Reset(bounds);
            while (IRegionIterator_Next(bounds))
                sum += static_cast<std::uint64_t>(IRegion_Id(IRegionIterator_Current(bounds)));
        }
        return sum;
    }

    // The walk's data read as arrays in one call, and freed.
    std::uint64_t Arrays() const {
        const Kvr::RegionArrays::CatalogArraysPtr arrays = Kvr::RegionArrays::ReadCatalog(catalog);
        std::uint64_t sum = 0;
        for (std::size_t i = 0; i < arrays->count; ++i)
            sum += static_cast<std::uint64_t>(arrays->ids[i]) + arrays->dimensions[i];
        for (std::size_t i = 0; i < arrays->boundCount; ++i) sum += static_cast<std::uint64_t>(arrays->boundIds[i]);
        return sum;
    }

    std::uint64_t Names() const {
        RegionIteratorHandle regions = nullptr;
        CKRC_GetRegions(catalog, &regions);
        std::uint64_t sum = 0;
        IRegionIterator_Reset(regions);
        while (IRegionIterator_Next(regions)) {
            sum += NameSum(IRegionInfo_GetName(IRegion_GetRegionInfo(IRegionIterator_Current(regions))));
        }
        return sum;
    }

private:
    RegionCatalogHandle catalog = nullptr;
};

class FloorSide {
public:
    double Import(MeshRegionHandle root) {
        floor = std::make_unique<FloorCatalog>();
        const Clock::time_point start = Clock::now();
        floor->Import(reinterpret_cast<Kvr::DataInterfaces::IMeshRegion*>(root));
        return NanosecondsSince(start);
    }

    double Free() {
        const Clock::time_point start = Clock::now();
        floor->Free();
        const double time = NanosecondsSince(start);
        floor.reset();
        return time;
    }

    std::uint64_t LookUp(const std::vector<std::int64_t>& ids) const {
        const FloorCatalog::Map& regions = floor->Regions();
        std::uint64_t found = 0;
        for (std::int64_t id : ids) {
            const auto entry = regions.find(static_cast<std::uint64_t>(id));
            found += (entry == regions.end() ? nullptr : entry->second.get()) != nullptr;
        }
        return found;
    }

    std::uint64_t Walk() const {
        std::uint64_t sum = 0;
        for (const auto& entry : floor->Regions()) {
            FloorRegion& region = *entry.second;
            sum += static_cast<std::uint64_t>(region.id) + region.dimension;
            // Steps the region's shared position, as the library's walk steps its iterator.
            FloorPosition& bounds = region.boundingPosition;
            for (bounds.index = 0; static_cast<std::size_t>(bounds.index) < bounds.regions->size(); ++bounds.index) {
                sum += static_cast<std::uint64_t>((*bounds.regions)[static_cast<std::size_t>(bounds.index)]->id);
            }
        }
        return sum;
    }

    // The library's walk call for call, each call into the contract floor's library.
    std::uint64_t WalkThroughCalls() const {
        FloorPosition* regions = nullptr;
        FloorCatalog_GetRegions(floor.get(), &regions);
        std::uint64_t sum = 0;
        FloorPosition_Reset(regions);
        while (FloorPosition_Next(regions)) {
            FloorRegion* region = FloorPosition_Current(regions);
            sum += static_cast<std::uint64_t>(FloorRegion_Id(region)) + FloorRegion_Dimension(region);
            FloorPosition* bounds = FloorRegion_GetBounds(region);
            FloorPosition_Reset(bounds);
            while (FloorPosition_Next(bounds))
                sum += static_cast<std::uint64_t>(FloorRegion_Id(FloorPosition_Current(bounds)));
        }
        return sum;
    }

    std::uint64_t Names() const {
        std::uint64_t sum = 0;
        for (const auto& entry : floor->Regions()) {
            const Kvr::Bedrock::String text(entry.second->name);
            sum += NameSum(Kvr::ATL::CComBSTR(text).Detach());
        }
        return sum;
    }

private:
    std::unique_ptr<FloorCatalog> floor;
};

// Runs `work` `passes` times, after one pass untimed when there are several (a model small enough to
// be passed over many times stays in cache, and is measured there), and answers the time of one pass.
double TimePasses(std::size_t passes, std::uint64_t& check, const std::function<std::uint64_t()>& work) {
    if (passes > 1) benchmark::DoNotOptimize(work());
    const Clock::time_point start = Clock::now();
    for (std::size_t pass = 0; pass < passes; ++pass) check = work();
    benchmark::DoNotOptimize(check);
    return NanosecondsSince(start) / static_cast<double>(passes);
}

struct ModelResult {
    Samples library, floor;
};

ModelResult Measure(const Model& model, int repetitions) {
    const double regions = static_cast<double>(model.regions);
    // Small models are imported, read and freed several times per repetition, so that each
    // measurement spans at least this many regions.
    constexpr std::size_t kRegionsPerMeasurement = 2'000'000;
    const std::size_t passes = std::max<std::size_t>(1, kRegionsPerMeasurement / model.regions);
    const std::size_t imports = std::max<std::size_t>(1, passes / 8);

    std::vector<std::int64_t> ids(model.regions);
    std::iota(ids.begin(), ids.end(), 0);
    std::shuffle(ids.begin(), ids.end(), std::mt19937_64(20240613));

    ModelResult result;
    for (int repetition = 0; repetition < repetitions; ++repetition) {
        LibrarySide library;
        FloorSide floor;
        Checks libraryChecks, floorChecks;
        double time[2][kPhaseCount] = {};  // [0] library, [1] floor; per region
        // The side that goes first alternates from phase to phase and from one repetition to the next.
        bool libraryFirst = repetition % 2 == 0;
        const auto inTurn = [&](const std::function<void()>& onLibrary, const std::function<void()>& onFloor) {
            if (libraryFirst) {
                onLibrary();
                onFloor();
            } else {
                onFloor();
                onLibrary();
            }
            libraryFirst = !libraryFirst;
        };

        const auto importAndCount = [&](int side, const std::function<double()>& import) {
            const HeapCounts before = CurrentHeapCounts();
            time[side][kImport] += import();
            const HeapCounts after = CurrentHeapCounts();
            time[side][kLiveBytes] = static_cast<double>(after.liveBytes - before.liveBytes) / regions;
            time[side][kAllocations] = static_cast<double>(after.allocations - before.allocations) / regions;
        };
        for (std::size_t import = 0; import < imports; ++import) {
            inTurn([&] { importAndCount(0, [&] { return library.Import(model.root); }); },
                   [&] { importAndCount(1, [&] { return floor.Import(model.root); }); });
            if (import + 1 < imports) {
                inTurn([&] { time[0][kFree] += library.Free(); }, [&] { time[1][kFree] += floor.Free(); });
                // Two turns a round would give every import the same side first, and the first import
                // after both frees pays the allocator's deferred work for both (fast bins merged on its
                // first large request): the sides take that first place in turn.
                libraryFirst = !libraryFirst;
            }
        }

        // The library's two lookups and the floor's one take turns in an order that rotates from one
        // repetition to the next, so that none of them is always the first after the import.
        std::uint64_t foundByHandle = 0;
        const std::function<void()> lookups[] = {
            [&] {
                time[0][kLookupByInterface] =
                    TimePasses(passes, libraryChecks.found, [&] { return library.LookUpByInterface(ids); });
            },
            [&] {
                time[0][kLookupByHandle] =
                    TimePasses(passes, foundByHandle, [&] { return library.LookUpByHandle(ids); });
            },
            [&] {
                time[1][kLookupByInterface] = time[1][kLookupByHandle] =
                    TimePasses(passes, floorChecks.found, [&] { return floor.LookUp(ids); });
            },
        };
        for (int turn = 0; turn < 3; ++turn) lookups[(repetition + turn) % 3]();
        // The library's walk and the floor's two walks, in the rotating order of the lookups.
        std::uint64_t walkThroughCalls = 0;
        const std::function<void()> walks[] = {
            [&] { time[0][kWalk] = TimePasses(passes, libraryChecks.walk, [&] { return library.Walk(); }); },
            [&] { time[1][kWalk] = TimePasses(passes, floorChecks.walk, [&] { return floor.Walk(); }); },
            [&] {
                time[1][kWalkContract] = TimePasses(passes, walkThroughCalls, [&] { return floor.WalkThroughCalls(); });
            },
        };
        for (int turn = 0; turn < 3; ++turn) walks[(repetition + turn) % 3]();
        time[0][kWalkContract] = time[0][kWalk];
        libraryFirst = !libraryFirst;  // a turn taken, as inTurn takes one
        inTurn([&] { time[0][kArrays] = TimePasses(passes, libraryChecks.arrays, [&] { return library.Arrays(); }); },
               [&] { time[1][kArrays] = TimePasses(passes, floorChecks.arrays, [&] { return floor.Walk(); }); });
        inTurn([&] { time[0][kNames] = TimePasses(passes, libraryChecks.names, [&] { return library.Names(); }); },
               [&] { time[1][kNames] = TimePasses(passes, floorChecks.names, [&] { return floor.Names(); }); });
        inTurn([&] { time[0][kFree] += library.Free(); }, [&] { time[1][kFree] += floor.Free(); });

        if (!(libraryChecks == floorChecks) || walkThroughCalls != libraryChecks.walk ||
            foundByHandle != model.regions || floorChecks.found != model.regions) {
            throw std::runtime_error(model.name + ": the library and the floor did not do the same work");
        }
        for (int side = 0; side < 2; ++side) {
            Samples& samples = side == 0 ? result.library : result.floor;
            for (int phase = 0; phase < kPhaseCount; ++phase) {
                const bool perImport = phase == kImport || phase == kFree;
                const bool timed = phase < kLiveBytes;
                const double perRegion = timed ? time[side][phase] / regions : time[side][phase];
                samples[phase].push_back(perImport ? perRegion / static_cast<double>(imports) : perRegion);
            }
        }
    }
    return result;
}

struct Options {
    int repetitions = 9;
    std::string csv;
    std::vector<std::string> models;
};

Options ReadOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if ((argument == "--repetitions" || argument == "--csv") && i + 1 < argc) {
            const std::string value = argv[++i];
            if (argument == "--csv") {
                options.csv = value;
            } else {
                options.repetitions = std::stoi(value);
                if (options.repetitions < 1) throw std::invalid_argument("--repetitions needs at least 1");
            }
        } else if (argument.rfind("--", 0) == 0) {
            throw std::invalid_argument("unknown option " + argument);
        } else {
            options.models.push_back(argument);
        }
    }
    if (options.models.empty()) {
        options.models = {
            "block:10", "block:20", "block:40", "block:60", "chain-ascending:1000000", "chain-descending:1000000"};
    }
    return options;
}

int Run(int argc, char** argv) {
    const Options options = ReadOptions(argc, argv);
    std::ofstream csv;
    if (!options.csv.empty()) {
        csv.open(options.csv);
        if (!csv) throw std::runtime_error("cannot write " + options.csv);
        csv << "model,regions,phase,library,floor,ratio,repetitions\n";
    }
    std::printf("%-26s %9s  %-36s %10s %10s %7s\n", "model", "regions", "per region", "library", "floor", "ratio");
    for (const std::string& modelName : options.models) {
        const Model model = MakeModel(modelName);
        const ModelResult result = Measure(model, options.repetitions);
        for (int phase = 0; phase < kPhaseCount; ++phase) {
            const double library = Median(result.library[phase]);
            const double floor = Median(result.floor[phase]);
            std::printf("%-26s %9zu  %-36s %10.1f %10.1f %6.2fx\n", model.name.c_str(), model.regions,
                        kPhases[phase].title, library, floor, library / floor);
            if (csv.is_open()) {
                csv << model.name << ',' << model.regions << ',' << kPhases[phase].key << ',' << library << ',' << floor
                    << ',' << library / floor << ',' << options.repetitions << '\n';
            }
        }
        std::fflush(stdout);
    }
    return 0;
}

}  // namespace
}  // namespace rcbench

int main(int argc, char** argv) {
    if (!rcbench::kMeasurableBuild) {
        std::fprintf(stderr,
                     "regioncatalog_bench: this is an unoptimised or sanitizer build, whose timings say nothing of the "
                     "library. Configure with -DCMAKE_BUILD_TYPE=Release and without REGIONCATALOG_SANITIZE.\n");
        return 2;
    }
    try {
        return rcbench::Run(argc, argv);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "regioncatalog_bench: %s\n", error.what());
        return 1;
    }
}
