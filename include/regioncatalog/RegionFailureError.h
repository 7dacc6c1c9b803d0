/// \file
/// The one exception of the companion libraries' C++ faces: a failure's message and kind, as their
/// LastError and LastErrorKind functions answer them. Catch it to handle the failures of the tree
/// builder's face (RegionTreeError) and of the arrays library's (RegionArraysError) at once.
/// Installed as <regioncatalog/RegionFailureError.h>; header-only, no library of its own.
#pragma once

#include <stdexcept>
#include <string>

#include <regioncatalog/regionfailure.h>

namespace Kvr {

/// A failure of a companion library: what() is its message, Kind() its kind. Memory that runs out
/// in a companion is this error too, of kind kRegionOutOfMemory.
class RegionFailureError : public std::runtime_error {
public:
    /// Carries `message` as what() and `kind` as Kind().
    RegionFailureError(const std::string& message, RegionFailureKind kind) : std::runtime_error(message), kind(kind) {}
    /// The kind of the failure (regionfailure.h): kRegionBadArgument, kRegionOutOfMemory or
    /// kRegionCallerException.
    RegionFailureKind Kind() const noexcept { return kind; }

private:
    RegionFailureKind kind;
};

}  // namespace Kvr
