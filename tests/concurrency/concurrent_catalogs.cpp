// Separate catalogs on 16 threads at once: first the first use of every interface identity, raced
// from all threads together, then rounds in which each thread makes a catalog, imports a block
// model into it, walks it, looks every region up and frees it. Each thread checks what it read; the
// ThreadSanitizer build (linux-tsan) checks that nothing is shared unsynchronised.
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#if defined(_WIN32)
#  include <windows.h>  // before oleauto.h, which needs its types
#  include <oleauto.h>
#endif

#include <regioncatalog/regioncatalog.h>

#include "BlockModel.h"
#include "fixtures/InterfaceNames.h"

namespace {

using namespace rctest;

constexpr int kThreads = 16;
constexpr int kRounds = 2;
constexpr int kCellsPerSide = 5;

std::atomic<int> failures{0};

void Check(bool holds, int thread, const std::string& what) {
    if (holds) return;
    ++failures;
    std::fprintf(stderr, "thread %d: %s\n", thread, what.c_str());
}

// Lets every thread go at the same moment.
class StartingLine {
public:
    void Arrive() {
        ++arrived;
        while (arrived.load() < kThreads) std::this_thread::yield();
    }

private:
    std::atomic<int> arrived{0};
};

RegionCatalogHandle NewCatalog(int thread) {
    if (thread % 2 == 0) return reinterpret_cast<RegionCatalogHandle>(GET_IRegionCatalog());
    RegionCatalogHandle catalog = nullptr;
    Check(CKRC_CreateRegionCatalog(&catalog) == kRegionSuccess, thread, "CKRC_CreateRegionCatalog failed");
    return catalog;
}

using IdentityOf = const InterfaceID& (*)();
const IdentityOf kIdentities[] = {InterfaceIdOf<IRegion>,
                                  InterfaceIdOf<IRegionInfo>,
                                  InterfaceIdOf<IRegionCatalog>,
                                  InterfaceIdOf<IRegionCatalogAuxiliary>,
                                  InterfaceIdOf<IRegionCatalogWriteable>,
                                  InterfaceIdOf<IResultCatalog>,
                                  InterfaceIdOf<IMesh>,
                                  InterfaceIdOf<IMeshAuxiliary>,
                                  InterfaceIdOf<IMeshBulkNodeAuxiliary>,
                                  InterfaceIdOf<IMeshBulkElementAuxiliary>};
constexpr int kIdentityCount = static_cast<int>(sizeof(kIdentities) / sizeof(kIdentities[0]));

// Every identity, asked of a catalog and of a region: in both modules the first use of each identity
// runs here, on all threads at once. Each thread starts at another identity, and half of them with
// the region, so that different identities are first built on different threads at the same time.
// The region's query compares the region identities, the catalog's the catalog identities.
void AskEveryIdentity(RegionCatalogHandle catalog, RegionHandle root, int thread) {
    auto* catalogObject = static_cast<ISupportedInterface*>(reinterpret_cast<IRegionCatalog*>(catalog));
    auto* region = static_cast<ISupportedInterface*>(reinterpret_cast<IRegion*>(root));
    ISupportedInterface* const objects[] = {thread % 2 == 0 ? catalogObject : region,
                                            thread % 2 == 0 ? region : catalogObject};
    int catalogFaces = 0;
    int regionFaces = 0;
    for (int k = 0; k < kIdentityCount; ++k) {
        const InterfaceID& identity = kIdentities[(k + thread) % kIdentityCount]();
        for (ISupportedInterface* object : objects) {
            if (!object->Supports(identity)) continue;
            Check(object->GetInterface(identity).object != nullptr, thread, "a supported face is null");
            ++(object == catalogObject ? catalogFaces : regionFaces);
        }
    }
    Check(IRegionCatalog_GetRegion(reinterpret_cast<RegionCatalogInterface>(catalog), 0) == root, thread,
          "the lookups differ");
    Check(IRegion_GetRegionInfo(root) != nullptr, thread, "the root has no info");
    // The catalog's three faces; the region itself, its info and its block mesh.
    Check(catalogFaces == 3 && regionFaces == 3, thread,
          "faces provided: catalog " + std::to_string(catalogFaces) + ", region " + std::to_string(regionFaces));
}

void RaceFirstIdentityUse(int thread, StartingLine& line) {
    rcbench::BlockModel model(1);
    const RegionCatalogHandle catalog = NewCatalog(thread);
    Check(CKRC_AddMeshRegion(catalog, model.Root()) == kRegionSuccess, thread, "the import failed");
    // This lookup asks for no identity.
    RegionHandle root = nullptr;
    Check(CKRC_GetRegion(catalog, 0, &root) == kRegionSuccess, thread, "no root region");
    line.Arrive();
    AskEveryIdentity(catalog, root, thread);
    CKRC_FreeRegionCatalog(catalog);
}

std::string Narrow(wchar_t* text) {
    std::string narrow;
    for (const wchar_t* c = text; *c != L'\0'; ++c) narrow.push_back(static_cast<char>(*c));
    return narrow;
}

// Walks the catalog: ids 0 to count - 1 in order, each named by its id, each bounding region the one
// that a lookup of its id finds.
void WalkAndLookUp(RegionCatalogHandle catalog, std::size_t count, int thread) {
    RegionIteratorHandle regions = nullptr;
    Check(CKRC_GetRegions(catalog, &regions) == kRegionSuccess, thread, "CKRC_GetRegions failed");
    Check(IRegionIterator_Count(regions) == count, thread, "the catalog holds another count");
    std::int64_t expectedId = 0;
    IRegionIterator_Reset(regions);
    while (IRegionIterator_Next(regions)) {
        const RegionHandle region = IRegionIterator_Current(regions);
        Check(IRegion_Id(region) == expectedId, thread, "the walk meets region " + std::to_string(IRegion_Id(region)));
        wchar_t* name = IRegionInfo_GetName(IRegion_GetRegionInfo(region));
        Check(Narrow(name) == std::to_string(expectedId), thread, "a region is named " + Narrow(name));
        SysFreeString(name);
        const RegionIteratorHandle bounds = IRegion_GetBounds(region);
        IRegionIterator_Reset(bounds);
        while (IRegionIterator_Next(bounds)) {
            const RegionHandle bound = IRegionIterator_Current(bounds);
            RegionHandle found = nullptr;
            Check(CKRC_GetRegion(catalog, IRegion_Id(bound), &found) == kRegionSuccess && found == bound, thread,
                  "a bounding region is not the one its id finds");
        }
        ++expectedId;
    }
    Check(expectedId == static_cast<std::int64_t>(count), thread, "the walk ended early");
}

void ImportWalkAndFree(int thread, StartingLine& line) {
    rcbench::BlockModel model(kCellsPerSide);
    line.Arrive();
    for (int round = 0; round < kRounds; ++round) {
        const RegionCatalogHandle catalog = NewCatalog(thread + round);
        Check(CKRC_AddMeshRegion(catalog, model.Root()) == kRegionSuccess, thread, "the import failed");
        WalkAndLookUp(catalog, model.RegionCount(), thread);
        if (thread % 2 == 0) {
            CKRC_FreeRegionCatalog(catalog);
        } else {
            FREE_IRegionCatalog(reinterpret_cast<RegionCatalogInterface>(catalog));
        }
    }
}

template <class Work>
void OnEveryThread(Work work) {
    StartingLine line;
    std::vector<std::thread> threads;
    for (int thread = 0; thread < kThreads; ++thread) {
        threads.emplace_back([&work, &line, thread] {
            try {
                work(thread, line);
            } catch (const std::exception& error) {
                Check(false, thread, std::string("exception: ") + error.what());
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
}

}  // namespace

int main() {
    OnEveryThread(RaceFirstIdentityUse);
    OnEveryThread(ImportWalkAndFree);
    if (failures.load() != 0) return 1;
    std::printf("%d threads: every catalog read back as made\n", kThreads);
    return 0;
}
