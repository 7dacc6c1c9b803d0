// The exception that the library's region iterators throw from Current() when they stand on no
// region. Callers in any module catch it by type.
#pragma once

#include <exception>

#include <regioncatalog/InterfaceVisibility.h>

namespace Kvr {
namespace DataInterfaces {

class RC_INTERFACE_TYPE badRegionException : public std::exception {
public:
    const char* what() const noexcept override { return "badregion"; }
};

}  // namespace DataInterfaces
}  // namespace Kvr
