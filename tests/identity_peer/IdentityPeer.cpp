// Identities made in this module with the same accessor template as the library's.
#include "IdentityPeer.h"

#include <stdexcept>

#include <regioncatalog/InterfaceQuery.h>
#include <regioncatalog/MeshInterfaces.h>
#include "Region.h"
#include "RegionCatalog.h"
#include <regioncatalog/RegionInterfaces.h>

namespace rctest {
namespace {
class ModulePrivate {};
}  // namespace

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
        case IdentifiedType::IRegion: return InterfaceIdOf<di::IRegion>();
        case IdentifiedType::IRegionInfo: return InterfaceIdOf<di::IRegionInfo>();
        case IdentifiedType::IRegionCatalog: return InterfaceIdOf<di::IRegionCatalog>();
        case IdentifiedType::IRegionCatalogAuxiliary: return InterfaceIdOf<di::IRegionCatalogAuxiliary>();
        case IdentifiedType::IRegionCatalogWriteable: return InterfaceIdOf<di::Extended::IRegionCatalogWriteable>();
        case IdentifiedType::IResultCatalog: return InterfaceIdOf<di::IResultCatalog>();
        case IdentifiedType::IMesh: return InterfaceIdOf<di::IMesh>();
        case IdentifiedType::IMeshAuxiliary: return InterfaceIdOf<di::IMeshAuxiliary>();
        case IdentifiedType::IMeshBulkNodeAuxiliary: return InterfaceIdOf<di::IMeshBulkNodeAuxiliary>();
        case IdentifiedType::IMeshBulkElementAuxiliary: return InterfaceIdOf<di::IMeshBulkElementAuxiliary>();
        case IdentifiedType::CKORVANRegionCatalog: return InterfaceIdOf<di::CKORVANRegionCatalog>();
        case IdentifiedType::CKORVANRegion: return InterfaceIdOf<di::CKORVANRegion>();
    }
    throw std::out_of_range("IdentifiedType");
}

const InterfaceID& PeerPrivateIdentity() { return InterfaceIdOf<rctest::ModulePrivate>(); }

const InterfaceID& PeerFunctionLocalIdentity() { return rctest::FunctionLocalIdentity(); }

const InterfaceID& PeerSharedL2NameIdentity() { return InterfaceIdOf<rctest::SharedL2Name>(); }

const InterfaceID& PeerUrlPathIdentity() { return InterfaceIdOf<rctest::URL::Path>(); }

}  // namespace identity_peer
