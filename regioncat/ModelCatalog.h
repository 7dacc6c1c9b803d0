// The catalog of a model: one region per entity, built with the tree builder and imported into a
// catalog of the library through its public C++ face, as any caller would.
#pragma once

#include "GmshModel.h"

#include <regioncatalog/RegionTreeBuilder.h>

#include <cstdint>

class Progress;

// The region id of an entity: 4 × tag + dimension. Throws ModelReadError, naming the entity, when
// that is not a positive 32-bit id.
int32_t RegionIdOf(const ModelEntity& entity);

// Owns the tree and the catalog imported from it. Each node's data is its ModelEntity, so `entities`
// must outlive this object.
class ModelCatalog {
public:
    ModelCatalog(const ModelEntities& entities, Progress& progress);

    RegionCatalogHandle Catalog() const { return catalog.Handle(); }

private:
    // The tree is declared first: the catalog, which keeps the tree's meshes, is freed before it.
    Kvr::TreeBuilder::RegionTree tree;
    Kvr::TreeBuilder::Catalog catalog;
};
