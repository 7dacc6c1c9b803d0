#include "regioncatalog.h"
#include <cstdio>
int main() {
    RegionCatalogHandle catalog = nullptr;
    CKRC_CreateRegionCatalog(&catalog);
    RegionIteratorHandle regions = nullptr;
    CKRC_GetRegions(catalog, &regions);
    std::printf("%zu regions\n", IRegionIterator_Count(regions));
    CKRC_FreeRegionCatalog(catalog);
}
