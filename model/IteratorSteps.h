// The steps of a region iterator of any implementation, as the exported functions take them. A walk
// through the exports steps an iterator some ten times a region; the library's own two iterator
// classes are stepped without the virtual call, any other iterator through its interface.
#pragma once

#include "Region.h"
#include "RegionCatalog.h"

namespace Kvr {
namespace DataInterfaces {

inline bool NextRegion(IIterator<IRegion>* iterator) {
    if (auto* bounds = AsLibraryObject<CKORVANRegionIterator>(iterator)) return bounds->Next(1);
    if (auto* catalogRegions = AsLibraryObject<CKORVANRegionIteratorMap>(iterator)) return catalogRegions->Next(1);
    return iterator->Next(1);
}

inline void ResetRegions(IIterator<IRegion>* iterator) {
    if (auto* bounds = AsLibraryObject<CKORVANRegionIterator>(iterator)) return bounds->Reset();
    if (auto* catalogRegions = AsLibraryObject<CKORVANRegionIteratorMap>(iterator)) return catalogRegions->Reset();
    iterator->Reset();
}

inline IRegion* CurrentRegion(IIterator<IRegion>* iterator) {
    if (auto* bounds = AsLibraryObject<CKORVANRegionIterator>(iterator)) return bounds->Current();
    if (auto* catalogRegions = AsLibraryObject<CKORVANRegionIteratorMap>(iterator)) return catalogRegions->Current();
    return iterator->Current();
}

}  // namespace DataInterfaces
}  // namespace Kvr
