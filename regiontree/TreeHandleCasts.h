// The one place where the builder's opaque handles turn into its objects and back, and where it
// reads the catalog's region handles. A handle is always the object's address as the named type.
#pragma once

#include <cstddef>
#include <vector>

#include <regioncatalog/RegionInterfaces.h>
#include <regioncatalog/regiontree.h>
#include "MeshRegionTree.h"

namespace Kvr {
namespace TreeBuilder {

inline MeshRegionTree* AsTree(RegionTreeHandle tree) { return reinterpret_cast<MeshRegionTree*>(tree); }
inline RegionTreeHandle ToHandle(MeshRegionTree* tree) { return reinterpret_cast<RegionTreeHandle>(tree); }
inline TreeNode* AsNode(RegionTreeNodeHandle node) { return reinterpret_cast<TreeNode*>(node); }
inline RegionTreeNodeHandle ToHandle(TreeNode* node) { return reinterpret_cast<RegionTreeNodeHandle>(node); }
// The catalog reads a root handle as the address of its IMeshRegion.
inline MeshRegionHandle ToMeshRegionHandle(TreeNode* node) {
    return reinterpret_cast<MeshRegionHandle>(static_cast<DataInterfaces::IMeshRegion*>(node));
}
inline DataInterfaces::IRegion* AsRegion(RegionHandle region) {
    return reinterpret_cast<DataInterfaces::IRegion*>(region);
}

// Writes the handle of each node to the caller's array, element by element: the array holds handles,
// never nodes.
inline void WriteHandles(const std::vector<TreeNode*>& nodes, RegionTreeNodeHandle* out) {
    for (std::size_t i = 0; i < nodes.size(); ++i) out[i] = ToHandle(nodes[i]);
}

}  // namespace TreeBuilder
}  // namespace Kvr
