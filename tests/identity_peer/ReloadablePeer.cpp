// A module that tests load and unload at run time, making identities of its own while it is loaded.
#include <cstdint>

#include <regioncatalog/InterfaceQuery.h>
#include <regioncatalog/RegionInterfaces.h>

#if defined(_WIN32)
#  define RELOADABLE_PEER_API __declspec(dllexport)
#else
#  define RELOADABLE_PEER_API __attribute__((visibility("default")))
#endif

namespace {
class ModulePrivate {};
}  // namespace

using Kvr::SupportedInterface::InterfaceIdOf;

extern "C" RELOADABLE_PEER_API std::uintptr_t ReloadablePeerPrivateKey() {
    return InterfaceIdOf<ModulePrivate>().Key();
}

extern "C" RELOADABLE_PEER_API std::uintptr_t ReloadablePeerRegionKey() {
    return InterfaceIdOf<Kvr::DataInterfaces::IRegion>().Key();
}
