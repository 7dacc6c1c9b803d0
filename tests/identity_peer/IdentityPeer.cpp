// Identities made in this module with the same accessor template as the library's.
#include "IdentityPeer.h"

#include <stdexcept>

#include <regioncatalog/InterfaceQuery.h>
#include <regioncatalog/MeshInterfaces.h>
#include <regioncatalog/RegionInterfaces.h>

#include "Region.h"
#include "RegionCatalog.h"

namespace rctest {
namespace {
// The unnamed namespace makes this a different type from one of the same qualified name in another
// module.
class ModulePrivate {};
}  // namespace

// Being static gives the function internal linkage, and Local takes its identity from the function
// around it. A function of the same name elsewhere therefore has a Local of its own, a different
// type.
static const Kvr::SupportedInterface::InterfaceID& FunctionLocalIdentity() {
    class Local {};
    return Kvr::SupportedInterface::InterfaceIdOf<Local>();
}
}  // namespace rctest

namespace identity_peer {

using Kvr::SupportedInterface::InterfaceID;
using Kvr::SupportedInterface::InterfaceIdOf;
namespace di = Kvr::DataInterfaces;

const InterfaceID& PeerIdentityOf(IdentifiedType type) {
    switch (type) {
        case IdentifiedType::IRegion:
            return InterfaceIdOf<di::IRegion>();
        case IdentifiedType::IRegionInfo:
            return InterfaceIdOf<di::IRegionInfo>();
        case IdentifiedType::IRegionCatalog:
            return InterfaceIdOf<di::IRegionCatalog>();
        case IdentifiedType::IRegionCatalogAuxiliary:
            return InterfaceIdOf<di::IRegionCatalogAuxiliary>();
        case IdentifiedType::IRegionCatalogWriteable:
            return InterfaceIdOf<di::Extended::IRegionCatalogWriteable>();
        case IdentifiedType::IResultCatalog:
            return InterfaceIdOf<di::IResultCatalog>();
        case IdentifiedType::IMesh:
            return InterfaceIdOf<di::IMesh>();
        case IdentifiedType::IMeshAuxiliary:
            return InterfaceIdOf<di::IMeshAuxiliary>();
        case IdentifiedType::IMeshBulkNodeAuxiliary:
            return InterfaceIdOf<di::IMeshBulkNodeAuxiliary>();
        case IdentifiedType::IMeshBulkElementAuxiliary:
            return InterfaceIdOf<di::IMeshBulkElementAuxiliary>();
        case IdentifiedType::CKORVANRegionCatalog:
            return InterfaceIdOf<di::CKORVANRegionCatalog>();
        case IdentifiedType::CKORVANRegion:
            return InterfaceIdOf<di::CKORVANRegion>();
    }
    throw std::out_of_range("IdentifiedType");
}

const InterfaceID& PeerPrivateIdentity() { return InterfaceIdOf<rctest::ModulePrivate>(); }

const InterfaceID& PeerFunctionLocalIdentity() { return rctest::FunctionLocalIdentity(); }

const InterfaceID& PeerSharedIdentity(SharedType type) {
    switch (type) {
        case SharedType::GlobalL2Cache:
            return InterfaceIdOf<::L2Cache>();
        case SharedType::GlobalSharedL2Name:
            return InterfaceIdOf<::SharedL2Name>();
        case SharedType::SharedL2Name:
            return InterfaceIdOf<rctest::SharedL2Name>();
        case SharedType::UrlPath:
            return InterfaceIdOf<rctest::URL::Path>();
        case SharedType::BoxOfL2Info:
            return InterfaceIdOf<rctest::Box<rctest::L2Info>>();
        case SharedType::BoxOfIntAndL2Cache:
            return InterfaceIdOf<rctest::Box<int, ::L2Cache>>();
    }
    throw std::out_of_range("SharedType");
}

}  // namespace identity_peer
