/// \file
/// Interface identities, the accessor that makes them, the refusal exception and the unexpected-error
/// hook shared by every module that speaks the interface-query protocol. One copy of this library is
/// loaded per process, so an identity made here means the same type in every module.
#pragma once

#include <cstdint>
#include <exception>
#include <typeinfo>

#if defined(_WIN32)
#  if defined(KVR_SUPPORTED_INTERFACE_BUILD)
#    define KVR_SUPPORTED_INTERFACE_API __declspec(dllexport)
#  else
#    define KVR_SUPPORTED_INTERFACE_API __declspec(dllimport)
#  endif
#else
#  define KVR_SUPPORTED_INTERFACE_API __attribute__((visibility("default")))
#endif

/// The library's C++ names.
namespace Kvr {
/// Interface identities, the interface query and its refusal.
namespace SupportedInterface {

class InterfaceID;

template <class T>
const InterfaceID& InterfaceIdOf();

/// One pointer-sized key per type. Live identities made from the same type in any module have equal
/// keys, different types different keys (types of internal linkage included); compare identities by
/// key, never by address. A key is never given to a second type, even after every identity of the
/// first is gone.
class KVR_SUPPORTED_INTERFACE_API InterfaceID {
public:
    InterfaceID(const InterfaceID&) = delete;
    InterfaceID& operator=(const InterfaceID&) = delete;

    std::uintptr_t Key() const noexcept { return key; }  ///< the type's key

    /// Identities of the same type: equal keys.
    friend bool operator==(const InterfaceID& a, const InterfaceID& b) noexcept { return a.key == b.key; }
    /// Identities of different types.
    friend bool operator!=(const InterfaceID& a, const InterfaceID& b) noexcept { return a.key != b.key; }

protected:
    ~InterfaceID();

private:
    explicit InterfaceID(const std::type_info& type);
    template <class T>
    friend const InterfaceID& InterfaceIdOf();

    std::uintptr_t key;
};

/// The one identity of T in the calling module: built on first use (thread-safe), destroyed when the
/// module unloads. Identities of the same type from other modules compare equal to it.
template <class T>
const InterfaceID& InterfaceIdOf() {
    static const InterfaceID id(typeid(T));
    return id;
}

/// Thrown by value from GetInterface when the object does not provide the identity asked for.
class KVR_SUPPORTED_INTERFACE_API UnknownInterface : public std::exception {
public:
    /// The refusal of `refused`, whose key it keeps.
    explicit UnknownInterface(const InterfaceID& refused);
    UnknownInterface(const UnknownInterface& other);             ///< copies the refused key
    UnknownInterface& operator=(const UnknownInterface& other);  ///< copies the refused key
    ~UnknownInterface() override;

    const char* what() const noexcept override;  ///< "interface not provided"
    /// The key of the identity that was refused.
    std::uintptr_t InterfaceKey() const noexcept;

private:
    std::uintptr_t refusedKey;
};

/// What the library's own templates call; not for callers.
namespace internal {
/// Called from inside a catch-all handler while the caught exception is current; calls the handler
/// installed with KvrSetUnexpectedErrorHandler, and returns.
KVR_SUPPORTED_INTERFACE_API void HandleUnexpectedError();
}  // namespace internal

}  // namespace SupportedInterface
}  // namespace Kvr

extern "C" {
/// Installs the function that HandleUnexpectedError calls and returns the previous one. Null stands
/// for the default, which does nothing. The handler may inspect the exception with
/// std::current_exception() only where it shares the C++ runtime of the module that caught it: on
/// Windows every DLL links its own runtime, and there a handler in another module sees none.
KVR_SUPPORTED_INTERFACE_API void (*KvrSetUnexpectedErrorHandler(void (*handler)(void)))(void);
}
