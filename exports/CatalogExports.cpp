// Exported functions that create, free and open catalogs.
#include <new>

#include "HandleCasts.h"

using namespace Kvr::Companions;
using namespace Kvr::DataInterfaces;

// Out of memory, the two makers answer a failure or null rather than throw through a C function;
// the catalog's one allocation is then all that could fail.
static_assert(noexcept(CKORVANRegionCatalog()), "a catalog is made by its allocation alone");

RegionStatus CKRC_CreateRegionCatalog(RegionCatalogHandle* catalog) {
    if (catalog == nullptr) return kRegionFailure;  // nowhere to write: make nothing that would leak
    *catalog = ToHandle(new (std::nothrow) CKORVANRegionCatalog);
    return *catalog ? kRegionSuccess : kRegionFailure;
}

RegionCatalogInterface GET_IRegionCatalog(void) { return ToInterface(new (std::nothrow) CKORVANRegionCatalog); }

void CKRC_FreeRegionCatalog(RegionCatalogHandle catalog) { delete AsRegionCatalog(ToInterface(catalog)); }

void FREE_IRegionCatalog(RegionCatalogInterface catalog) { delete AsRegionCatalog(catalog); }

void CKRC_GetIRegionCatalog(RegionCatalogHandle catalog, RegionCatalogInterface* out) {
    if (out != nullptr) *out = ToInterface(catalog);
}

RegionStatus CKRC_GetRegions(RegionCatalogHandle catalog, RegionIteratorHandle* out) {
    if (out == nullptr) return kRegionFailure;
    *out = catalog ? ToHandle(AsCatalog(catalog)->GetRegions()) : nullptr;
    return *out ? kRegionSuccess : kRegionFailure;
}

RegionStatus CKRC_GetRegion(RegionCatalogHandle catalog, int64_t id, RegionHandle* out) {
    if (out == nullptr) return kRegionFailure;
    *out = catalog ? ToHandle(static_cast<IRegionCatalogAuxiliary*>(AsCatalog(catalog))->GetRegion(id)) : nullptr;
    return *out ? kRegionSuccess : kRegionFailure;
}

RegionIteratorHandle IRegionCatalog_GetRegions(RegionCatalogInterface catalog) {
    return catalog ? ToHandle(AsRegionCatalog(catalog)->GetRegions()) : nullptr;
}
