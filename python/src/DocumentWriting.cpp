// Catalog.to_json's document, written by the JSON writer that regioncat's --json uses too: ids, dimensions and
// bounding regions straight from the catalog's arrays, each region's data as the package's dumps
// answers it.
#include <string>
#include <string_view>

#include <regioncatalog/regiontree.h>

#include "Bindings.h"
#include "JsonWriter.h"

namespace py = pybind11;

namespace rcpython {
namespace {

// `dumps(data)` is the data's JSON text, or None for data that stays out of the document.
py::str DocumentText(CatalogState& catalog, const py::function& dumps) {
    const std::shared_ptr<const Snapshot> snapshot = catalog.Current();
    const RegionCatalogArrays& arrays = *snapshot->arrays;
    std::string text;
    JsonWriter out([&text](std::string_view piece) { text += piece; }, JsonWriter::Layout::kEntryPerLine);
    out.BeginObject();
    out.Key("regions");
    out.BeginArray();
    for (std::size_t i = 0; i < arrays.count; ++i) {
        out.BeginObject();
        out.Key("id");
        out.Integer(arrays.ids[i]);
        out.Key("dimension");
        out.Unsigned(arrays.dimensions[i]);
        out.Key("boundingRegions");
        out.BeginArray();
        for (int64_t link = arrays.boundOffsets[i]; link < arrays.boundOffsets[i + 1]; ++link)
            out.Integer(arrays.boundIds[link]);
        out.EndArray();
        void* data = nullptr;
        if (RCTB_GetRegionNodeData(arrays.regions[i], &data) == kRegionSuccess && data != nullptr && data != Py_None) {
            py::object json = dumps(py::handle(static_cast<PyObject*>(data)));
            if (!json.is_none()) {
                out.Key("data");
                out.Raw(json.cast<std::string_view>());
            }
        }
        out.EndObject();
    }
    out.EndArray();
    out.EndObject();
    out.Finish();
    return py::str(text);
}

}  // namespace

void RegisterDocumentWriting(py::module_& module) {
    module.def("_document_text", &DocumentText, py::arg("catalog"), py::arg("dumps"),
               "The catalog as a catalog document's text; `dumps` answers each region's data as JSON text, or None "
               "to leave it out.");
}

}  // namespace rcpython
