// Building the tree (each entity a node, its boundary its children) and importing it: every entity
// that bounds nothing is a root, then every entity that no root reaches (a cycle with no root above
// it), so every entity is reached.
#include "ModelCatalog.h"

#include <limits>
#include <string>
#include <utility>

#include "Progress.h"

int32_t RegionIdOf(const ModelEntity& entity, const std::string& path) {
    int64_t id = 4 * static_cast<int64_t>(entity.tag.value_or(0)) + entity.dimension;
    if (!entity.tag || id <= 0 || id > std::numeric_limits<int32_t>::max()) {
        throw ModelReadError(path + ": entity (" + std::to_string(entity.dimension) + ", " + TagText(entity) +
                             ") has no region id: 4 x tag + dimension is not a positive 32-bit integer");
    }
    return static_cast<int32_t>(id);
}

CatalogSource ModelSource(ModelEntities entities, const std::string& path) {
    CatalogSource source{{}, std::move(entities)};
    source.ids.reserve(source.entities.size());
    for (const ModelEntity& entity : source.entities) source.ids.push_back(RegionIdOf(entity, path));
    return source;
}

namespace {

// Marks every entity reached from `root` down the boundaries, `root` included. An explicit stack: a
// document's chain may be a million entities deep.
void MarkReached(const ModelEntities& entities, std::size_t root, std::vector<bool>& reached) {
    std::vector<std::size_t> pending{root};
    reached[root] = true;
    while (!pending.empty()) {
        std::size_t entity = pending.back();
        pending.pop_back();
        for (std::size_t child : entities[entity].boundary) {
            if (reached[child]) continue;
            reached[child] = true;
            pending.push_back(child);
        }
    }
}

}  // namespace

ModelCatalog::ModelCatalog(const CatalogSource& source, Progress& progress) {
    const ModelEntities& entities = source.entities;
    std::vector<uint16_t> dimensions;
    std::vector<std::size_t> childOffsets{0};
    std::vector<std::size_t> childIndices;
    std::vector<bool> bounds(entities.size(), false);
    dimensions.reserve(entities.size());
    childOffsets.reserve(entities.size() + 1);
    for (const ModelEntity& entity : entities) {
        dimensions.push_back(static_cast<uint16_t>(entity.dimension));
        for (std::size_t child : entity.boundary) {
            childIndices.push_back(child);
            bounds[child] = true;
        }
        childOffsets.push_back(childIndices.size());
    }

    progress.Begin("building and importing " + std::to_string(entities.size()) + " regions");
    std::vector<Kvr::TreeBuilder::RegionTreeNode> nodes =
        tree.AddNodes(source.ids, dimensions, childOffsets, childIndices);
    for (std::size_t i = 0; i < entities.size(); ++i) {
        // The builder only hands the pointer back; it never writes through it.
        nodes[i].SetData(const_cast<ModelEntity*>(&entities[i]));
    }
    std::vector<bool> reached(entities.size(), false);
    for (std::size_t i = 0; i < entities.size(); ++i) {
        progress.Advance(i + 1, entities.size());
        if (bounds[i]) continue;
        catalog.Import(nodes[i]);
        MarkReached(entities, i, reached);
    }
    for (std::size_t i = 0; i < entities.size(); ++i) {
        if (reached[i]) continue;
        catalog.Import(nodes[i]);
        MarkReached(entities, i, reached);
    }
    progress.End();
}
