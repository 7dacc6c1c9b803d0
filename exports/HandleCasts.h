// The catalog library's own handle casts: a handle of one of its catalogs to its class and back. A
// handle is always the object's address as the named interface; the casts between handles and
// interfaces are the ones every module uses (companions/CompanionHandleCasts.h).
#pragma once

#include <regioncatalog/regioncatalog.h>

#include "CompanionHandleCasts.h"
#include "RegionCatalog.h"

namespace Kvr {
namespace DataInterfaces {

inline CKORVANRegionCatalog* AsCatalog(RegionCatalogHandle catalog) {
    return static_cast<CKORVANRegionCatalog*>(Companions::AsRegionCatalog(Companions::ToInterface(catalog)));
}
inline RegionCatalogHandle ToHandle(CKORVANRegionCatalog* catalog) {
    return reinterpret_cast<RegionCatalogHandle>(static_cast<IRegionCatalog*>(catalog));
}

}  // namespace DataInterfaces
}  // namespace Kvr
