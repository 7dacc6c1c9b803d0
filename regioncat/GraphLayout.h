// regioncat's own layout of a large picture, for Graphviz to draw at fixed positions.
#pragma once

#include <string>
#include <vector>

#include "CatalogRegions.h"

// Rows laid out by regioncat and edges routed by it, drawn by Graphviz as given (its nop2 layout):
// seconds, where dot's own layout takes minutes above a few hundred regions, and Graphviz's own routing
// around fixed nodes (splines=true or ortho) over 10 minutes on about 1,000. Dimensions stand one below
// the other, volumes at the top. Within a dimension the regions are ordered by the mean place of the regions they
// are linked to (a few sweeps down and up), so links run mostly downwards; a dimension wider than the
// picture is dealt over several rows in turn, each region at its place along the whole width. Nodes
// have fixed sizes, measured from their labels, and a row's nodes stand apart, so none covers another.
// An edge runs along the free bands between rows and through the gaps between the nodes of the rows it
// crosses, so it meets only the two nodes it links.
std::string PositionedGraph(const std::vector<const CatalogRegion*>& regions);
