// The readable table of regions, fitted into a width.
#pragma once

#include <cstddef>
#include <ostream>
#include <vector>

#include "CatalogRegions.h"

// The narrowest width a table is laid out in: narrower, its lists would wrap a few digits a line.
constexpr std::size_t kMinimumTableWidth = 40;

// Every region, one row each in catalog order, then the count per dimension. `width` 0 is
// unlimited: one line per region. Otherwise no line is wider than `width` (at least
// kMinimumTableWidth): cells wrap onto continuation lines under their column.
void WriteCatalogTable(std::ostream& out, const std::vector<CatalogRegion>& regions, std::size_t width);

// The region, the regions that bound it and the regions it bounds, each as a table.
void WriteNeighbourhoodTable(std::ostream& out, const RegionNeighbourhood& neighbourhood, std::size_t width);
