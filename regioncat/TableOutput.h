// The readable table of regions, fitted into a width.
#pragma once

#include <cstddef>
#include <ostream>
#include <vector>

#include "CatalogRegions.h"

// The narrowest width a table is laid out in: narrower, its lists would wrap a few digits a line.
constexpr std::size_t kMinimumTableWidth = 40;
// The widest table asked for; beyond it a width is a typing slip.
constexpr std::size_t kWidestTable = 100000;

// The width a table gets without --width: the terminal's when stdout is one, else unlimited (0): a
// pipe gets one line per region. On a terminal COLUMNS, when it holds a width, stands for the
// terminal's own, as for ls; any other value of it is left aside, as ls leaves it.
std::size_t DefaultTableWidth();

// Every region, one row each in catalog order, then the count per dimension. `width` 0 is
// unlimited: one line per region. Otherwise no line is wider than `width` (at least
// kMinimumTableWidth): cells wrap onto continuation lines under their column.
void WriteCatalogTable(std::ostream& out, const std::vector<CatalogRegion>& regions, std::size_t width);

// The region, the regions that bound it and the regions it bounds, each as a table.
void WriteNeighbourhoodTable(std::ostream& out, const RegionNeighbourhood& neighbourhood, std::size_t width);
