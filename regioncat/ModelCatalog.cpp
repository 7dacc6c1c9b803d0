// Building the tree (each entity a node, its boundary its children) and importing it: every entity
// that bounds nothing is a root, so every entity is reached.
#include "ModelCatalog.h"

#include "Progress.h"

#include <limits>
#include <string>
#include <vector>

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
    std::vector<Kvr::TreeBuilder::RegionTreeNode> nodes = tree.AddNodes(ids, dimensions, childOffsets, childIndices);
    for (std::size_t i = 0; i < entities.size(); ++i) {
        // The builder only hands the pointer back; it never writes through it.
        nodes[i].SetData(const_cast<ModelEntity*>(&entities[i]));
    }
    for (std::size_t i = 0; i < entities.size(); ++i) {
        progress.Advance(i + 1, entities.size());
        if (!bounds[i]) catalog.Import(nodes[i]);
    }
    progress.End();
}
