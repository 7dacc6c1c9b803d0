// The Region and RegionIterator types over CPython's C API. A region answers its id, dimension and
// relations from the catalog's snapshot when it knows its position there, and through the
// catalog's interfaces otherwise; every C++ exception becomes a Python one before CPython sees it.
#include "RegionObjects.h"

#include <algorithm>
#include <string>
#include <utility>

#include <CompanionHandleCasts.h>
#include <StrictInfoQuery.h>

#include "Failures.h"

namespace py = pybind11;

using Kvr::Companions::AsRegion;
using Kvr::Companions::ToHandle;
using Kvr::DataInterfaces::IRegion;
using Kvr::DataInterfaces::IRegionInfo;

namespace rcpython {
namespace {

struct RegionObject {
    PyObject_HEAD
        // The Python Catalog object: it owns `state`.
        PyObject* catalog;
    CatalogState* state;
    IRegion* region;
    // `position` is the region's place in the snapshot of `generation`, unless it is kNoPosition.
    std::uint64_t generation;
    std::size_t position;
};

struct RegionIteratorObject {
    PyObject_HEAD PyObject* catalog;
    CatalogState* state;
    // Constructed in place: CPython allocates the object.
    std::shared_ptr<const Snapshot> snapshot;
    std::size_t next;
};

PyTypeObject* regionType = nullptr;
PyTypeObject* regionIteratorType = nullptr;

// Runs `work`, answering null with the Python error of whatever it throws.
template <class Work>
PyObject* Guarded(Work&& work) {
    try {
        return std::forward<Work>(work)();
    } catch (...) {
        SetPythonError(std::current_exception());
        return nullptr;
    }
}

PyObject* NewRegion(PyObject* catalog, CatalogState* state, IRegion* region, std::uint64_t generation,
                    std::size_t position) {
    RegionObject* made = PyObject_New(RegionObject, regionType);
    if (made == nullptr) return nullptr;
    Py_INCREF(catalog);
    made->catalog = catalog;
    made->state = state;
    made->region = region;
    made->generation = generation;
    made->position = position;
    return reinterpret_cast<PyObject*>(made);
}

RegionObject* AsRegionObject(PyObject* object) { return reinterpret_cast<RegionObject*>(object); }

// Whether the region's remembered position is its place in `snapshot` (null when the catalog has not
// been read since it changed): the position was found in the snapshot of the same generation.
bool PositionHolds(const RegionObject* self, const Snapshot* snapshot) {
    return snapshot != nullptr && self->position != kNoPosition && self->generation == snapshot->generation;
}

// The region's position in `snapshot`, found through the catalog order (ids ascending as unsigned)
// and remembered when not known; kNoPosition for a region the snapshot does not hold.
std::size_t PositionIn(RegionObject* self, const Snapshot& snapshot) {
    if (PositionHolds(self, &snapshot)) return self->position;
    const RegionCatalogArrays& arrays = *snapshot.arrays;
    const auto key = static_cast<std::uint64_t>(self->region->Id());
    const std::int64_t* found =
        std::lower_bound(arrays.ids, arrays.ids + arrays.count, key,
                         [](std::int64_t id, std::uint64_t sought) { return static_cast<std::uint64_t>(id) < sought; });
    const auto position = static_cast<std::size_t>(found - arrays.ids);
    if (position == arrays.count || AsRegion(arrays.regions[position]) != self->region) return kNoPosition;
    self->generation = snapshot.generation;
    self->position = position;
    return position;
}

// The position of the region in the catalog's snapshot when the package has read one since its
// last change, or kNoPosition; `snapshot` receives that snapshot.
std::size_t CurrentPosition(RegionObject* self, std::shared_ptr<const Snapshot>& snapshot) {
    snapshot = self->state->snapshot;
    return snapshot ? PositionIn(self, *snapshot) : kNoPosition;
}

// The regions at `positions` of `snapshot` as a tuple; null without a Python error when a position
// is -1 (a region no longer in the catalog), so that the caller asks the interfaces instead.
PyObject* RegionsAt(RegionObject* self, const Snapshot& snapshot, const std::int64_t* positions, std::size_t count) {
    PyObject* tuple = PyTuple_New(static_cast<Py_ssize_t>(count));
    if (tuple == nullptr) return nullptr;
    for (std::size_t k = 0; k < count; ++k) {
        const std::int64_t position = positions[k];
        PyObject* region = position < 0
                               ? nullptr
                               : NewRegion(self->catalog, self->state, AsRegion(snapshot.arrays->regions[position]),
                                           snapshot.generation, static_cast<std::size_t>(position));
        if (region == nullptr) {
            Py_DECREF(tuple);
            return nullptr;
        }
        PyTuple_SET_ITEM(tuple, static_cast<Py_ssize_t>(k), region);
    }
    return tuple;
}

PyObject* RegionsOf(RegionObject* self, const std::vector<IRegion*>& regions) {
    PyObject* tuple = PyTuple_New(static_cast<Py_ssize_t>(regions.size()));
    if (tuple == nullptr) return nullptr;
    for (std::size_t k = 0; k < regions.size(); ++k) {
        PyObject* region = NewRegion(self->catalog, self->state, regions[k], 0, kNoPosition);
        if (region == nullptr) {
            Py_DECREF(tuple);
            return nullptr;
        }
        PyTuple_SET_ITEM(tuple, static_cast<Py_ssize_t>(k), region);
    }
    return tuple;
}

PyObject* BoundingRegions(RegionObject* self) {
    return Guarded([self]() -> PyObject* {
        std::shared_ptr<const Snapshot> snapshot;
        const std::size_t position = CurrentPosition(self, snapshot);
        if (position != kNoPosition) {
            const RegionCatalogArrays& arrays = *snapshot->arrays;
            const std::int64_t begin = arrays.boundOffsets[position];
            PyObject* row = RegionsAt(self, *snapshot, arrays.boundIndices + begin,
                                      static_cast<std::size_t>(arrays.boundOffsets[position + 1] - begin));
            if (row != nullptr || PyErr_Occurred()) return row;
        }
        return RegionsOf(self, BoundsOf(self->region));
    });
}

PyObject* BoundedRegions(RegionObject* self) {
    return Guarded([self]() -> PyObject* {
        // Held here: making the tuple may run Python code (the garbage collector) that changes the catalog.
        const std::shared_ptr<const Snapshot> snapshot = self->state->Current();
        const std::size_t position = PositionIn(self, *snapshot);
        if (position == kNoPosition) return PyTuple_New(0);
        const RegionCatalogArrays& arrays = *snapshot->arrays;
        const std::int64_t begin = arrays.boundedOffsets[position];
        return RegionsAt(self, *snapshot, arrays.boundedIndices + begin,
                         static_cast<std::size_t>(arrays.boundedOffsets[position + 1] - begin));
    });
}

// Warns of an old name of a relation, which read the wrong way round; false when the warning was
// turned into an exception.
bool WarnedOfOldName(const char* old, const char* now) {
    const std::string message = "Region." + std::string(old) + " is deprecated and goes in 2.0: use Region." + now;
    return PyErr_WarnEx(PyExc_DeprecationWarning, message.c_str(), 1) == 0;
}

PyObject* GetId(PyObject* object, void*) {
    RegionObject* self = AsRegionObject(object);
    const Snapshot* snapshot = self->state->snapshot.get();
    if (PositionHolds(self, snapshot)) return PyLong_FromLongLong(snapshot->arrays->ids[self->position]);
    return PyLong_FromLongLong(self->region->Id());
}

PyObject* GetDimension(PyObject* object, void*) {
    RegionObject* self = AsRegionObject(object);
    const Snapshot* snapshot = self->state->snapshot.get();
    if (PositionHolds(self, snapshot)) return PyLong_FromUnsignedLongLong(snapshot->arrays->dimensions[self->position]);
    return PyLong_FromUnsignedLongLong(self->region->Dimension());
}

PyObject* GetName(RegionObject* self, bool display) {
    return Guarded([self, display]() -> PyObject* {
        IRegionInfo* info = Kvr::Companions::StrictInfoOf(*self->region);
        const std::string name = info == nullptr ? "" : display ? info->GetDisplayName() : info->GetName();
        return PyUnicode_DecodeUTF8(name.data(), static_cast<Py_ssize_t>(name.size()), "replace");
    });
}

PyObject* GetData(PyObject* object, void*) {
    void* data = nullptr;
    if (RCTB_GetRegionNodeData(ToHandle(AsRegionObject(object)->region), &data) != kRegionSuccess || data == nullptr)
        Py_RETURN_NONE;
    // The node's tree holds a reference, and the catalog holds the tree.
    PyObject* attached = static_cast<PyObject*>(data);
    Py_INCREF(attached);
    return attached;
}

PyGetSetDef regionProperties[] = {
    {"id", GetId, nullptr, "The region's id.", nullptr},
    {"dimension", GetDimension, nullptr, "The region's topological dimension.", nullptr},
    {"name", [](PyObject* self, void*) { return GetName(AsRegionObject(self), false); }, nullptr,
     "The region's name: its id as text.", nullptr},
    {"display_name", [](PyObject* self, void*) { return GetName(AsRegionObject(self), true); }, nullptr,
     "The region's display name.", nullptr},
    {"bounding_regions", [](PyObject* self, void*) { return BoundingRegions(AsRegionObject(self)); }, nullptr,
     "The regions that bound this one, a tuple in their order.", nullptr},
    {"bounded_regions", [](PyObject* self, void*) { return BoundedRegions(AsRegionObject(self)); }, nullptr,
     "The regions of this catalog that this one bounds, a tuple in catalog order.", nullptr},
    {"bounds",
     [](PyObject* self, void*) {
         return WarnedOfOldName("bounds", "bounding_regions") ? BoundingRegions(AsRegionObject(self)) : nullptr;
     },
     nullptr, "Deprecated alias of bounding_regions, gone in 2.0.", nullptr},
    {"bounded_by",
     [](PyObject* self, void*) {
         return WarnedOfOldName("bounded_by", "bounded_regions") ? BoundedRegions(AsRegionObject(self)) : nullptr;
     },
     nullptr, "Deprecated alias of bounded_regions, gone in 2.0.", nullptr},
    {"data", GetData, nullptr, "The Python object attached to the node this region was imported from, or None.",
     nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr}};

PyObject* CompareRegions(PyObject* a, PyObject* b, int operation) {
    if ((operation != Py_EQ && operation != Py_NE) || Py_TYPE(b) != regionType) Py_RETURN_NOTIMPLEMENTED;
    const bool same =
        AsRegionObject(a)->state == AsRegionObject(b)->state && AsRegionObject(a)->region == AsRegionObject(b)->region;
    return PyBool_FromLong(same == (operation == Py_EQ));
}

Py_hash_t HashRegion(PyObject* object) {
    const RegionObject* self = AsRegionObject(object);
    const Py_hash_t hash =
        static_cast<Py_hash_t>(std::hash<const void*>()(self->region) ^ (std::hash<const void*>()(self->state) * 31));
    // -1 means an error to CPython.
    return hash == -1 ? -2 : hash;
}

PyObject* RegionRepr(PyObject* object) {
    RegionObject* self = AsRegionObject(object);
    return PyUnicode_FromFormat("Region(id=%lld, dimension=%llu)", static_cast<long long>(self->region->Id()),
                                static_cast<unsigned long long>(self->region->Dimension()));
}

void DeallocateRegion(PyObject* object) {
    PyTypeObject* type = Py_TYPE(object);
    Py_DECREF(AsRegionObject(object)->catalog);
    PyObject_Free(object);
    Py_DECREF(type);
}

RegionIteratorObject* AsIterator(PyObject* object) { return reinterpret_cast<RegionIteratorObject*>(object); }

PyObject* NextRegion(PyObject* object) {
    RegionIteratorObject* self = AsIterator(object);
    const Snapshot& snapshot = *self->snapshot;
    if (self->next >= snapshot.arrays->count) return nullptr;
    const std::size_t position = self->next++;
    return NewRegion(self->catalog, self->state, AsRegion(snapshot.arrays->regions[position]), snapshot.generation,
                     position);
}

PyObject* IteratorRepr(PyObject* object) {
    const RegionIteratorObject* self = AsIterator(object);
    return PyUnicode_FromFormat("RegionIterator(next=%zu, regions=%zu)", self->next, self->snapshot->arrays->count);
}

void DeallocateIterator(PyObject* object) {
    PyTypeObject* type = Py_TYPE(object);
    RegionIteratorObject* self = AsIterator(object);
    self->snapshot.~shared_ptr();
    Py_DECREF(self->catalog);
    PyObject_Free(object);
    Py_DECREF(type);
}

// Regions and walks come from catalogs only.
PyObject* RefuseConstruction(PyTypeObject* type, PyObject*, PyObject*) {
    PyErr_Format(PyExc_TypeError, "cannot create '%s' instances: they come from a Catalog", type->tp_name);
    return nullptr;
}

PyTypeObject* MakeType(PyType_Spec& typeSpec) {
    PyObject* type = PyType_FromSpec(&typeSpec);
    if (type == nullptr) throw py::error_already_set();
    return reinterpret_cast<PyTypeObject*>(type);
}

}  // namespace

py::object MakeRegion(py::handle catalog, CatalogState& state, IRegion* region, std::uint64_t generation,
                      std::size_t position) {
    PyObject* made = NewRegion(catalog.ptr(), &state, region, generation, position);
    if (made == nullptr) throw py::error_already_set();
    return py::reinterpret_steal<py::object>(made);
}

py::object MakeRegionIterator(py::handle catalog, CatalogState& state, std::shared_ptr<const Snapshot> snapshot) {
    RegionIteratorObject* made = PyObject_New(RegionIteratorObject, regionIteratorType);
    if (made == nullptr) throw py::error_already_set();
    Py_INCREF(catalog.ptr());
    made->catalog = catalog.ptr();
    made->state = &state;
    new (&made->snapshot) std::shared_ptr<const Snapshot>(std::move(snapshot));
    made->next = 0;
    return py::reinterpret_steal<py::object>(reinterpret_cast<PyObject*>(made));
}

void RegisterRegions(py::module_& module) {
    static PyType_Slot regionSlots[] = {
        {Py_tp_doc, const_cast<char*>("One region of a Catalog. It keeps its catalog alive; two Region objects are "
                                      "equal when they are the same region of the same catalog.")},
        {Py_tp_getset, regionProperties},
        {Py_tp_richcompare, reinterpret_cast<void*>(CompareRegions)},
        {Py_tp_hash, reinterpret_cast<void*>(HashRegion)},
        {Py_tp_repr, reinterpret_cast<void*>(RegionRepr)},
        {Py_tp_dealloc, reinterpret_cast<void*>(DeallocateRegion)},
        {Py_tp_new, reinterpret_cast<void*>(RefuseConstruction)},
        {0, nullptr}};
    static PyType_Spec regionSpec = {"regioncatalog._core.Region", sizeof(RegionObject), 0, Py_TPFLAGS_DEFAULT,
                                     regionSlots};
    static PyType_Slot iteratorSlots[] = {
        {Py_tp_doc, const_cast<char*>("An iterator over the regions of a Catalog as they stood when it was made; "
                                      "others do not disturb it.")},
        {Py_tp_iter, reinterpret_cast<void*>(PyObject_SelfIter)},
        {Py_tp_iternext, reinterpret_cast<void*>(NextRegion)},
        {Py_tp_repr, reinterpret_cast<void*>(IteratorRepr)},
        {Py_tp_dealloc, reinterpret_cast<void*>(DeallocateIterator)},
        {Py_tp_new, reinterpret_cast<void*>(RefuseConstruction)},
        {0, nullptr}};
    static PyType_Spec iteratorSpec = {"regioncatalog._core.RegionIterator", sizeof(RegionIteratorObject), 0,
                                       Py_TPFLAGS_DEFAULT, iteratorSlots};
    regionType = MakeType(regionSpec);
    regionIteratorType = MakeType(iteratorSpec);
    // Made once per process, and never freed: every region and walk points at its type.
    module.add_object("Region", reinterpret_cast<PyObject*>(regionType));
    module.add_object("RegionIterator", reinterpret_cast<PyObject*>(regionIteratorType));
}

}  // namespace rcpython
