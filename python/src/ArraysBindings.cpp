// CatalogArrays: the catalog as read-only numpy arrays over one snapshot of the arrays library.
#include <string>
#include <utility>

#include "Bindings.h"

namespace py = pybind11;
using namespace py::literals;

namespace rcpython {
namespace {

// Wraps `data` without copying it. The array takes `owner` as its numpy base and so holds a
// reference to it; the memory behind `data` must live as long as that capsule.
template <class T>
py::array View(const T* data, std::size_t size, const py::capsule& owner) {
    // numpy takes no base for a null pointer: an empty array owns nothing of the snapshot.
    py::array_t<T> array(static_cast<py::ssize_t>(size), data, data != nullptr ? py::handle(owner) : py::handle());
    // pybind11 leaves a view with such a base writable although `data` is const, and a write from
    // Python would change the snapshot under everyone who shares it.
    array.attr("setflags")("write"_a = false);
    // Moving hands the reference over to the untyped py::array.
    return std::move(array);
}

}  // namespace

CatalogArrays ArraysOf(CatalogState& catalog) {
    const std::shared_ptr<const Snapshot>& snapshot = catalog.Current();
    const RegionCatalogArrays& a = *snapshot->arrays;
    // The capsule owns a shared_ptr of its own on the heap, deleted when the last array that
    // refers to it goes. The arrays share this one capsule, so a single array kept by the caller
    // holds the whole snapshot in memory, even after the catalog is gone.
    const py::capsule owner(new std::shared_ptr<const Snapshot>(snapshot),
                            [](void* held) { delete static_cast<std::shared_ptr<const Snapshot>*>(held); });
    // Offsets have one entry more than the regions because row i ends where row i + 1 begins: rows
    // of 2, 0 and 1 entries give 0, 2, 2, 3. The ids and the indices of the bounding regions are
    // parallel and share one set of offsets.
    return CatalogArrays{View(a.ids, a.count, owner),
                         View(a.dimensions, a.count, owner),
                         View(a.boundOffsets, a.count + 1, owner),
                         View(a.boundIds, a.boundCount, owner),
                         View(a.boundIndices, a.boundCount, owner),
                         View(a.boundedOffsets, a.count + 1, owner),
                         View(a.boundedIndices, a.boundedCount, owner)};
}

// No constructor is bound, so Python cannot make one itself and gets them from Catalog.arrays.
void RegisterArrays(py::module_& module) {
    py::class_<CatalogArrays>(
        module, "CatalogArrays",
        "A catalog as read-only numpy arrays, in catalog order. Region i has ids[i] and dimensions[i]; its "
        "bounding regions are bound_ids[bound_offsets[i]:bound_offsets[i + 1]], at positions bound_indices "
        "(-1 for a region no longer in the catalog); the regions it bounds are "
        "bounded_indices[bounded_offsets[i]:bounded_offsets[i + 1]].")
        .def_readonly("ids", &CatalogArrays::ids, "int64: each region's id.")
        .def_readonly("dimensions", &CatalogArrays::dimensions, "uint64: each region's dimension.")
        .def_readonly("bound_offsets", &CatalogArrays::boundOffsets,
                      "int64, one more than the regions: rows of bound_ids.")
        .def_readonly("bound_ids", &CatalogArrays::boundIds, "int64: the id of each bounding region.")
        .def_readonly("bound_indices", &CatalogArrays::boundIndices,
                      "int64: the position of each bounding region in ids, or -1.")
        .def_readonly("bounded_offsets", &CatalogArrays::boundedOffsets,
                      "int64, one more than the regions: rows of bounded_indices.")
        .def_readonly("bounded_indices", &CatalogArrays::boundedIndices,
                      "int64: positions of the regions each region bounds.")
        .def(
            "__repr__",
            [](const CatalogArrays& a) {
                // The second number counts entries over all rows: a region that bounds two others
                // is counted twice.
                return "CatalogArrays(regions=" + std::to_string(a.ids.size()) +
                       ", bounds=" + std::to_string(a.boundIds.size()) + ")";
            },
            "CatalogArrays(regions=..., bounds=...).");
}

}  // namespace rcpython
