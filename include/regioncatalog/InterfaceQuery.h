/// \file
/// The interface-query protocol: the base of every queryable object, the result of a query, the
/// library's own exception-absorbing form of the question, and the typed query that asks and fetches
/// in one call. Identities and their accessor come from the interface-support library.
#pragma once

#include <type_traits>

#include <regioncatalog/InterfaceVisibility.h>
#include <regioncatalog/KvrSupportedInterface.h>

namespace Kvr {
namespace SupportedInterface {

/// The result of GetInterface. `id` is the provider's own accessor object for the interface given,
/// alive until the provider's module unloads; `object` converts straight to the requested type.
struct InterfacePointer {
    const InterfaceID* id;  ///< the provider's accessor object for the interface
    void* object;           ///< the face, ready to convert to the requested type
};
static_assert(std::is_standard_layout<InterfacePointer>::value && std::is_trivially_copyable<InterfacePointer>::value,
              "InterfacePointer crosses modules as two plain pointers");
static_assert(sizeof(InterfacePointer) == 2 * sizeof(void*), "InterfacePointer is two pointers, id then object");

/// Implemented by every queryable object (the library's catalogs and regions, and callers' own).
/// No base.
class RC_INTERFACE_TYPE ISupportedInterface {
public:
    virtual ~ISupportedInterface() {}                        ///< slot 0: destroys the whole object
    virtual bool Supports(const InterfaceID& id) const = 0;  ///< slot 1: true if `id` is provided; no side effect
    /// slot 2: the face for `id`, borrowed; throws UnknownInterface
    virtual InterfacePointer GetInterface(const InterfaceID& id) = 0;
};

/// Asks `object` (not null) whether it provides T. Any exception inside the query is reported through
/// HandleUnexpectedError and read as "not provided".
template <class T>
bool SupportsInterface(const ISupportedInterface* object) {
    try {
        return object->Supports(InterfaceIdOf<T>());
    } catch (...) {
        internal::HandleUnexpectedError();
        return false;
    }
}

/// The whole query: T's face of `object`, borrowed, or null when `object` is null or does not provide
/// T. The question goes through SupportsInterface; after a yes, GetInterface's exceptions pass out.
template <class T>
T* QueryInterface(ISupportedInterface* object) {
    if (object == nullptr || !SupportsInterface<T>(object)) return nullptr;
    return static_cast<T*>(object->GetInterface(InterfaceIdOf<T>()).object);
}

}  // namespace SupportedInterface
}  // namespace Kvr
