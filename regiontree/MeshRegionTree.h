// The tree builder's model: a caller-side mesh-region tree whose nodes and links live in pools of
// the tree and are freed with it, in a loop, and whose ids are indexed for lookups.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "CompanionFailure.h"
#include "IdTable.h"
#include "StablePool.h"
#include "TreeNode.h"

namespace Kvr {
namespace TreeBuilder {

struct NodeIdOf {
    std::int32_t operator()(const TreeNode* node) const { return node->Id(); }
};
using NodeIndex = IdTable<TreeNode*, NodeIdOf>;

class MeshRegionTree {
public:
    MeshRegionTree() = default;
    MeshRegionTree(const MeshRegionTree&) = delete;
    MeshRegionTree& operator=(const MeshRegionTree&) = delete;

    // Each operation answers false after recording why; then nothing has changed.
    bool AddNode(std::int32_t id, std::uint16_t dimension, TreeNode** node);
    bool LinkNodes(TreeNode* parent, TreeNode* child);
    // On success `entryNodes` holds the node of each of the `count` entries.
    bool AddNodes(std::size_t count, const std::int32_t* ids, const std::uint16_t* dimensions,
                  const std::size_t* childOffsets, const std::size_t* childIndices, std::vector<TreeNode*>& entryNodes);
    // True when `node` is one of this tree's nodes; otherwise records why `role` is refused.
    bool Owns(const TreeNode* node, const char* role);

    // Where a call on the tree records why it failed.
    Companions::FailureRecord& Failure() { return failure; }
    const Companions::FailureRecord& LastFailure() const { return failure; }

private:
    bool CheckEntries(std::size_t count, const std::int32_t* ids, const std::uint16_t* dimensions,
                      const std::size_t* childOffsets, const std::size_t* childIndices);

    StablePool<TreeNode> nodes;
    StablePool<SubRegionLink> links;
    NodeIndex index{nullptr, NodeIdOf{}};
    Companions::FailureRecord failure;
};

}  // namespace TreeBuilder
}  // namespace Kvr
