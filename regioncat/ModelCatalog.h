// The catalog of a model or a catalog document: one region per entity, built with the tree builder
// and imported into a catalog of the library through its public C++ face, as any caller would.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <regioncatalog/RegionTreeBuilder.h>

#include "ModelEntities.h"

class Progress;

// What a catalog is built from: entity i becomes the region of id ids[i], bounded by the regions of
// its boundary's entities.
struct CatalogSource {
    std::vector<int32_t> ids;
    ModelEntities entities;
};

// The region id of a model's entity: 4 × tag + dimension. Throws ModelReadError, naming the model
// file `path` and the entity, when that is not a positive 32-bit id.
int32_t RegionIdOf(const ModelEntity& entity, const std::string& path);

// The entities of the model file `path` with their region ids. Throws ModelReadError as RegionIdOf
// does.
CatalogSource ModelSource(ModelEntities entities, const std::string& path);

// Owns the tree and the catalog imported from it. Each node's data is its ModelEntity, so `source`
// must outlive this object. Its ids must be distinct.
class ModelCatalog {
public:
    ModelCatalog(const CatalogSource& source, Progress& progress);

    RegionCatalogHandle Catalog() const { return catalog.Handle(); }

private:
    // The tree is declared first: the catalog, which keeps the tree's meshes, is freed before it.
    Kvr::TreeBuilder::RegionTree tree;
    Kvr::TreeBuilder::Catalog catalog;
};
