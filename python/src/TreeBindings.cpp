// Node and Tree, and _BulkEntries: the nodes of one bulk add without a Python object each, which
// Catalog.from_arrays imports by entry position.
#include <pybind11/stl.h>

#include <functional>
#include <limits>
#include <string>

#include "Arguments.h"
#include "Bindings.h"

namespace py = pybind11;
using namespace py::literals;

namespace rcpython {
namespace {

// Gives Python a way to build a tree of regions node by node or from flat arrays, and turns the
// roots handed to an import into C++ nodes. Both ways of adding end in the builder inside a shared
// TreeState, which also holds the attached Python objects and the set of handles given out. A Node
// is a small value: a share of that state, the builder's handle, and copies of its id and
// dimension. Bulk entries keep bare handles beside the arrays they were read from, and numpy views
// look straight into those arrays.
constexpr std::int64_t kInt32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kInt32Max = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t kUInt16Max = std::numeric_limits<std::uint16_t>::max();

// A Node stores only the handle, so the builder's own node is put together again from the tree's
// handle and the node's whenever a link is made. Each end of a link brings its own tree along.
Kvr::TreeBuilder::RegionTreeNode BuilderNode(const Node& node) {
    return Kvr::TreeBuilder::RegionTreeNode(node.tree->tree.Handle(), node.handle);
}

Node AddNode(const std::shared_ptr<TreeState>& tree, const IndexArgument& idArgument,
             const IndexArgument& dimensionArgument, const py::object& data) {
    // Both ranges are checked in 64 bits before the casts, which would otherwise wrap: an id of
    // 4294967301 would become 5, a dimension of 65536 would become 0. Both checks also come before
    // the tree is touched, so a refused argument adds no node.
    const auto id = static_cast<std::int32_t>(idArgument.InRange("id", kInt32Min, kInt32Max));
    const auto dimension = static_cast<std::uint16_t>(dimensionArgument.InRange("dimension", 0, kUInt16Max));
    const Kvr::TreeBuilder::RegionTreeNode node = tree->tree.AddNode(id, dimension);
    tree->handedOut.insert(node.Handle());
    if (!data.is_none()) {
        node.SetData(data.ptr());
        // The builder is given a bare pointer; this map entry holds the reference that keeps the
        // object alive. Replacing an entry releases the old object, so the node is pointed at the
        // new one first.
        tree->data[node.Handle()] = data;
    }
    return Node{tree, node.Handle(), id, dimension};
}

// With three entries, child_offsets [0, 2, 2, 3] and child_indices [1, 2, 0], entry 0 has entries
// 1 and 2 as children, entry 1 has none and entry 2 has entry 0.
std::vector<Node> AddArrays(const std::shared_ptr<TreeState>& tree, const ArrayLikeArgument& ids,
                            const ArrayLikeArgument& dimensions, const ArrayLikeArgument& childOffsets,
                            const ArrayLikeArgument& childIndices) {
    const BulkArrays bulk = ReadBulk(ids.value, dimensions.value, childOffsets.value, childIndices.value);
    const std::vector<RegionTreeNodeHandle> made = AddBulk(*tree, bulk);
    // Recorded only after the whole bulk add has succeeded; when reading or adding throws, no
    // handle is recorded here.
    tree->handedOut.insert(made.begin(), made.end());
    std::vector<Node> nodes;
    nodes.reserve(made.size());
    // made[k] belongs to entry k, so the answer has one Node per entry, in the order of the
    // arrays.
    for (std::size_t k = 0; k < made.size(); ++k) nodes.push_back(Node{tree, made[k], bulk.ids[k], bulk.dimensions[k]});
    return nodes;
}

BulkEntries MakeEntries(const ArrayLikeArgument& ids, const ArrayLikeArgument& dimensions,
                        const ArrayLikeArgument& childOffsets, const ArrayLikeArgument& childIndices) {
    // The braces evaluate left to right: the tree first, then the arrays. If reading throws, the
    // new tree is released with the half-made entries.
    BulkEntries entries{std::make_shared<TreeState>(),
                        ReadBulk(ids.value, dimensions.value, childOffsets.value, childIndices.value),
                        {}};
    entries.nodes = AddBulk(*entries.tree, entries.arrays);
    return entries;
}

// A read-only numpy view of `values`, which `owner` keeps.
template <class T>
py::array ViewOf(const std::vector<T>& values, py::handle owner) {
    // Passing an owner makes numpy point at the vector's own memory instead of copying it, and
    // hold a reference to the owner. The view outlives the caller's last name for the owner, but
    // the vector must not be resized while a view exists.
    py::array_t<T> view(static_cast<py::ssize_t>(values.size()), values.data(), owner);
    // An array made over an owner's memory starts out writable, and a write would change the
    // arrays that the entries keep.
    view.attr("setflags")("write"_a = false);
    return std::move(view);
}

const char* const kAddArraysDoc =
    "Adds many nodes at once and answers the node of each entry. Entry i has ids[i] and dimensions[i]; its "
    "children are the entries child_indices[child_offsets[i]:child_offsets[i + 1]]. Each argument is a "
    "one-dimensional buffer of integers (a numpy array, array.array, memoryview) or a sequence of integers. "
    "Everything is checked before anything is made: TypeError for what holds no integers, ValueError for values "
    "out of range, lengths that disagree, and the builder's refusals (its message names the entry).";

}  // namespace

// Node is registered before Tree so that the signatures pybind11 writes for Tree's methods can
// name it by its Python name.
void RegisterTree(py::module_& module) {
    py::class_<Node>(module, "Node",
                     "One node of a Tree: a mesh region with an id and a dimension. It keeps its tree alive.")
        .def_property_readonly(
            "id", [](const Node& node) { return node.id; }, "The node's 32-bit id.")
        .def_property_readonly(
            "dimension", [](const Node& node) { return node.dimension; }, "The node's topological dimension.")
        .def_property_readonly(
            "data",
            [](const Node& node) -> py::object {
                // Looked up with find, since indexing the map would insert an empty entry on a
                // mere read. The key is the handle, so every Node of the same handle sees the same
                // object.
                auto found = node.tree->data.find(node.handle);
                return found == node.tree->data.end() ? py::none() : found->second;
            },
            "The Python object attached by Tree.add, or None.")
        .def(
            "link", [](const Node& node, const Node& child) { BuilderNode(node).Link(BuilderNode(child)); }, "child"_a,
            "Appends `child` to this node's sub-regions, in call order: the regions that bound this one. Repeats, the "
            "node itself and its ancestors are allowed. A node of another tree raises ValueError.")
        .def(
            "__eq__",
            [](const Node& a, const py::object& b) {
                // The type is tested first because the cast throws on anything else; other objects
                // simply compare unequal. Comparing handles suffices across trees, as both Nodes
                // keep their trees alive and two live nodes cannot share an address. The hash uses
                // the same handle, so equal Nodes hash alike.
                return py::isinstance<Node>(b) && b.cast<const Node&>().handle == a.handle;
            },
            "other"_a, "Whether `other` is the same node of the same tree.")
        .def(
            "__hash__", [](const Node& node) { return std::hash<const void*>()(node.handle); },
            "Hashed as the node itself.")
        .def(
            "__repr__",
            [](const Node& node) {
                return "Node(id=" + std::to_string(node.id) + ", dimension=" + std::to_string(node.dimension) + ")";
            },
            "Node(id=..., dimension=...).");

    // The shared_ptr holder lets the add methods take this object's state as a shared_ptr and
    // store it in each Node, which therefore stays valid after the Tree object is gone.
    py::class_<TreeState, std::shared_ptr<TreeState>>(
        module, "Tree",
        "A tree of mesh regions to import into a Catalog: nodes with ids and dimensions, linked to the nodes that "
        "bound them. Any node can be a root of an import.")
        .def(py::init<>(), "An empty tree.")
        .def("add", &AddNode, "id"_a, "dimension"_a, "data"_a = py::none(),
             "The node of `id` (any integer operator.index accepts, in the 32-bit range): made on first use, the same "
             "node again for the same dimension; another dimension raises ValueError. `data`, when not None, is "
             "attached to the node (replacing what was attached) and becomes the `data` of the regions imported from "
             "it.")
        .def("add_arrays", &AddArrays, "ids"_a, "dimensions"_a, "child_offsets"_a, "child_indices"_a, kAddArraysDoc)
        .def(
            "__repr__",
            [](const TreeState& tree) { return "Tree(nodes=" + std::to_string(tree.handedOut.size()) + ")"; },
            "Tree(nodes=...): the number of distinct nodes added.");

    // The array properties take self as a Python object, not as the C++ entries, because the views
    // need that object as their owner.
    py::class_<BulkEntries>(module, "_BulkEntries",
                            "The nodes of one bulk add into a tree of their own, for Catalog.from_arrays.")
        .def(py::init(&MakeEntries), "ids"_a, "dimensions"_a, "child_offsets"_a, "child_indices"_a,
             "Adds the arrays as Tree.add_arrays takes them to a tree of their own, with the same checks and errors.")
        .def(
            "__len__", [](const BulkEntries& entries) { return entries.nodes.size(); }, "The number of entries.")
        .def_property_readonly(
            "ids", [](py::object self) { return ViewOf(self.cast<const BulkEntries&>().arrays.ids, self); },
            "int32: each entry's id, as read.")
        .def_property_readonly(
            "child_indices",
            [](py::object self) { return ViewOf(self.cast<const BulkEntries&>().arrays.childIndices, self); },
            "uint64: the children of every entry, as read.")
        .def(
            "__repr__",
            [](const BulkEntries& entries) {
                return "_BulkEntries(entries=" + std::to_string(entries.nodes.size()) + ")";
            },
            "_BulkEntries(entries=...).");
}

// Keeps the order and any repeats of the roots; an empty sequence gives an empty vector.
std::vector<Node> NodesOf(const NodesArgument& roots) {
    const py::object& value = roots.value;
    if (py::isinstance<Node>(value)) return {value.cast<Node>()};
    // Sets and generators are refused here, as they are not sequences. A string passes this test
    // and is refused at its first character below.
    if (!PySequence_Check(value.ptr())) throw py::type_error("import_tree: expected a Node or a sequence of Nodes");
    std::vector<Node> nodes;
    for (py::handle item : py::reinterpret_borrow<py::sequence>(value)) {
        if (!py::isinstance<Node>(item)) throw py::type_error("import_tree: every root must be a Node");
        nodes.push_back(item.cast<Node>());
    }
    return nodes;
}

}  // namespace rcpython
