// One translation of C++ failures into Python exceptions, for pybind11's calls and for the CPython
// types alike: the companion libraries' failures by their kind, the rest as pybind11 maps them.
#pragma once

#include <exception>

namespace rcpython {

// Sets the Python error for `thrown`.
void SetPythonError(std::exception_ptr thrown);

}  // namespace rcpython
