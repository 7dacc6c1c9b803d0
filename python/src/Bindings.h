// The registration function of each area of the module regioncatalog._core, called in this order
// by the module's body: a later area's signatures name the earlier areas' types.
#pragma once

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include "Objects.h"

namespace rcpython {

// Node, Tree and the bulk entries that Catalog.from_arrays imports.
void RegisterTree(pybind11::module_& module);
// CatalogArrays.
void RegisterArrays(pybind11::module_& module);
// _diff, over the catalogs of RegisterCatalog.
void RegisterDiff(pybind11::module_& module);
// Catalog; Region and RegionIterator are registered by RegisterRegions (RegionObjects.h).
void RegisterCatalog(pybind11::module_& module);
// The catalog document reader's two entry points, _read_document_file and _read_document_text.
void RegisterDocuments(pybind11::module_& module);
// _document_text, the text of Catalog.to_json.
void RegisterDocumentWriting(pybind11::module_& module);

// The whole catalog as numpy arrays: read-only views of one snapshot, which they keep alive.
struct CatalogArrays {
    pybind11::array ids, dimensions, boundOffsets, boundIds, boundIndices, boundedOffsets, boundedIndices;
};
CatalogArrays ArraysOf(CatalogState& catalog);

// The roots of an import: a Node or a sequence of Nodes, checked by NodesOf.
struct NodesArgument {
    pybind11::object value;
};
std::vector<Node> NodesOf(const NodesArgument& roots);

}  // namespace rcpython

namespace pybind11 {
namespace detail {

template <>
struct type_caster<rcpython::NodesArgument> {
    PYBIND11_TYPE_CASTER(rcpython::NodesArgument, const_name("Node | typing.Sequence[Node]"));
    bool load(handle source, bool) {
        value.value = reinterpret_borrow<object>(source);
        return true;
    }
};

}  // namespace detail
}  // namespace pybind11
