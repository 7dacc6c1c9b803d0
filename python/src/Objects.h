// The state behind the Python objects. Every Python object holds the C++ state it points into, so
// that nothing it reaches can be freed under it: a node keeps its tree, a region and a walk their
// catalog, a catalog every tree it imported from. Python never sees a handle.
//
// Threads: every call holds the GIL from start to end, and runs no Python code between the steps of
// its work on a catalog or tree (arguments are read into C++ values first), so Python threads take
// turns on each catalog and tree.
#pragma once

#include <pybind11/pybind11.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <regioncatalog/RegionArraysReader.h>
#include <regioncatalog/RegionInterfaces.h>
#include <regioncatalog/RegionTreeBuilder.h>

namespace rcpython {

// A builder tree, the Python objects attached to its nodes (which the nodes point at), and the
// nodes handed to Python, whose number repr shows.
struct TreeState {
    Kvr::TreeBuilder::RegionTree tree;
    std::unordered_map<RegionTreeNodeHandle, pybind11::object> data;
    std::unordered_set<RegionTreeNodeHandle> handedOut;
};

struct Node {
    std::shared_ptr<TreeState> tree;
    RegionTreeNodeHandle handle;
    std::int32_t id;
    std::uint16_t dimension;
};

// The bulk form's arguments, read and checked before the builder makes anything.
struct BulkArrays {
    std::vector<std::int32_t> ids;
    std::vector<std::uint16_t> dimensions;
    std::vector<std::size_t> childOffsets;
    std::vector<std::size_t> childIndices;
};

BulkArrays ReadBulk(pybind11::handle ids, pybind11::handle dimensions, pybind11::handle childOffsets,
                    pybind11::handle childIndices);
// The node of each entry, made in `tree`.
std::vector<RegionTreeNodeHandle> AddBulk(TreeState& tree, const BulkArrays& bulk);

// The nodes of one bulk add, kept without a Python object each, for imports by entry position.
struct BulkEntries {
    std::shared_ptr<TreeState> tree;
    BulkArrays arrays;
    std::vector<RegionTreeNodeHandle> nodes;
};

// One read of a catalog as arrays and the catalog's generation it was read in.
struct Snapshot {
    Kvr::RegionArrays::CatalogArraysPtr arrays;
    std::uint64_t generation;
};

struct CatalogState {
    // Declared before the catalog, so destroyed after it: the catalog keeps their meshes.
    std::vector<std::shared_ptr<TreeState>> trees;
    Kvr::TreeBuilder::Catalog catalog;
    // Counts the package's changes of the catalog (its imports): a position found in the snapshot
    // of one generation holds while that generation lasts. Python cannot remove regions, so every
    // region of an older read is still in the catalog.
    std::uint64_t generation = 0;
    // The catalog as read in this generation, or null when it has not been read since it changed.
    std::shared_ptr<const Snapshot> snapshot;

    // This generation's snapshot, read now when there is none; throws RegionArraysError.
    const std::shared_ptr<const Snapshot>& Current();
    // Imports each root, keeping its tree alive first.
    void Import(const std::vector<Node>& roots);
    void Import(const std::shared_ptr<TreeState>& tree, const std::vector<RegionTreeNodeHandle>& roots);

private:
    void Keep(const std::shared_ptr<TreeState>& tree);
    // The one change the package makes to the catalog: each import starts a generation.
    void ImportRoot(const TreeState& tree, RegionTreeNodeHandle root);
};

// The region's bounding regions through its interfaces, in their iterator's order.
std::vector<Kvr::DataInterfaces::IRegion*> BoundsOf(Kvr::DataInterfaces::IRegion* region);

}  // namespace rcpython
