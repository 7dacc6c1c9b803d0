// A region's info asked for strictly. The library's own query reads any exception inside the
// question as "no info"; a companion that reads a catalog whole must not report a region as bare
// because the question failed (out of memory making an identity, say), so here it passes out.
#pragma once

#include <regioncatalog/InterfaceQuery.h>
#include <regioncatalog/RegionInterfaces.h>

namespace Kvr {
namespace Companions {

// The region's info, borrowed, or null when it has none; what the region throws passes out.
inline DataInterfaces::IRegionInfo* StrictInfoOf(DataInterfaces::IRegion& region) {
    const SupportedInterface::InterfaceID& identity = SupportedInterface::InterfaceIdOf<DataInterfaces::IRegionInfo>();
    if (!region.Supports(identity)) return nullptr;
    return static_cast<DataInterfaces::IRegionInfo*>(region.GetInterface(identity).object);
}

}  // namespace Companions
}  // namespace Kvr
