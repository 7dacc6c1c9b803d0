// The diff's attributes of regioncat's regions, from the entity each region's node carries.
#include "DiffEntities.h"

#include <cstdint>

#include <regioncatalog/RegionTreeBuilder.h>

#include "ModelEntities.h"

// Flattens the entities behind the regions into arrays in region order, all groups going into one
// shared list that groupOffsets divides by region.
CatalogDiff::EntityAttributes EntityAttributesOf(const RegionCatalogArrays& arrays) {
    CatalogDiff::EntityAttributes entities;
    // The leading 0 lets region r own groups from groupOffsets[r] up to groupOffsets[r + 1]: 2
    // groups, then none, give 0, 2, 2.
    entities.groupOffsets.push_back(0);
    for (std::size_t region = 0; region < arrays.count; ++region) {
        const auto* entity = static_cast<const ModelEntity*>(Kvr::TreeBuilder::NodeDataOf(arrays.regions[region]));
        entities.tags.push_back(entity->tag ? *entity->tag : CatalogDiff::EntityAttributes::kNoTag);
        entities.names.push_back(entity->name);
        for (const PhysicalGroup& group : entity->physicalGroups) entities.groups.push_back({group.tag, group.name});
        entities.groupOffsets.push_back(static_cast<std::int64_t>(entities.groups.size()));
    }
    return entities;
}
