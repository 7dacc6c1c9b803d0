// The identity peer: a shared library apart from the test program and the region catalog, which
// builds identities of the same types in its own module and hands them out.
#pragma once

#include <cstdint>

#include <regioncatalog/KvrSupportedInterface.h>

#if defined(_WIN32)
#  if defined(IDENTITY_PEER_BUILD)
#    define IDENTITY_PEER_API __declspec(dllexport)
#  else
#    define IDENTITY_PEER_API __declspec(dllimport)
#  endif
#else
#  define IDENTITY_PEER_API __attribute__((visibility("default")))
#endif

// Types of external linkage, one in every module, whose mangled names hold an 'L' before digits
// where a misreading would take it for the mark of internal linkage: at the start of a global name
// ("7L2Cache"), inside one, at the end of an identifier before another ("3URL4Path"), after a
// substitution ("NS_6L2InfoE") and after a built-in type ("Ii7L2CacheE").
struct L2Cache {};
struct SharedL2Name {};
namespace rctest {
struct SharedL2Name {};
struct URL {
    struct Path {};
};
struct L2Info {};
template <class... Parts>
struct Box {};
}  // namespace rctest

namespace identity_peer {

// The twelve types that have an identity accessor.
enum class IdentifiedType {
    IRegion,
    IRegionInfo,
    IRegionCatalog,
    IRegionCatalogAuxiliary,
    IRegionCatalogWriteable,
    IResultCatalog,
    IMesh,
    IMeshAuxiliary,
    IMeshBulkNodeAuxiliary,
    IMeshBulkElementAuxiliary,
    CKORVANRegionCatalog,
    CKORVANRegion,
};
constexpr int kIdentifiedTypeCount = 12;

// This module's own accessor object for `type`.
IDENTITY_PEER_API const Kvr::SupportedInterface::InterfaceID& PeerIdentityOf(IdentifiedType type);

// This module's accessor object for rctest::{anonymous}::ModulePrivate, a type of internal linkage
// whose qualified name a test program may give a type of its own.
IDENTITY_PEER_API const Kvr::SupportedInterface::InterfaceID& PeerPrivateIdentity();

// This module's accessor object for a class local to rctest::FunctionLocalIdentity, a function of
// internal linkage that a test program may define with the same name.
IDENTITY_PEER_API const Kvr::SupportedInterface::InterfaceID& PeerFunctionLocalIdentity();

// The shared types above, and the boxes of them that put their names after other parts.
enum class SharedType { GlobalL2Cache, GlobalSharedL2Name, SharedL2Name, UrlPath, BoxOfL2Info, BoxOfIntAndL2Cache };

// This module's accessor object for `type`.
IDENTITY_PEER_API const Kvr::SupportedInterface::InterfaceID& PeerSharedIdentity(SharedType type);

}  // namespace identity_peer
