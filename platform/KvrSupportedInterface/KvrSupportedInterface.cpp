// Identity keys come from one process-wide registry of type names, so that equal keys mean exactly
// the same type: no hash, no collisions.
#include "KvrSupportedInterface.h"

#include <atomic>
#include <map>
#include <mutex>
#include <string>

namespace Kvr {
namespace SupportedInterface {
namespace {

// The runtime marks a type of internal linkage with a leading '*' in the name its type_info holds,
// and type_info::name() leaves that mark out, so the name is read as stored.
struct StoredTypeName : std::type_info {
    static const char* Of(const std::type_info& type) { return type.*&StoredTypeName::__name; }
};

class TypeKeyRegistry {
public:
    std::uintptr_t KeyOf(const std::type_info& type) {
        std::lock_guard<std::mutex> lock(mutex);
        const char* name = StoredTypeName::Of(type);
        // A type of internal linkage is one per type_info object, whatever its name says.
        if (name[0] == '*') {
            return keysByObject.try_emplace(&type, NextKey()).first->second;
        }
        return keysByName.try_emplace(name, NextKey()).first->second;
    }

private:
    std::uintptr_t NextKey() const { return keysByName.size() + keysByObject.size() + 1; }

    std::mutex mutex;
    std::map<std::string, std::uintptr_t, std::less<>> keysByName;
    std::map<const std::type_info*, std::uintptr_t> keysByObject;
};

TypeKeyRegistry& Registry() {
    // Never destroyed: modules may still make identities while the process runs its exit handlers.
    static TypeKeyRegistry* registry = new TypeKeyRegistry;
    return *registry;
}

std::atomic<void (*)(void)> unexpectedErrorHandler{nullptr};

}  // namespace

InterfaceID::InterfaceID(const std::type_info& type) : key(Registry().KeyOf(type)) {}

InterfaceID::~InterfaceID() = default;

UnknownInterface::UnknownInterface(const InterfaceID& refused) : refusedKey(refused.Key()) {}

UnknownInterface::UnknownInterface(const UnknownInterface& other) = default;

UnknownInterface& UnknownInterface::operator=(const UnknownInterface& other) = default;

UnknownInterface::~UnknownInterface() = default;

const char* UnknownInterface::what() const noexcept { return "interface not provided"; }

std::uintptr_t UnknownInterface::InterfaceKey() const noexcept { return refusedKey; }

void internal::HandleUnexpectedError() {
    if (auto handler = unexpectedErrorHandler.load()) {
        handler();
    }
}

}  // namespace SupportedInterface
}  // namespace Kvr

void (*KvrSetUnexpectedErrorHandler(void (*handler)(void)))(void) {
    return Kvr::SupportedInterface::unexpectedErrorHandler.exchange(handler);
}
