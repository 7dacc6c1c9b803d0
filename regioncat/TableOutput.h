// The readable table of regions.
#pragma once

#include "CatalogRegions.h"

#include <ostream>
#include <vector>

// Every region, one row each in catalog order, then the count per dimension.
void WriteCatalogTable(std::ostream& out, const std::vector<CatalogRegion>& regions);

// The region, its bounding regions and the regions it bounds, each as a table.
void WriteNeighbourhoodTable(std::ostream& out, const RegionNeighbourhood& neighbourhood);
