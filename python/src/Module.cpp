// The extension module regioncatalog._core: the catalog, its regions, the tree builder's trees and
// nodes, and the catalog as numpy arrays, with a docstring on every name.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "Buffers.h"
#include "Objects.h"

namespace py = pybind11;
using namespace py::literals;

using Kvr::DataInterfaces::IRegion;
using Kvr::DataInterfaces::IRegionInfo;

namespace rcpython {
namespace {

constexpr std::int64_t kInt32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kInt32Max = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t kUInt16Max = std::numeric_limits<std::uint16_t>::max();
constexpr std::int64_t kIndexMax = std::numeric_limits<std::int64_t>::max();

py::tuple RegionsTuple(const std::shared_ptr<CatalogState>& catalog, const std::vector<IRegion*>& regions) {
    py::tuple out(regions.size());
    for (std::size_t k = 0; k < regions.size(); ++k) out[k] = py::cast(Region{catalog, regions[k]});
    return out;
}

// A region id as the catalog's lookup takes it; false for what no region can have.
bool RegionIdOf(py::handle key, std::int64_t& id) {
    if (!PyLong_Check(key.ptr())) return false;
    int overflow = 0;
    id = PyLong_AsLongLongAndOverflow(key.ptr(), &overflow);
    return overflow == 0;
}

IRegion* Find(CatalogState& catalog, py::handle key) {
    std::int64_t id = 0;
    if (!RegionIdOf(key, id)) return nullptr;
    RegionHandle region = nullptr;
    CKRC_GetRegion(catalog.catalog.Handle(), id, &region);
    return reinterpret_cast<IRegion*>(region);
}

std::string NameOf(IRegion* region, bool display) {
    IRegionInfo* info = InfoOf(region);
    if (info == nullptr) return "";
    return display ? info->GetDisplayName() : info->GetName();
}

std::vector<Node> NodesOf(py::handle roots) {
    if (py::isinstance<Node>(roots)) return {roots.cast<Node>()};
    if (!PySequence_Check(roots.ptr())) throw py::type_error("import_tree: expected a Node or a sequence of Nodes");
    std::vector<Node> nodes;
    for (py::handle item : py::reinterpret_borrow<py::sequence>(roots)) {
        if (!py::isinstance<Node>(item)) throw py::type_error("import_tree: every root must be a Node");
        nodes.push_back(item.cast<Node>());
    }
    return nodes;
}

Node MakeNode(const std::shared_ptr<TreeState>& tree, RegionTreeNodeHandle handle, std::int32_t id,
              std::uint16_t dimension) {
    return Node{tree, handle, id, dimension};
}

// The bulk form, every argument read and checked before the builder makes anything.
struct BulkArrays {
    std::vector<std::int32_t> ids;
    std::vector<std::uint16_t> dimensions;
    std::vector<std::size_t> childOffsets;
    std::vector<std::size_t> childIndices;
};

BulkArrays ReadBulk(py::handle ids, py::handle dimensions, py::handle childOffsets, py::handle childIndices) {
    return BulkArrays{IntegersAs<std::int32_t>(ids, "ids", kInt32Min, kInt32Max),
                      IntegersAs<std::uint16_t>(dimensions, "dimensions", 0, kUInt16Max),
                      IntegersAs<std::size_t>(childOffsets, "child_offsets", 0, kIndexMax),
                      IntegersAs<std::size_t>(childIndices, "child_indices", 0, kIndexMax)};
}

std::vector<Node> AddBulk(const std::shared_ptr<TreeState>& tree, const BulkArrays& bulk) {
    const std::vector<Kvr::TreeBuilder::RegionTreeNode> made =
        tree->tree.AddNodes(bulk.ids, bulk.dimensions, bulk.childOffsets, bulk.childIndices);
    std::vector<Node> nodes;
    nodes.reserve(made.size());
    for (std::size_t k = 0; k < made.size(); ++k)
        nodes.push_back(MakeNode(tree, made[k].Handle(), bulk.ids[k], bulk.dimensions[k]));
    return nodes;
}

std::size_t DistinctIds(const std::vector<std::int32_t>& ids) {
    if (std::adjacent_find(ids.begin(), ids.end(), std::greater_equal<std::int32_t>()) == ids.end()) return ids.size();
    std::vector<std::int32_t> sorted(ids);
    std::sort(sorted.begin(), sorted.end());
    return static_cast<std::size_t>(std::unique(sorted.begin(), sorted.end()) - sorted.begin());
}

// Without roots given: every entry that no entry lists as its child, then, in entry order, each
// entry still missing, which only a cycle without a root leaves out. Which roots an entry's node is
// reached from changes nothing in the catalog, so entries sharing an id need no grouping.
std::shared_ptr<CatalogState> BuildCatalog(py::handle ids, py::handle dimensions, py::handle childOffsets,
                                           py::handle childIndices, py::handle roots) {
    const BulkArrays bulk = ReadBulk(ids, dimensions, childOffsets, childIndices);
    std::vector<std::size_t> rootEntries;
    if (!roots.is_none()) {
        const std::int64_t last = static_cast<std::int64_t>(bulk.ids.size()) - 1;
        for (std::int64_t entry : SignedIntegers(roots, "roots", 0, last))
            rootEntries.push_back(static_cast<std::size_t>(entry));
    }
    auto tree = std::make_shared<TreeState>();
    const std::vector<Node> nodes = AddBulk(tree, bulk);
    auto catalog = std::make_shared<CatalogState>();
    if (!roots.is_none()) {
        std::vector<Node> chosen;
        for (std::size_t entry : rootEntries) chosen.push_back(nodes[entry]);
        catalog->Import(chosen);
        return catalog;
    }
    std::vector<bool> isChild(nodes.size(), false);
    for (std::size_t child : bulk.childIndices) isChild[child] = true;
    std::vector<Node> natural;
    for (std::size_t entry = 0; entry < nodes.size(); ++entry) {
        if (!isChild[entry]) natural.push_back(nodes[entry]);
    }
    catalog->Import(natural);
    RegionIteratorHandle regions = nullptr;
    CKRC_GetRegions(catalog->catalog.Handle(), &regions);
    if (IRegionIterator_Count(regions) == DistinctIds(bulk.ids)) return catalog;
    for (std::size_t entry = 0; entry < nodes.size(); ++entry) {
        RegionHandle found = nullptr;
        if (CKRC_GetRegion(catalog->catalog.Handle(), bulk.ids[entry], &found) != kRegionSuccess)
            catalog->Import({nodes[entry]});
    }
    return catalog;
}

// The arrays of one read as numpy arrays, read-only views of memory that the capsule frees with
// the last of them.
struct CatalogArrays {
    py::array ids, dimensions, boundOffsets, boundIds, boundIndices, boundedOffsets, boundedIndices;
};

template <class T>
py::array View(const T* data, std::size_t size, const py::capsule& owner) {
    py::array_t<T> array(std::vector<py::ssize_t>{static_cast<py::ssize_t>(size)}, data != nullptr ? data : nullptr,
                         data != nullptr ? py::handle(owner) : py::handle());
    array.attr("setflags")("write"_a = false);
    return std::move(array);
}

CatalogArrays ArraysOf(CatalogState& catalog) {
    ArraysPtr read = ReadArrays(catalog.catalog.Handle());
    const RegionCatalogArrays& a = *read;
    const py::capsule owner(read.release(),
                            [](void* arrays) { RCCA_FreeArrays(static_cast<RegionCatalogArrays*>(arrays)); });
    return CatalogArrays{View(a.ids, a.count, owner),
                         View(a.dimensions, a.count, owner),
                         View(a.boundOffsets, a.count + 1, owner),
                         View(a.boundIds, a.boundCount, owner),
                         View(a.boundIndices, a.boundCount, owner),
                         View(a.boundedOffsets, a.count + 1, owner),
                         View(a.boundedIndices, a.boundedCount, owner)};
}

py::object ToNetworkx(CatalogState& catalog) {
    const py::module_ networkx = py::module_::import("networkx");
    const std::shared_ptr<const RegionCatalogArrays> a = catalog.Snapshot();
    py::list nodes(a->count);
    py::list edges(a->boundCount);
    for (std::size_t region = 0; region < a->count; ++region) {
        nodes[region] = py::make_tuple(a->ids[region], py::dict("dimension"_a = a->dimensions[region]));
        for (std::int64_t link = a->boundOffsets[region]; link < a->boundOffsets[region + 1]; ++link) {
            edges[static_cast<std::size_t>(link)] = py::make_tuple(a->ids[region], a->boundIds[link]);
        }
    }
    py::object graph = networkx.attr("DiGraph")();
    graph.attr("add_nodes_from")(nodes);
    graph.attr("add_edges_from")(edges);
    return graph;
}

}  // namespace
}  // namespace rcpython

