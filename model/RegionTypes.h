// Keys, shared region pointers and the catalog's map: the types that the catalog, its regions and
// the import share, and the test that tells the library's own objects from a caller's.
#pragma once

#include <cstdint>
#include <map>
#include <type_traits>
#include <typeinfo>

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

// `object` as the library's own class `Own`, or null when it is null or of another implementation.
// `Own` is final, so comparing types is exact and cheaper than a dynamic cast.
template <class Own, class Interface>
Own* AsLibraryObject(Interface* object) {
    static_assert(std::is_final<Own>::value, "only a final class is told by its exact type");
    return object != nullptr && typeid(*object) == typeid(Own) ? static_cast<Own*>(object) : nullptr;
}

}  // namespace DataInterfaces
}  // namespace Kvr
