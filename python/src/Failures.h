// One translation of C++ failures into Python exceptions, for pybind11's calls and for the CPython
// types alike: the companion libraries' failures by their kind (kRegionBadArgument ValueError,
// kRegionOutOfMemory MemoryError, kRegionCallerException RuntimeError), the rest as pybind11 maps
// them.
#pragma once

#include <exception>
#include <string>

#include <regioncatalog/regionfailure.h>

namespace rcpython {

// Sets the Python error for `thrown`.
void SetPythonError(std::exception_ptr thrown);

// Throws the failure of `kind` that the companion `library` ("regiontree" or "regionarrays") throws
// with `message`: the package's own tests reach the kinds no Python call can make happen (an object
// of the caller's that throws) through it.
[[noreturn]] void RaiseCompanionFailure(const std::string& library, RegionFailureKind kind, const std::string& message);

}  // namespace rcpython
