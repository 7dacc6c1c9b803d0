// The arrays call alone on each of its roads, for the prefetch distances of
// regionarrays/PrefetchDistances.h: a block model read in place without a table of positions, the
// same with its last cell's region removed (in place with a table of positions), and behind a
// forwarding catalog (through the interfaces). Prints the median of the reads, in ns a region.
//   arrays_roads_bench [CELLS A SIDE, default 40] [READS, default 15]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <regioncatalog/InterfaceQuery.h>
#include <regioncatalog/RegionCatalogInterfaces.h>
#include <regioncatalog/regionarrays.h>

#include "BlockModel.h"
#include "fixtures/ForwardingCatalog.h"

namespace {

double MedianNsPerRegion(RegionCatalogInterface catalog, std::size_t regions, int reads) {
    std::vector<double> times;
    for (int read = 0; read < reads; ++read) {
        const auto start = std::chrono::steady_clock::now();
        RegionCatalogArrays* arrays = nullptr;
        if (RCCA_ReadCatalog(catalog, &arrays) != kRegionSuccess) std::abort();
        RCCA_FreeArrays(arrays);
        times.push_back(std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2] / static_cast<double>(regions);
}

}  // namespace

int main(int argc, char** argv) {
    const int cells = argc > 1 ? std::atoi(argv[1]) : 40;
    const int reads = argc > 2 ? std::atoi(argv[2]) : 15;
    rcbench::BlockModel model(cells);
    RegionCatalogHandle catalog = nullptr;
    CKRC_CreateRegionCatalog(&catalog);
    CKRC_AddMeshRegion(catalog, model.Root());
    RegionCatalogInterface face = nullptr;
    CKRC_GetIRegionCatalog(catalog, &face);
    rctest::ForwardingCatalog forwarding(face);
    const std::size_t regions = model.RegionCount();
    const double dense = MedianNsPerRegion(face, regions, reads);
    const double interfaces = MedianNsPerRegion(forwarding.Interface(), regions, reads);
    Kvr::SupportedInterface::QueryInterface<Kvr::DataInterfaces::Extended::IRegionCatalogWriteable>(
        reinterpret_cast<Kvr::DataInterfaces::IRegionCatalog*>(face))
        ->RemoveRegion(static_cast<std::int32_t>(regions / 2));
    const double byPositions = MedianNsPerRegion(face, regions - 1, reads);
    std::printf("block:%d dense in place %.1f, in place by positions %.1f, through the interfaces %.1f ns a region\n",
                cells, dense, byPositions, interfaces);
    CKRC_FreeRegionCatalog(catalog);
}
