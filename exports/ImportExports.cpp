// Exported import into a catalog and lookup in a catalog of any implementation.
#include <stdexcept>

#include "HandleCasts.h"
#include "InterfaceQuery.h"

using namespace Kvr::DataInterfaces;
using Kvr::SupportedInterface::QueryInterface;

RegionStatus CKRC_AddMeshRegion(RegionCatalogHandle catalog, MeshRegionHandle root) {
    if (!catalog || !root) return kRegionFailure;
    AsCatalog(catalog)->AddMeshRegion(AsMeshRegion(root));
    return kRegionSuccess;
}

namespace {

// Catalogs without the auxiliary face are searched with their own iterator, which is left on the
// region found.
IRegion* FindByWalking(IRegionCatalog* catalog, int64_t id) {
    IIterator<IRegion>* regions = catalog->GetRegions();
    regions->Reset();
    while (regions->Next(1)) {
        IRegion* region = regions->Current();
        if (region->Id() == id) return region;
    }
    return nullptr;
}

}  // namespace

RegionHandle IRegionCatalog_GetRegion(RegionCatalogInterface catalogInterface, int64_t id) {
    IRegionCatalog* catalog = AsRegionCatalog(catalogInterface);
    if (catalog == nullptr) throw std::invalid_argument("pRegionCatalog");
    if (auto* lookup = QueryInterface<IRegionCatalogAuxiliary>(catalog)) return ToHandle(lookup->GetRegion(id));
    return ToHandle(FindByWalking(catalog, id));
}
