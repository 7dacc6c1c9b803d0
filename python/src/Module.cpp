// The extension module regioncatalog._core: its areas, each registered by its own function, one
// translation of C++ failures into Python exceptions, and the project's version.
#include <pybind11/pybind11.h>

#include "Bindings.h"
#include "Failures.h"
#include "RegionObjects.h"

namespace py = pybind11;

PYBIND11_MODULE(_core, module) {
    module.doc() = "The compiled core of regioncatalog: Catalog, Region, Tree, Node and CatalogArrays.";
    module.attr("__version__") = REGIONCATALOG_VERSION;
    py::register_exception_translator(rcpython::SetPythonError);
    rcpython::RegisterTree(module);
    rcpython::RegisterArrays(module);
    rcpython::RegisterRegions(module);
    rcpython::RegisterCatalog(module);
    rcpython::RegisterDocuments(module);
    rcpython::RegisterDocumentWriting(module);
    rcpython::RegisterDiff(module);
    module.def("_raise_companion_failure", &rcpython::RaiseCompanionFailure, py::arg("library"), py::arg("kind"),
               py::arg("message"), "Raises what a failure of `kind` of the companion `library` raises: for tests.");
}
