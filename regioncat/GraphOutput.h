// The Graphviz picture: regions as nodes ranked by dimension, each bounding link an edge from a
// region to a region that bounds it.
#pragma once

#include <string>
#include <vector>

#include "CatalogRegions.h"

// The graph in the DOT language: volumes at the top, points at the bottom, a dimension with many
// regions spread over several rows so that the picture stays about as wide as it is high. Each node
// names its entity and its physical groups. Links to regions not in `regions` are left out. Up to 200
// regions dot lays it out; above, the nodes come with fixed positions and the edges with their routes
// (Graphviz's nop2 draws them, named by the graph itself), so that dot takes seconds, never minutes.
std::string DotGraph(const std::vector<const CatalogRegion*>& regions);
