// The one place where a companion turns the catalog's opaque handles into the interfaces behind them
// and back. The catalog defines each handle as the address of its interface (regioncatalog.h); the
// catalog library's own casts stay in its exports/.
#pragma once

#include <regioncatalog/MeshInterfaces.h>
#include <regioncatalog/RegionInterfaces.h>
#include <regioncatalog/regioncatalog.h>

namespace Kvr {
namespace Companions {

inline DataInterfaces::IRegion* AsRegion(RegionHandle region) {
    return reinterpret_cast<DataInterfaces::IRegion*>(region);
}
inline RegionHandle ToRegionHandle(DataInterfaces::IRegion* region) { return reinterpret_cast<RegionHandle>(region); }
inline DataInterfaces::IRegionCatalog* AsRegionCatalog(RegionCatalogInterface catalog) {
    return reinterpret_cast<DataInterfaces::IRegionCatalog*>(catalog);
}
// The catalog reads a root handle as the address of its IMeshRegion.
inline MeshRegionHandle ToMeshRegionHandle(DataInterfaces::IMeshRegion* root) {
    return reinterpret_cast<MeshRegionHandle>(root);
}

}  // namespace Companions
}  // namespace Kvr
