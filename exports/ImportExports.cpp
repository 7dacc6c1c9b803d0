// Exported import into a catalog and lookup in a catalog of any implementation.
#include <stdexcept>

#include "HandleCasts.h"

using namespace Kvr::Companions;
using namespace Kvr::DataInterfaces;

RegionStatus CKRC_AddMeshRegion(RegionCatalogHandle catalog, MeshRegionHandle root) {
    if (!catalog || !root) return kRegionFailure;
    AsCatalog(catalog)->AddMeshRegion(AsMeshRegion(root));
    return kRegionSuccess;
}

RegionHandle IRegionCatalog_GetRegion(RegionCatalogInterface catalog, int64_t id) {
    if (catalog == nullptr) throw std::invalid_argument("pRegionCatalog");
    return ToHandle(FindRegion(AsRegionCatalog(catalog), id));
}
