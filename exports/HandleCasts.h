// The one place where opaque handles of the C interface turn into the library's objects and back.
// A handle is always the object's address as the named interface.
#pragma once

#include "RegionCatalog.h"
#include <regioncatalog/RegionInterfaces.h>
#include <regioncatalog/regioncatalog.h>

namespace Kvr {
namespace DataInterfaces {

inline CKORVANRegionCatalog* AsCatalog(RegionCatalogHandle catalog) {
    return static_cast<CKORVANRegionCatalog*>(reinterpret_cast<IRegionCatalog*>(catalog));
}
inline RegionCatalogHandle ToHandle(CKORVANRegionCatalog* catalog) {
    return reinterpret_cast<RegionCatalogHandle>(static_cast<IRegionCatalog*>(catalog));
}
inline IRegionCatalog* AsRegionCatalog(RegionCatalogInterface catalog) {
    return reinterpret_cast<IRegionCatalog*>(catalog);
}
inline RegionCatalogInterface ToInterface(IRegionCatalog* catalog) {
    return reinterpret_cast<RegionCatalogInterface>(catalog);
}
inline RegionCatalogInterface ToInterface(RegionCatalogHandle catalog) {
    return reinterpret_cast<RegionCatalogInterface>(catalog);
}

inline IRegion* AsRegion(RegionHandle region) { return reinterpret_cast<IRegion*>(region); }
inline RegionHandle ToHandle(IRegion* region) { return reinterpret_cast<RegionHandle>(region); }
inline IRegionInfo* AsInfo(RegionInfoHandle info) { return reinterpret_cast<IRegionInfo*>(info); }
inline RegionInfoHandle ToHandle(IRegionInfo* info) { return reinterpret_cast<RegionInfoHandle>(info); }
inline IIterator<IRegion>* AsIterator(RegionIteratorHandle iterator) {
    return reinterpret_cast<IIterator<IRegion>*>(iterator);
}
inline RegionIteratorHandle ToHandle(IIterator<IRegion>* iterator) {
    return reinterpret_cast<RegionIteratorHandle>(iterator);
}
inline ResultCatalogHandle ToHandle(IResultCatalog* catalog) { return reinterpret_cast<ResultCatalogHandle>(catalog); }
inline IMeshRegion* AsMeshRegion(MeshRegionHandle root) { return reinterpret_cast<IMeshRegion*>(root); }
inline MeshRegionHandle ToHandle(IMeshRegion* root) { return reinterpret_cast<MeshRegionHandle>(root); }

}  // namespace DataInterfaces
}  // namespace Kvr
