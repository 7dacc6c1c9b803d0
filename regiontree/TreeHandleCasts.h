// The one place where the builder's own opaque handles turn into its objects and back. A handle is
// always the object's address as the named type. The catalog's handles are cast where every
// companion casts them (CompanionHandleCasts.h).
#pragma once

#include <cstddef>
#include <vector>

#include <regioncatalog/regiontree.h>

#include "CompanionHandleCasts.h"
#include "MeshRegionTree.h"

namespace Kvr {
namespace TreeBuilder {

inline MeshRegionTree* AsTree(RegionTreeHandle tree) { return reinterpret_cast<MeshRegionTree*>(tree); }
inline RegionTreeHandle ToHandle(MeshRegionTree* tree) { return reinterpret_cast<RegionTreeHandle>(tree); }
inline TreeNode* AsNode(RegionTreeNodeHandle node) { return reinterpret_cast<TreeNode*>(node); }
inline RegionTreeNodeHandle ToHandle(TreeNode* node) { return reinterpret_cast<RegionTreeNodeHandle>(node); }
// A node is the root of an import through its IMeshRegion face.
inline MeshRegionHandle ToMeshRegionHandle(TreeNode* node) {
    return Companions::ToHandle(static_cast<DataInterfaces::IMeshRegion*>(node));
}

// Writes the handle of each node to the caller's array, element by element: the array holds handles,
// never nodes.
inline void WriteHandles(const std::vector<TreeNode*>& nodes, RegionTreeNodeHandle* out) {
    for (std::size_t i = 0; i < nodes.size(); ++i) out[i] = ToHandle(nodes[i]);
}

}  // namespace TreeBuilder
}  // namespace Kvr
