// Identities of a module that is loaded, unloaded and loaded again: its types of external linkage
// keep the key that live identities elsewhere hold, and a type of internal linkage never gets a key
// given before, even where the module comes back at the same address.
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#if defined(_WIN32)
#  define WIN32_LEAN_AND_MEAN
#  include <windows.h>
#else
#  include <dlfcn.h>
#endif

#include <regioncatalog/InterfaceQuery.h>
#include <regioncatalog/RegionInterfaces.h>

namespace rctest {
namespace {

// The test module while it is loaded.
class LoadedPeer {
public:
    LoadedPeer() {
#if defined(_WIN32)
        module = LoadLibraryA(RELOADABLE_PEER_FILE);
#else
        module = dlopen(RELOADABLE_PEER_FILE, RTLD_NOW | RTLD_LOCAL);
#endif
    }
    ~LoadedPeer() {
        if (module == nullptr) return;
#if defined(_WIN32)
        FreeLibrary(module);
#else
        dlclose(module);
#endif
    }
    LoadedPeer(const LoadedPeer&) = delete;
    LoadedPeer& operator=(const LoadedPeer&) = delete;

    bool Loaded() const { return module != nullptr; }

    // Calls the module's function `name`, which answers a key.
    std::uintptr_t Key(const char* name) const {
        using KeyFunction = std::uintptr_t (*)();
#if defined(_WIN32)
        const auto function = reinterpret_cast<KeyFunction>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
#else
        const auto function = reinterpret_cast<KeyFunction>(dlsym(module, name));
#endif
        if (function == nullptr) {
            ADD_FAILURE() << "the module exports no " << name;
            return 0;
        }
        return function();
    }

private:
#if defined(_WIN32)
    HMODULE module;
#else
    void* module;
#endif
};

TEST(InterfaceIdentityReload, KeysOfAnUnloadedModuleAreNeverGivenToAnotherType) {
    const std::uintptr_t regionKey = Kvr::SupportedInterface::InterfaceIdOf<Kvr::DataInterfaces::IRegion>().Key();
    std::uintptr_t earlierPrivateKey = 0;
    for (int load = 0; load < 3; ++load) {
        SCOPED_TRACE("load " + std::to_string(load));
        const LoadedPeer peer;
        ASSERT_TRUE(peer.Loaded()) << RELOADABLE_PEER_FILE;
        EXPECT_EQ(peer.Key("ReloadablePeerRegionKey"), regionKey);
        const std::uintptr_t privateKey = peer.Key("ReloadablePeerPrivateKey");
        EXPECT_NE(privateKey, regionKey);
        EXPECT_GT(privateKey, earlierPrivateKey) << "keys only grow: none is given twice";
        earlierPrivateKey = privateKey;
    }
}

}  // namespace
}  // namespace rctest
