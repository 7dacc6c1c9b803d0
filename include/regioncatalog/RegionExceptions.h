/// \file
/// The exception of the library's region iterators.
#pragma once

#include <exception>

#include <regioncatalog/InterfaceVisibility.h>

namespace Kvr {
namespace DataInterfaces {

/// The exception that the library's region iterators throw from Current() when they stand on no
/// region. Callers in any module catch it by type.
class RC_INTERFACE_TYPE badRegionException : public std::exception {
public:
    const char* what() const noexcept override { return "badregion"; }  ///< "badregion"
};

}  // namespace DataInterfaces
}  // namespace Kvr
