// The Python exception of each C++ failure.
#include "Failures.h"

#include <new>
#include <stdexcept>

#include <pybind11/pybind11.h>

#include <regioncatalog/RegionTreeBuilder.h>

namespace py = pybind11;

namespace rcpython {

void SetPythonError(std::exception_ptr thrown) {
    try {
        std::rethrow_exception(thrown);
    } catch (py::error_already_set& error) {
        error.restore();
    } catch (const py::builtin_exception& error) {
        error.set_error();
    } catch (const Kvr::TreeBuilder::RegionTreeError& error) {
        PyErr_SetString(PyExc_ValueError, error.what());
    } catch (const std::bad_alloc&) {
        PyErr_SetString(PyExc_MemoryError, "out of memory");
    } catch (const std::exception& error) {
        PyErr_SetString(PyExc_RuntimeError, error.what());
    } catch (...) {
        PyErr_SetString(PyExc_RuntimeError, "an unknown C++ exception");
    }
}

}  // namespace rcpython
