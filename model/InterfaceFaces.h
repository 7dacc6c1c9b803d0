// The faces a library object answers for in the query protocol, as one table per class: Supports
// and GetInterface both read the table, so the identities they answer for cannot drift apart.
#pragma once

#include <cstddef>

#include <regioncatalog/InterfaceQuery.h>

namespace Kvr {
namespace DataInterfaces {

// One face of an `Object`: its identity, and where the object keeps it, converted as GetInterface
// hands it out; null when the object does not provide the face now.
template <class Object>
struct InterfaceFace {
    const SupportedInterface::InterfaceID& (*identity)();
    const void* (*of)(const Object& object);
};

// The row of `faces` whose identity has the key of `id`, or null.
template <class Object, std::size_t count>
const InterfaceFace<Object>* FindFace(const InterfaceFace<Object> (&faces)[count],
                                      const SupportedInterface::InterfaceID& id) {
    for (const InterfaceFace<Object>& face : faces) {
        if (face.identity() == id) return &face;
    }
    return nullptr;
}

}  // namespace DataInterfaces
}  // namespace Kvr
