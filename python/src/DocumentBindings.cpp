// Catalog documents read by the one document reader (documents/), the one regioncat uses, so that
// both give every document the same verdict and message. The catalog is built from what it answers
// by the package's Python (regioncatalog/_documents.py).
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include <CatalogDocument.h>

#include "Bindings.h"

namespace py = pybind11;
using namespace py::literals;

namespace rcpython {
namespace {

// The reader's message as Python text: a path or a byte quoted from a document may be no UTF-8.
py::str MessageOf(const DocumentError& error) {
    const char* message = error.what();
    return py::reinterpret_steal<py::str>(
        PyUnicode_DecodeUTF8(message, static_cast<Py_ssize_t>(std::strlen(message)), "replace"));
}

// A file that cannot be read raises OSError (of the subclass its errno picks), a bad document ValueError.
[[noreturn]] void Raise(const DocumentError& error) {
    if (!error.FileProblem()) {
        PyErr_SetObject(PyExc_ValueError, MessageOf(error).ptr());
    } else if (error.Errno() != 0) {
        PyErr_SetObject(PyExc_OSError, py::make_tuple(error.Errno(), MessageOf(error)).ptr());
    } else {
        PyErr_SetObject(PyExc_OSError, MessageOf(error).ptr());
    }
    throw py::error_already_set();
}

// Each value converted once, straight into the array.
template <typename Wanted, typename Value>
py::array ArrayOf(const std::vector<Value>& values) {
    py::array_t<Wanted> array(static_cast<py::ssize_t>(values.size()));
    std::copy(values.begin(), values.end(), array.mutable_data());
    return std::move(array);
}

// What Tree.add_arrays takes (ids, dimensions, child offsets, child indices) and the positions of the
// regions that have data.
py::tuple Answer(const CatalogDocument& document) {
    return py::make_tuple(ArrayOf<int32_t>(document.ids), ArrayOf<uint16_t>(document.dimensions),
                          ArrayOf<uint64_t>(document.boundOffsets), ArrayOf<uint64_t>(document.boundIndices),
                          ArrayOf<uint64_t>(document.withData));
}

py::tuple ReadFile(const py::bytes& path) {
    const std::string name = path;
    CatalogDocument document;
    {
        py::gil_scoped_release released;
        try {
            document = ReadCatalogDocumentFile(name);
        } catch (const DocumentError& error) {
            py::gil_scoped_acquire acquired;
            Raise(error);
        }
    }
    return Answer(document);
}

py::tuple ReadText(const py::bytes& text, const std::string& source) {
    // Read where it lies: bytes are immutable, and the caller holds them for the whole call.
    const std::string_view bytes(PyBytes_AS_STRING(text.ptr()), static_cast<std::size_t>(PyBytes_GET_SIZE(text.ptr())));
    CatalogDocument document;
    {
        py::gil_scoped_release released;
        try {
            document = ReadCatalogDocumentText(bytes, source);
        } catch (const DocumentError& error) {
            py::gil_scoped_acquire acquired;
            Raise(error);
        }
    }
    return Answer(document);
}

}  // namespace

void RegisterDocuments(py::module_& module) {
    module.def(
        "_read_document_file", &ReadFile, "path"_a,
        "Reads and checks the catalog document at `path` (its bytes, as os.fsencode gives them): "
        "(ids, dimensions, child_offsets, child_indices, positions of the regions with data). Raises OSError for a "
        "file that cannot be read or is not a regular file, ValueError naming the JSON pointer of the first bad "
        "value.");
    module.def("_read_document_text", &ReadText, "text"_a, "source"_a,
               "The same on a document's UTF-8 text; `source` names it in messages.");
}

}  // namespace rcpython
