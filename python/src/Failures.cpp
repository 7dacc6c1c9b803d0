// The Python exception of each C++ failure. A companion library's failure is mapped by its kind,
// never by its message, which it carries unchanged.
#include <pybind11/pybind11.h>

#include "Failures.h"

#include <new>
#include <stdexcept>

#include <regioncatalog/RegionArraysReader.h>
#include <regioncatalog/RegionFailureError.h>
#include <regioncatalog/RegionTreeBuilder.h>

namespace py = pybind11;

namespace rcpython {
namespace {

// The default takes in kRegionBadArgument and also any kind without a case of its own.
PyObject* ExceptionOfKind(RegionFailureKind kind) {
    switch (kind) {
        case kRegionOutOfMemory:
            return PyExc_MemoryError;
        case kRegionCallerException:
            return PyExc_RuntimeError;
        default:
            return PyExc_ValueError;
    }
}

}  // namespace

// `thrown` must not be null. The order of the handlers matters: the pybind11 exceptions and
// std::bad_alloc derive from std::exception, so below that handler they would all turn into
// RuntimeError.
void SetPythonError(std::exception_ptr thrown) {
    try {
        std::rethrow_exception(thrown);
    } catch (py::error_already_set& error) {
        // Hands the original Python exception back with its own type and traceback.
        error.restore();
    } catch (const py::builtin_exception& error) {
        error.set_error();
    } catch (const Kvr::RegionFailureError& error) {
        PyErr_SetString(ExceptionOfKind(error.Kind()), error.what());
    } catch (const std::bad_alloc&) {
        PyErr_SetString(PyExc_MemoryError, "out of memory");
    } catch (const std::exception& error) {
        PyErr_SetString(PyExc_RuntimeError, error.what());
    } catch (...) {
        // Catches what is no std::exception, so that nothing escapes into CPython's C code, which
        // cannot pass a C++ exception on.
        PyErr_SetString(PyExc_RuntimeError, "an unknown C++ exception");
    }
}

// Each path throws, an unknown library name too, as [[noreturn]] demands.
void RaiseCompanionFailure(const std::string& library, RegionFailureKind kind, const std::string& message) {
    if (library == "regiontree") throw Kvr::TreeBuilder::RegionTreeError(message, kind);
    if (library == "regionarrays") throw Kvr::RegionArrays::RegionArraysError(message, kind);
    throw py::value_error("no companion library " + library);
}

}  // namespace rcpython
