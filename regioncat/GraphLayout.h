// regioncat's own layout of a large picture, for Graphviz to draw at fixed positions.
#pragma once

#include <string>
#include <vector>

#include "CatalogRegions.h"

// Rows laid out by regioncat, drawn by Graphviz at fixed positions (neato with every node pinned, edges
// as straight lines): linear in the regions, where dot's own layout takes minutes above a few hundred.
// Dimensions stand one below the other, volumes at the top. Within a dimension the regions are ordered
// by the mean place of the regions they are linked to (a few sweeps down and up), so links run mostly
// downwards; a dimension wider than the picture is dealt over several rows in turn, each region at its
// place along the whole width. Nodes are opaque and edges drawn first, so an edge never hides a label.
std::string PositionedGraph(const std::vector<const CatalogRegion*>& regions);
