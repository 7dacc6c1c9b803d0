// Building the tree (each entity a node, its boundary its children) and importing it: every entity
// that bounds nothing is a root, so every entity is reached.
#include "ModelCatalog.h"

#include "Progress.h"

#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

void CheckTree(RegionTreeHandle tree, RegionStatus status) {
    if (status != kRegionSuccess) throw std::runtime_error(std::string("tree builder: ") + RCTB_LastError(tree));
}

}  // namespace

int32_t RegionIdOf(const ModelEntity& entity) {
    int64_t id = 4 * static_cast<int64_t>(entity.tag) + entity.dimension;
    if (id <= 0 || id > std::numeric_limits<int32_t>::max()) {
        throw ModelReadError("entity (" + std::to_string(entity.dimension) + ", " + std::to_string(entity.tag) +
                             ") has no region id: 4 x tag + dimension is not a positive 32-bit integer");
    }
    return static_cast<int32_t>(id);
}

ModelCatalog::ModelCatalog(const ModelEntities& entities, Progress& progress) {
    std::vector<int32_t> ids;
    std::vector<uint16_t> dimensions;
    std::vector<std::size_t> childOffsets{0};
    std::vector<std::size_t> childIndices;
    std::vector<bool> bounds(entities.size(), false);
    ids.reserve(entities.size());
    dimensions.reserve(entities.size());
    childOffsets.reserve(entities.size() + 1);
    for (const ModelEntity& entity : entities) {
        ids.push_back(RegionIdOf(entity));
        dimensions.push_back(static_cast<uint16_t>(entity.dimension));
        for (std::size_t child : entity.boundary) {
            childIndices.push_back(child);
            bounds[child] = true;
        }
        childOffsets.push_back(childIndices.size());
    }

    progress.Begin("building and importing " + std::to_string(entities.size()) + " regions");
    RegionTreeHandle newTree = nullptr;
    if (RCTB_CreateTree(&newTree) != kRegionSuccess) throw std::runtime_error("tree builder: cannot create a tree");
    tree.reset(newTree);
    std::vector<RegionTreeNodeHandle> nodes(entities.size());
    CheckTree(newTree, RCTB_AddNodes(newTree, entities.size(), ids.data(), dimensions.data(), childOffsets.data(),
                                  childIndices.data(), nodes.data()));
    for (std::size_t i = 0; i < entities.size(); ++i) {
        // The builder only hands the pointer back; it never writes through it.
        CheckTree(newTree, RCTB_SetNodeData(newTree, nodes[i], const_cast<ModelEntity*>(&entities[i])));
    }

    RegionCatalogHandle newCatalog = nullptr;
    if (CKRC_CreateRegionCatalog(&newCatalog) != kRegionSuccess) throw std::runtime_error("cannot create a catalog");
    catalog.reset(newCatalog);
    for (std::size_t i = 0; i < entities.size(); ++i) {
        progress.Advance(i + 1, entities.size());
        if (bounds[i]) continue;
        MeshRegionHandle root = nullptr;
        CheckTree(newTree, RCTB_GetMeshRegion(newTree, nodes[i], &root));
        if (CKRC_AddMeshRegion(newCatalog, root) != kRegionSuccess) throw std::runtime_error("the catalog refuses a root");
    }
    progress.End();
}
