// Catalog: imports, lookups by id, the walk and the arrays. Which entries of a bulk add are roots,
// and the networkx graph, are the package's Python (regioncatalog/_catalog.py).
#include <string>

#include <CompanionHandleCasts.h>

#include "Arguments.h"
#include "Bindings.h"
#include "RegionObjects.h"

namespace py = pybind11;
using namespace py::literals;

using Kvr::DataInterfaces::IRegion;

namespace rcpython {
namespace {

// The Python object of a catalog that Python handed in: pybind11 finds the one it made.
py::object PythonObjectOf(CatalogState& catalog) { return py::cast(&catalog, py::return_value_policy::reference); }

// Null stands both for a key that is no 64-bit integer and for an id without a region, so the
// callers need a single test.
IRegion* Find(CatalogState& catalog, py::handle key) {
    const std::optional<std::int64_t> id = RegionIdOf(key);
    if (!id) return nullptr;
    // Starts as null so that a lookup that sets nothing leaves no stray handle to convert.
    RegionHandle region = nullptr;
    CKRC_GetRegion(catalog.catalog.Handle(), *id, &region);
    return Kvr::Companions::AsRegion(region);
}

// The number is asked of the library at each call; no count is kept here that an import would have
// to update.
std::size_t CountOf(CatalogState& catalog) {
    RegionIteratorHandle regions = nullptr;
    CKRC_GetRegions(catalog.catalog.Handle(), &regions);
    return IRegionIterator_Count(regions);
}

// Turns positions into node handles, then imports them together in the order given. The positions
// are all read and checked before the import starts, so a bad one leaves the catalog as it was:
// with three nodes, [0, 3] raises "roots[1] = 3 is outside 0 .. 2".
void ImportEntries(CatalogState& catalog, const BulkEntries& entries, const ArrayLikeArgument& positions) {
    // Without nodes this is -1, and the range 0 .. -1 admits nothing: an empty list of positions
    // passes, and any position is a ValueError.
    const auto last = static_cast<std::int64_t>(entries.nodes.size()) - 1;
    std::vector<RegionTreeNodeHandle> roots;
    for (std::int64_t entry : SignedIntegers(positions.value, "roots", 0, last))
        roots.push_back(entries.nodes[static_cast<std::size_t>(entry)]);
    catalog.Import(entries.tree, roots);
}

// A key that is no integer ends in KeyError too, not TypeError, because Find does not tell the two
// cases apart.
RegionResult GetItem(CatalogState& catalog, const py::object& key) {
    IRegion* region = Find(catalog, key);
    if (region == nullptr) {
        // As a tuple, so that even None arrives as the key itself.
        PyErr_SetObject(PyExc_KeyError, py::make_tuple(key).ptr());
        // error_already_set picks up the Python error that is pending when it is constructed, so
        // the KeyError has to be set first.
        throw py::error_already_set();
    }
    return {MakeRegion(PythonObjectOf(catalog), catalog, region)};
}

// Differs from GetItem only on a miss: the caller's own object comes back and no Python error is
// set, also for a key such as "a" that could never be an id.
py::object Get(CatalogState& catalog, const py::object& key, const py::object& fallback) {
    IRegion* region = Find(catalog, key);
    return region == nullptr ? fallback : MakeRegion(PythonObjectOf(catalog), catalog, region);
}

}  // namespace

// Binding __len__ without __bool__ makes an empty catalog false in Python, so code that asks
// whether it was given a catalog has to compare with None.
void RegisterCatalog(py::module_& module) {
    py::class_<CatalogState, std::shared_ptr<CatalogState>>(
        module, "Catalog",
        "A catalog of mesh regions: one region per distinct id imported, each with its dimension and the regions "
        "that bound it. Regions come in catalog order: non-negative ids ascending, then negative ids ascending.")
        .def(py::init<>(), "An empty catalog.")
        .def(
            "import_tree", [](CatalogState& catalog, const NodesArgument& roots) { catalog.Import(NodesOf(roots)); },
            "roots"_a,
            "Imports the tree under a Node, or under each Node of a sequence (a model may have many roots): one "
            "region per id not yet in the catalog. The catalog keeps the trees alive.")
        .def("_import_entries", &ImportEntries, "entries"_a, "positions"_a,
             "Imports the tree under the node of each entry at `positions`, in their order.")
        .def("__len__", &CountOf, "The number of regions.")
        .def(
            "__iter__",
            [](CatalogState& catalog) {
                // Current() is asked once for each iter() call and its result goes to the
                // iterator; nothing in this binding asks again while the loop runs.
                return RegionIteratorResult{MakeRegionIterator(PythonObjectOf(catalog), catalog, catalog.Current())};
            },
            "The regions in catalog order, as the catalog stands now.")
        .def("__getitem__", &GetItem, "id"_a,
             "The region of `id` (any integer operator.index accepts); KeyError when there is none.")
        .def(
            "__contains__", [](CatalogState& catalog, const py::object& key) { return Find(catalog, key) != nullptr; },
            "id"_a, "Whether the catalog has a region of `id`; False for what is no integer.")
        .def("get", &Get, "id"_a, "default"_a = py::none(), "The region of `id`, or `default` when there is none.")
        .def("arrays", &ArraysOf, "The whole catalog as a CatalogArrays of numpy arrays, read in one call.")
        .def(
            "__repr__",
            [](CatalogState& catalog) { return "Catalog(regions=" + std::to_string(CountOf(catalog)) + ")"; },
            "Catalog(regions=...).");
}

}  // namespace rcpython