using namespace rcpython;

PYBIND11_MODULE(_core, module) {
    module.doc() = "The compiled core of regioncatalog: Catalog, Region, Tree, Node and CatalogArrays.";

    py::register_exception_translator([](std::exception_ptr thrown) {
        try {
            if (thrown) std::rethrow_exception(thrown);
        } catch (const Kvr::TreeBuilder::RegionTreeError& error) {
            PyErr_SetString(PyExc_ValueError, error.what());
        }
    });

    py::class_<Node>(module, "Node",
                     "One node of a Tree: a mesh region with an id and a dimension. It keeps its tree alive.")
        .def_property_readonly(
            "id", [](const Node& node) { return node.id; }, "The node's 32-bit id.")
        .def_property_readonly(
            "dimension", [](const Node& node) { return node.dimension; }, "The node's topological dimension.")
        .def_property_readonly(
            "data",
            [](const Node& node) -> py::object {
                auto found = node.tree->data.find(node.handle);
                return found == node.tree->data.end() ? py::none() : found->second;
            },
            "The Python object attached by Tree.add, or None.")
        .def(
            "link",
            [](const Node& node, const Node& child) {
                Kvr::TreeBuilder::RegionTreeNode(node.tree->tree.Handle(), node.handle)
                    .Link(Kvr::TreeBuilder::RegionTreeNode(node.tree->tree.Handle(), child.handle));
            },
            "child"_a,
            "Appends `child` to this node's sub-regions, in call order: the regions that bound this one. Repeats, the "
            "node "
            "itself and its ancestors are allowed. A node of another tree raises ValueError.")
        .def(
            "__eq__",
            [](const Node& a, py::object b) {
                return py::isinstance<Node>(b) && b.cast<const Node&>().handle == a.handle;
            },
            "Whether `other` is the same node of the same tree.")
        .def(
            "__hash__", [](const Node& node) { return std::hash<const void*>()(node.handle); },
            "Hashed as the node itself.")
        .def(
            "__repr__",
            [](const Node& node) {
                return "Node(id=" + std::to_string(node.id) + ", dimension=" + std::to_string(node.dimension) + ")";
            },
            "Node(id=..., dimension=...).");

    py::class_<TreeState, std::shared_ptr<TreeState>>(
        module, "Tree",
        "A tree of mesh regions to import into a Catalog: nodes with ids and dimensions, "
        "linked to the nodes that bound them. Any node can be a root of an import.")
        .def(py::init<>(), "An empty tree.")
        .def(
            "add",
            [](const std::shared_ptr<TreeState>& tree, std::int64_t id, std::int64_t dimension, py::object data) {
                if (id < kInt32Min || id > kInt32Max)
                    throw py::value_error("id " + std::to_string(id) + " is outside the 32-bit range");
                if (dimension < 0 || dimension > kUInt16Max) {
                    throw py::value_error("dimension " + std::to_string(dimension) + " is outside 0 .. 65535");
                }
                const auto node =
                    tree->tree.AddNode(static_cast<std::int32_t>(id), static_cast<std::uint16_t>(dimension));
                if (!data.is_none()) {
                    node.SetData(data.ptr());
                    tree->data[node.Handle()] = data;
                }
                return MakeNode(tree, node.Handle(), static_cast<std::int32_t>(id),
                                static_cast<std::uint16_t>(dimension));
            },
            "id"_a, "dimension"_a, "data"_a = py::none(),
            "The node of `id`: made on first use, the same node again for the same dimension; another dimension raises "
            "ValueError. `data`, when not None, is attached to the node (replacing what was attached) and becomes the "
            "`data` of the regions imported from it.")
        .def(
            "add_arrays",
            [](const std::shared_ptr<TreeState>& tree, py::handle ids, py::handle dimensions, py::handle childOffsets,
               py::handle childIndices) {
                return AddBulk(tree, ReadBulk(ids, dimensions, childOffsets, childIndices));
            },
            "ids"_a, "dimensions"_a, "child_offsets"_a, "child_indices"_a,
            "Adds many nodes at once and answers the node of each entry. Entry i has ids[i] and dimensions[i]; its "
            "children are the entries child_indices[child_offsets[i]:child_offsets[i + 1]]. Each argument is a "
            "one-dimensional buffer of integers (a numpy array, array.array, memoryview) or a sequence of ints. "
            "Everything is checked before anything is made: TypeError for what holds no integers, ValueError for "
            "values "
            "out of range, lengths that disagree, and the builder's refusals (its message names the entry).");

    py::class_<Region>(
        module, "Region",
        "One region of a Catalog. It keeps its catalog alive; two Region objects are equal when they are the same "
        "region of the same catalog.")
        .def_property_readonly(
            "id", [](const Region& r) { return r.region->Id(); }, "The region's id.")
        .def_property_readonly(
            "dimension", [](const Region& r) { return r.region->Dimension(); }, "The region's topological dimension.")
        .def_property_readonly(
            "name", [](const Region& r) { return NameOf(r.region, false); }, "The region's name: its id as text.")
        .def_property_readonly(
            "display_name", [](const Region& r) { return NameOf(r.region, true); }, "The region's display name.")
        .def_property_readonly(
            "bounds", [](const Region& r) { return RegionsTuple(r.catalog, BoundsOf(r.region)); },
            "The regions that bound this one, a tuple in their order.")
        .def_property_readonly(
            "bounded_by", [](const Region& r) { return RegionsTuple(r.catalog, BoundedBy(*r.catalog, r.region)); },
            "The regions of this catalog that this one bounds (the upward relation), a tuple in catalog order.")
        .def_property_readonly(
            "data",
            [](const Region& r) -> py::object {
                void* data = nullptr;
                if (RCTB_GetRegionNodeData(reinterpret_cast<RegionHandle>(r.region), &data) != kRegionSuccess ||
                    data == nullptr) {
                    return py::none();
                }
                // The node's tree holds a reference, and the catalog holds the tree.
                return py::reinterpret_borrow<py::object>(static_cast<PyObject*>(data));
            },
            "The Python object attached to the node this region was imported from, or None.")
        .def(
            "__eq__",
            [](const Region& a, py::object b) {
                if (!py::isinstance<Region>(b)) return false;
                const Region& other = b.cast<const Region&>();
                return other.catalog == a.catalog && other.region == a.region;
            },
            "Whether `other` is the same region of the same catalog.")
        .def(
            "__hash__",
            [](const Region& r) {
                return std::hash<const void*>()(r.region) ^ std::hash<const void*>()(r.catalog.get());
            },
            "Hashed as the region of its catalog.")
        .def(
            "__repr__",
            [](const Region& r) {
                return "Region(id=" + std::to_string(r.region->Id()) +
                       ", dimension=" + std::to_string(r.region->Dimension()) + ")";
            },
            "Region(id=..., dimension=...).");

    py::class_<RegionIterator>(
        module, "RegionIterator",
        "An iterator over the regions of a Catalog as they stood when it was made; others do not disturb it.")
        .def(
            "__iter__", [](py::object self) { return self; }, "The iterator itself.")
        .def(
            "__next__",
            [](RegionIterator& it) {
                if (it.next >= it.snapshot->count) throw py::stop_iteration();
                return Region{it.catalog, reinterpret_cast<IRegion*>(it.snapshot->regions[it.next++])};
            },
            "The next region.");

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
                return "CatalogArrays(regions=" + std::to_string(a.ids.size()) +
                       ", bounds=" + std::to_string(a.boundIds.size()) + ")";
            },
            "CatalogArrays(regions=..., bounds=...).");

    py::class_<CatalogState, std::shared_ptr<CatalogState>>(
        module, "Catalog",
        "A catalog of mesh regions: one region per distinct id imported, each with its dimension and the regions that "
        "bound "
        "it. Regions come in catalog order: non-negative ids ascending, then negative ids ascending.")
        .def(py::init<>(), "An empty catalog.")
        .def_static(
            "from_arrays",
            [](py::handle ids, py::handle dimensions, py::handle childOffsets, py::handle childIndices,
               py::handle roots) { return BuildCatalog(ids, dimensions, childOffsets, childIndices, roots); },
            "ids"_a, "dimensions"_a, "child_offsets"_a, "child_indices"_a, "roots"_a = py::none(),
            "Builds a tree from arrays as Tree.add_arrays takes them and imports it in one step. `roots` lists the "
            "entries to "
            "import; by default every entry that is nobody's child, then any entry that a cycle without a root left "
            "out.")
        .def(
            "import_tree",
            [](const std::shared_ptr<CatalogState>& catalog, py::handle roots) { catalog->Import(NodesOf(roots)); },
            "roots"_a,
            "Imports the tree under a Node, or under each Node of a sequence (a model may have many roots): one region "
            "per "
            "id not yet in the catalog. The catalog keeps the trees alive.")
        .def(
            "__len__",
            [](CatalogState& catalog) {
                RegionIteratorHandle regions = nullptr;
                CKRC_GetRegions(catalog.catalog.Handle(), &regions);
                return IRegionIterator_Count(regions);
            },
            "The number of regions.")
        .def(
            "__iter__",
            [](const std::shared_ptr<CatalogState>& catalog) {
                return RegionIterator{catalog, catalog->Snapshot()};
            },
            "The regions in catalog order, as the catalog stands now.")
        .def(
            "__getitem__",
            [](const std::shared_ptr<CatalogState>& catalog, py::object id) {
                IRegion* region = Find(*catalog, id);
                if (region == nullptr) {
                    // As a tuple, so that even None arrives as the key itself.
                    PyErr_SetObject(PyExc_KeyError, py::make_tuple(id).ptr());
                    throw py::error_already_set();
                }
                return Region{catalog, region};
            },
            "id"_a, "The region of `id`; KeyError when there is none.")
        .def(
            "__contains__",
            [](const std::shared_ptr<CatalogState>& catalog, py::object id) { return Find(*catalog, id) != nullptr; },
            "id"_a, "Whether the catalog has a region of `id`.")
        .def(
            "get",
            [](const std::shared_ptr<CatalogState>& catalog, py::object id, py::object fallback) -> py::object {
                IRegion* region = Find(*catalog, id);
                return region == nullptr ? fallback : py::cast(Region{catalog, region});
            },
            "id"_a, "default"_a = py::none(), "The region of `id`, or `default` when there is none.")
        .def(
            "arrays", [](CatalogState& catalog) { return ArraysOf(catalog); },
            "The whole catalog as a CatalogArrays of numpy arrays, read in one call.")
        .def(
            "to_networkx", [](CatalogState& catalog) { return ToNetworkx(catalog); },
            "A networkx.DiGraph: a node per region id with its `dimension`, an edge from each region to each region "
            "that "
            "bounds it. Needs networkx.");
}
