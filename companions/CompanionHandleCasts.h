// The one place where the catalog's opaque handles turn into the interfaces behind them and back, for
// the catalog library's exports and for every companion. The catalog defines each handle as the
// address of its interface (regioncatalog.h); the casts to the catalog library's own classes stay in
// its exports/HandleCasts.h.
#pragma once

#include <regioncatalog/MeshInterfaces.h>
#include <regioncatalog/RegionInterfaces.h>
#include <regioncatalog/regioncatalog.h>

namespace Kvr {
namespace Companions {

inline DataInterfaces::IRegionCatalog* AsRegionCatalog(RegionCatalogInterface catalog) {
    return reinterpret_cast<DataInterfaces::IRegionCatalog*>(catalog);
}
inline RegionCatalogInterface ToInterface(DataInterfaces::IRegionCatalog* catalog) {
    return reinterpret_cast<RegionCatalogInterface>(catalog);
}
// A catalog of the library is handed out at the address of its IRegionCatalog: its handle is its
// interface.
inline RegionCatalogInterface ToInterface(RegionCatalogHandle catalog) {
    return reinterpret_cast<RegionCatalogInterface>(catalog);
}

inline DataInterfaces::IRegion* AsRegion(RegionHandle region) {
    return reinterpret_cast<DataInterfaces::IRegion*>(region);
}
inline RegionHandle ToHandle(DataInterfaces::IRegion* region) { return reinterpret_cast<RegionHandle>(region); }
inline DataInterfaces::IRegionInfo* AsInfo(RegionInfoHandle info) {
    return reinterpret_cast<DataInterfaces::IRegionInfo*>(info);
}
inline RegionInfoHandle ToHandle(DataInterfaces::IRegionInfo* info) { return reinterpret_cast<RegionInfoHandle>(info); }
inline DataInterfaces::IIterator<DataInterfaces::IRegion>* AsIterator(RegionIteratorHandle iterator) {
    return reinterpret_cast<DataInterfaces::IIterator<DataInterfaces::IRegion>*>(iterator);
}
inline RegionIteratorHandle ToHandle(DataInterfaces::IIterator<DataInterfaces::IRegion>* iterator) {
    return reinterpret_cast<RegionIteratorHandle>(iterator);
}
inline ResultCatalogHandle ToHandle(DataInterfaces::IResultCatalog* catalog) {
    return reinterpret_cast<ResultCatalogHandle>(catalog);
}
// The catalog reads a root handle as the address of its IMeshRegion.
inline DataInterfaces::IMeshRegion* AsMeshRegion(MeshRegionHandle root) {
    return reinterpret_cast<DataInterfaces::IMeshRegion*>(root);
}
inline MeshRegionHandle ToHandle(DataInterfaces::IMeshRegion* root) { return reinterpret_cast<MeshRegionHandle>(root); }

}  // namespace Companions
}  // namespace Kvr
