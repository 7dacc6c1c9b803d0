// Keys, shared region pointers and the catalog's map: the types that the catalog, its regions and
// the import share.
#pragma once

#include <cstdint>
#include <map>

#include <boost/shared_ptr.hpp>

#include <regioncatalog/RegionInterfaces.h>

namespace Kvr {
namespace DataInterfaces {

// The 32-bit signed region id, sign-extended and read as unsigned: non-negative ids sort first,
// then negative ids, -1 last.
using RegionKey = std::uint64_t;
using RegionPtr = boost::shared_ptr<IRegion>;
using RegionMap = std::map<RegionKey, RegionPtr>;

inline RegionKey RegionKeyOf(std::int32_t id) { return static_cast<RegionKey>(static_cast<std::int64_t>(id)); }

}  // namespace DataInterfaces
}  // namespace Kvr
