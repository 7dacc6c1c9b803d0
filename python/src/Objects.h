// The objects behind the Python names. Every Python object holds the C++ state it points into by a
// shared pointer, so that nothing it reaches can be freed under it: a node keeps its tree, a region
// its catalog, a catalog every tree it imported from. Python never sees a handle.
//
// Threads: every call holds the GIL from start to end, and runs no Python code between the steps of
// its work on a catalog or tree (arguments are read into C++ values first), so Python threads take
// turns on each catalog and tree.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include <pybind11/pybind11.h>

#include <regioncatalog/RegionInterfaces.h>
#include <regioncatalog/RegionTreeBuilder.h>
#include <regioncatalog/regionarrays.h>

namespace rcpython {

// A builder tree and the Python objects attached to its nodes, which the nodes point at.
struct TreeState {
    Kvr::TreeBuilder::RegionTree tree;
    std::unordered_map<RegionTreeNodeHandle, pybind11::object> data;
};

struct Node {
    std::shared_ptr<TreeState> tree;
    RegionTreeNodeHandle handle;
    std::int32_t id;
    std::uint16_t dimension;
};

struct ArraysDeleter {
    void operator()(RegionCatalogArrays* arrays) const { RCCA_FreeArrays(arrays); }
};
using ArraysPtr = std::unique_ptr<RegionCatalogArrays, ArraysDeleter>;

// Reads the catalog as arrays; raises MemoryError or RuntimeError with the library's message.
ArraysPtr ReadArrays(RegionCatalogHandle catalog);

struct CatalogState {
    // Declared before the catalog, so destroyed after it: the catalog keeps their meshes.
    std::vector<std::shared_ptr<TreeState>> trees;
    Kvr::TreeBuilder::Catalog catalog;
    // The catalog as it stood at its last read; null once an import has changed it. Python cannot
    // remove regions, so every region of an older read is still in the catalog.
    std::shared_ptr<const RegionCatalogArrays> snapshot;

    std::shared_ptr<const RegionCatalogArrays> Snapshot();
    // Imports each root, keeping its tree alive first.
    void Import(const std::vector<Node>& roots);
};

struct Region {
    std::shared_ptr<CatalogState> catalog;
    Kvr::DataInterfaces::IRegion* region;
};

struct RegionIterator {
    std::shared_ptr<CatalogState> catalog;
    std::shared_ptr<const RegionCatalogArrays> snapshot;
    std::size_t next = 0;
};

// The region's info, or null when it has none. A query that throws passes its exception on, where
// the library's own query would read it as "no info".
Kvr::DataInterfaces::IRegionInfo* InfoOf(Kvr::DataInterfaces::IRegion* region);
// The region's bounding regions, in their iterator's order.
std::vector<Kvr::DataInterfaces::IRegion*> BoundsOf(Kvr::DataInterfaces::IRegion* region);
// The regions of the catalog that `region` bounds, in catalog order.
std::vector<Kvr::DataInterfaces::IRegion*> BoundedBy(CatalogState& catalog, Kvr::DataInterfaces::IRegion* region);

}  // namespace rcpython
