// What the diff compares beside the arrays, read from the entities that regioncat's catalogs carry:
// one place for the subcommand and its benchmark.
#pragma once

#include <regioncatalog/regionarrays.h>

#include "CatalogDiff.h"

// Each region's tag, entity name and physical groups, in the order of `arrays`, whose regions are
// those of a catalog that ModelCatalog built.
CatalogDiff::EntityAttributes EntityAttributesOf(const RegionCatalogArrays& arrays);
