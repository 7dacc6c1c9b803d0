// The catalog of a model: one region per entity, built with the tree builder and imported through
// the catalog's exported functions, as any caller would.
#pragma once

#include "GmshModel.h"

#include <regioncatalog/regioncatalog.h>
#include <regioncatalog/regiontree.h>

#include <cstdint>
#include <memory>

class Progress;

// The region id of an entity: 4 × tag + dimension. Throws ModelReadError, naming the entity, when
// that is not a positive 32-bit id.
int32_t RegionIdOf(const ModelEntity& entity);

// Owns the tree and the catalog imported from it; the catalog goes first, as the tree must outlive
// it. Each node's data is its ModelEntity, so `entities` must outlive this object.
class ModelCatalog {
public:
    ModelCatalog(const ModelEntities& entities, Progress& progress);

    RegionCatalogHandle Catalog() const { return catalog.get(); }

private:
    struct FreeTree {
        void operator()(RegionTreeHandle tree) const { RCTB_FreeTree(tree); }
    };
    struct FreeCatalog {
        void operator()(RegionCatalogHandle catalog) const { CKRC_FreeRegionCatalog(catalog); }
    };
    // Declared in this order so that the catalog is freed first.
    std::unique_ptr<RegionTreeOpaque, FreeTree> tree;
    std::unique_ptr<RegionCatalogOpaque, FreeCatalog> catalog;
};
