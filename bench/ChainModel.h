// A caller's mesh-region tree that is one chain: each node has the next as its only sub-region, so
// the tree is as deep as it is long. Ids run along the chain upwards from the head or downwards to
// the tail, which decides in which order a map of the regions meets the chain's links.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "BlockModel.h"

namespace rcbench {

enum class ChainOrder { Ascending, Descending };

class ChainModel {
public:
    ChainModel(std::size_t length, ChainOrder order);
    ChainModel(const ChainModel&) = delete;
    ChainModel& operator=(const ChainModel&) = delete;

    MeshRegionHandle Root() { return reinterpret_cast<MeshRegionHandle>(static_cast<IMeshRegion*>(&nodes[0])); }
    // Every node has its own id: ids run from 0 to RegionCount() - 1.
    std::size_t RegionCount() const { return length; }

private:
    class ChainMesh final : public IMesh {};

    ChainMesh mesh;
    std::size_t length;
    std::unique_ptr<BlockNode[]> nodes;  // in chain order, head first; never moves
    std::vector<IMeshRegion*> next;      // next[i] is the sub-region of nodes[i]
};

}  // namespace rcbench
