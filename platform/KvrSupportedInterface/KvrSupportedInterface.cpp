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
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include <regioncatalog/KvrSupportedInterface.h>

namespace Kvr {
namespace SupportedInterface {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The end of a production that carries a number ("S0_", "T_", "A3_", "Dv4_", "fp0_"): the
// character after the '_' that closes it, at or after `at`; or null when no '_' comes.
const char* AfterUnderscore(const char* at) {
    const char* underscore = std::strchr(at, '_');
    return underscore == nullptr ? nullptr : underscore + 1;
}

// Whether a mangled type name names a type of internal linkage: one in an unnamed namespace (the
// reserved identifier "_GLOBAL__N_1"), or one local to a function of internal linkage, whose name
// carries the mark "L" before its length-prefixed identifier. The name is read token by token:
// identifiers are skipped by their length, so that their text is never read as a mark, and the
// productions that carry numbers are skipped whole, so that a number is never read as a length.
// Where a name leaves doubt (a closure or another unnamed type, a literal of a type that is not
// built in, a name this reading does not follow), the type counts as internal: identities of it are then told apart
// between modules, which is safe; the other error would not be.
bool HasInternalLinkage(const char* name) {
    if (std::strstr(name, "_GLOBAL__N_1") != nullptr) return true;
    const char* at = name;
    while (at != nullptr && *at != '\0') {
        const char next = at[1];
        if (IsDigit(*at)) {
            char* text = nullptr;
            const unsigned long length = std::strtoul(at, &text, 10);
            // A name that begins with '$' is one a compiler made up for an unnamed type.
            if (length > std::strlen(text) || *text == '$') return true;
            at = text + length;
            continue;
        }
        switch (*at) {
            case 'L':
                if (IsDigit(next)) return true;
                if (next == '_') {
                    at += 2;  // "L_Z": the name of an entity follows
                } else if ((next >= 'a' && next <= 'z') || next == 'D') {
                    at = std::strchr(at, 'E');  // a literal of a built-in type: its value, up to 'E'
                } else {
                    return true;
                }
                break;
            case 'S':
                at = next >= 'a' && next <= 'z' ? at + 2 : AfterUnderscore(at);  // "St" or "S0_"
                break;
            case 'T':
            case 'A':
                at = IsDigit(next) || next == '_' ? AfterUnderscore(at) : at + 1;
                break;
            case 'D':
                if (next == 'v' || next == 'F' || next == 'B' || next == 'U') {
                    at = AfterUnderscore(at);  // "Dv4_", "DF16_", "DB8_"
                } else {
                    at += next == '\0' ? 1 : 2;  // "Dn", "Dp", "DT" ...
                }
                break;
            case 'f':
                at = next == 'p' ? AfterUnderscore(at) : at + 1;  // "fp0_", or the type float
                break;
            case 'U':
                if (next == 'l' || next == 't') return true;  // a closure or another unnamed type
                ++at;
                break;
            case '_':
                // A discriminator: "_" and one digit, or "__", a number and "_".
                if (IsDigit(next)) {
                    at += 2;
                } else if (next == '_') {
                    at = AfterUnderscore(at + 2);
                } else {
                    at += 1;
                }
                break;
            default:
                ++at;
        }
    }
    return at == nullptr;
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
