/// \file
/// The tree builder's C++ face, header-only over the C functions of regiontree.h: a tree that frees
/// itself, nodes as values, failures as exceptions carrying the builder's message and kind
/// (RegionFailureError.h), and a typed import into a catalog owner (RegionCatalogOwner.h).
/// Installed as <regioncatalog/RegionTreeBuilder.h>; link RegionCatalog::regiontree (pkg-config regiontree).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <regioncatalog/RegionCatalogOwner.h>
#include <regioncatalog/RegionFailureError.h>
#include <regioncatalog/regiontree.h>

namespace Kvr {
/// The tree builder's C++ face.
namespace TreeBuilder {

/// Thrown by every failed call of this face; what() is the builder's message, such as
/// "id 5 was added with dimension 1; now 2", and Kind() its kind. Memory that runs out in the builder
/// is this error too, of kind kRegionOutOfMemory. Catch Kvr::RegionFailureError to catch it with the
/// arrays library's.
class RegionTreeError : public RegionFailureError {
public:
    /// Carries `message` as what() and `kind` as Kind().
    explicit RegionTreeError(const std::string& message, RegionFailureKind kind = kRegionBadArgument)
        : RegionFailureError(message, kind) {}
};

/// What the face's inline functions share; not for callers.
namespace detail {
/// Throws RegionTreeError with the message and kind of the tree's last failure when `status` is a
/// failure.
inline void Check(RegionStatus status, RegionTreeHandle tree) {
    if (status != kRegionSuccess) throw RegionTreeError(RCTB_LastError(tree), RCTB_LastErrorKind(tree));
}
}  // namespace detail

/// One node of a tree: a small value, valid while its tree lives.
class RegionTreeNode {
public:
    RegionTreeNode() = default;
    /// The node `node` of `tree`, as the C functions handed it out.
    RegionTreeNode(RegionTreeHandle tree, RegionTreeNodeHandle node) : tree(tree), node(node) {}

    /// Appends `child` to this node's sub-regions; repeats, itself and ancestors are allowed.
    void Link(const RegionTreeNode& child) const { detail::Check(RCTB_LinkNodes(tree, node, child.node), tree); }
    /// Attaches an opaque caller pointer to the node (RCTB_SetNodeData); every node starts with null.
    void SetData(void* data) const { detail::Check(RCTB_SetNodeData(tree, node, data), tree); }
    /// The node's caller pointer (RCTB_GetNodeData).
    void* Data() const {
        void* data = nullptr;
        detail::Check(RCTB_GetNodeData(tree, node, &data), tree);
        return data;
    }
    /// The node as the root that CKRC_AddMeshRegion imports.
    MeshRegionHandle MeshRegion() const {
        MeshRegionHandle root = nullptr;
        detail::Check(RCTB_GetMeshRegion(tree, node, &root), tree);
        return root;
    }
    RegionTreeNodeHandle Handle() const { return node; }  ///< the node for the C functions
    RegionTreeHandle Tree() const { return tree; }        ///< the tree the node belongs to

    /// The same node of the same tree.
    friend bool operator==(const RegionTreeNode& a, const RegionTreeNode& b) {
        return a.tree == b.tree && a.node == b.node;
    }
    /// Not the same node of the same tree.
    friend bool operator!=(const RegionTreeNode& a, const RegionTreeNode& b) { return !(a == b); }

private:
    RegionTreeHandle tree = nullptr;
    RegionTreeNodeHandle node = nullptr;
};

/// A caller-side mesh-region tree, freed with the object. Catalogs keep its meshes without owning
/// them: it must outlive every catalog that imported from it.
class RegionTree {
public:
    RegionTree() { detail::Check(RCTB_CreateTree(&tree), nullptr); }
    ~RegionTree() { RCTB_FreeTree(tree); }
    /// Takes over `other`'s tree; `other` is left without one.
    RegionTree(RegionTree&& other) noexcept : tree(std::exchange(other.tree, nullptr)) {}
    /// Swaps the trees: `other` frees the one this object held.
    RegionTree& operator=(RegionTree&& other) noexcept {
        std::swap(tree, other.tree);
        return *this;
    }
    RegionTree(const RegionTree&) = delete;
    RegionTree& operator=(const RegionTree&) = delete;

    /// The node of `id`: made on first use, the same node again for the same dimension; another
    /// dimension throws.
    RegionTreeNode AddNode(std::int32_t id, std::uint16_t dimension) {
        RegionTreeNodeHandle node = nullptr;
        detail::Check(RCTB_AddNode(tree, id, dimension, &node), tree);
        return RegionTreeNode(tree, node);
    }
    /// The bulk form of RCTB_AddNodes over whole arrays: childOffsets has one entry more than ids.
    /// Answers the node of each entry; on failure nothing is made.
    std::vector<RegionTreeNode> AddNodes(const std::vector<std::int32_t>& ids,
                                         const std::vector<std::uint16_t>& dimensions,
                                         const std::vector<std::size_t>& childOffsets,
                                         const std::vector<std::size_t>& childIndices) {
        if (dimensions.size() != ids.size() || childOffsets.size() != ids.size() + 1) {
            throw RegionTreeError("AddNodes: " + std::to_string(ids.size()) +
                                  " ids need as many dimensions and one child offset more");
        }
        if (childIndices.size() < childOffsets.back()) {
            throw RegionTreeError("AddNodes: childOffsets ends at " + std::to_string(childOffsets.back()) +
                                  " but childIndices has " + std::to_string(childIndices.size()) + " entries");
        }
        std::vector<RegionTreeNodeHandle> handles(ids.size());
        detail::Check(RCTB_AddNodes(tree, ids.size(), ids.data(), dimensions.data(), childOffsets.data(),
                                    childIndices.data(), handles.data()),
                      tree);
        std::vector<RegionTreeNode> nodes;
        nodes.reserve(handles.size());
        for (RegionTreeNodeHandle handle : handles) nodes.emplace_back(tree, handle);
        return nodes;
    }
    RegionTreeHandle Handle() const { return tree; }  ///< for the C functions; this object still owns it

private:
    RegionTreeHandle tree = nullptr;
};

/// Imports the tree under `root` into a catalog of the library. Exceptions of the catalog pass out.
inline void Import(RegionCatalogHandle catalog, const RegionTreeNode& root) {
    if (catalog == nullptr) throw RegionTreeError("Import: catalog is null");
    CKRC_AddMeshRegion(catalog, root.MeshRegion());
}

/// A catalog of the library (Kvr::Catalog, RegionCatalogOwner.h) that imports the builder's trees.
class Catalog : public Kvr::Catalog {
public:
    /// Imports the tree under `root`; exceptions of the catalog pass out.
    void Import(const RegionTreeNode& root) const { TreeBuilder::Import(Handle(), root); }
};

/// The data pointer of the node that `region` was imported from, or null for a region the builder
/// did not make.
inline void* NodeDataOf(RegionHandle region) {
    void* data = nullptr;
    RCTB_GetRegionNodeData(region, &data);
    return data;
}

}  // namespace TreeBuilder
}  // namespace Kvr
