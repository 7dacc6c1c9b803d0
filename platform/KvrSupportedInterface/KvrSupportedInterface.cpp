// Identity keys come from one process-wide registry of the live identities, grouped by type, so that
// equal keys mean exactly the same type: no hash, no collisions. A type of external linkage is one
// type in every module, whatever its visibility, so it is found by its name; a type of internal
// linkage is one per module, so it is found by the address of its type information. Type
// information is compared the same way whatever the compiler and standard library of each module:
// by its public name, the mangled name of the Itanium C++ ABI that all our targets use.
//
// A group compares against the type information of one of its own live identities, whose module is
// therefore still loaded: an address of type information cannot pass to another type while its
// group lives. A group goes with the last identity of its type and the registry with the
// last identity of all, so that a module loaded and unloaded again and again leaves nothing behind,
// and an identity made during exit, after the others are gone, starts a registry of its own.
#include <regioncatalog/KvrSupportedInterface.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace Kvr {
namespace SupportedInterface {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Whether a mangled type name names a type of internal linkage: one in an unnamed namespace (the
// reserved identifier "_GLOBAL__N_1"), or one local to a function of internal linkage, whose name
// carries the mark "L" before its length-prefixed identifier. Identifiers are skipped by their
// length, so that their text is never read as a mark; the digits of substitutions, template
// parameters, discriminators, array bounds and literals are plain numbers. Where a name leaves
// doubt (a literal of class type also starts "L<digit>"), the type counts as internal: identities
// of it are then told apart between modules, which is safe; the other error would not be.
bool HasInternalLinkage(const char* name) {
    if (std::strstr(name, "_GLOBAL__N_1") != nullptr) return true;
    const char* end = name + std::strlen(name);
    char before = '\0';
    for (const char* at = name; at != end;) {
        if (*at == 'L' && IsDigit(at[1])) return true;
        if (!IsDigit(*at)) {
            before = *at++;
            continue;
        }
        char* digitsEnd = nullptr;
        const unsigned long length = std::strtoul(at, &digitsEnd, 10);
        const bool number = std::strchr("STA_", before) != nullptr || (before >= 'a' && before <= 'z');
        const bool identifier = !number && length <= static_cast<unsigned long>(end - digitsEnd);
        at = identifier ? digitsEnd + length : digitsEnd;
        before = identifier ? 'E' : '0';
    }
    return false;
}

class TypeKeyRegistry {
public:
    std::uintptr_t Add(const InterfaceID* identity, const std::type_info& type) {
        const bool internal = HasInternalLinkage(type.name());
        const auto group = std::find_if(groups.begin(), groups.end(), [&](const TypeGroup& candidate) {
            const std::type_info* member = candidate.members.front().type;
            return internal ? member == &type : !candidate.internal && std::strcmp(member->name(), type.name()) == 0;
        });
        if (group != groups.end()) {
            group->members.push_back(Member{identity, &type});
            return group->key;
        }
        groups.push_back(TypeGroup{lastKey + 1, internal, {}});
        try {
            groups.back().members.push_back(Member{identity, &type});
        } catch (...) {
            groups.pop_back();
            throw;
        }
        return ++lastKey;
    }

    void Remove(const InterfaceID* identity) noexcept {
        for (auto group = groups.begin(); group != groups.end(); ++group) {
            auto& members = group->members;
            const auto member = std::find_if(members.begin(), members.end(),
                                             [&](const Member& candidate) { return candidate.identity == identity; });
            if (member == members.end()) continue;
            members.erase(member);
            if (members.empty()) groups.erase(group);
            return;
        }
    }

    bool Empty() const noexcept { return groups.empty(); }

private:
    struct Member {
        const InterfaceID* identity;
        const std::type_info* type;
    };
    struct TypeGroup {
        std::uintptr_t key;
        bool internal;
        std::vector<Member> members;  // never empty
    };

    std::vector<TypeGroup> groups;
    // Keys only grow, and outlive the registry: a key that went with its type is never given again
    // while this library stays loaded.
    static std::uintptr_t lastKey;
};

std::uintptr_t TypeKeyRegistry::lastKey = 0;

// Plain pointer and spin lock: both constant-initialized and never destroyed, so that identities
// made or destroyed by the last exit handlers still find them. The lock is held only while an
// identity is made or destroyed.
TypeKeyRegistry* registry = nullptr;
std::atomic_flag registryBusy = ATOMIC_FLAG_INIT;

class RegistryLock {
public:
    RegistryLock() noexcept {
        while (registryBusy.test_and_set(std::memory_order_acquire)) std::this_thread::yield();
    }
    ~RegistryLock() { registryBusy.clear(std::memory_order_release); }
    RegistryLock(const RegistryLock&) = delete;
    RegistryLock& operator=(const RegistryLock&) = delete;
};

std::uintptr_t Register(const InterfaceID* identity, const std::type_info& type) {
    const RegistryLock lock;
    if (registry == nullptr) registry = new TypeKeyRegistry;
    try {
        return registry->Add(identity, type);
    } catch (...) {
        if (registry->Empty()) {
            delete registry;
            registry = nullptr;
        }
        throw;
    }
}

void Unregister(const InterfaceID* identity) noexcept {
    const RegistryLock lock;
    registry->Remove(identity);
    if (registry->Empty()) {
        delete registry;
        registry = nullptr;
    }
}

std::atomic<void (*)(void)> unexpectedErrorHandler{nullptr};

}  // namespace

InterfaceID::InterfaceID(const std::type_info& type) : key(Register(this, type)) {}

InterfaceID::~InterfaceID() { Unregister(this); }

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
