// The Graphviz picture: regions as nodes ranked by dimension, each bounding link an edge from a
// region to a region that bounds it.
#pragma once

#include "CatalogRegions.h"

#include <string>
#include <vector>

// The graph in the DOT language. Links to regions not in `regions` are left out.
std::string DotGraph(const std::vector<CatalogRegion>& regions);

// Lays `dot` out with Graphviz's dot program, started from PATH without a shell, and writes the SVG
// to `path`, which reaches no program. Throws std::runtime_error when dot is missing or fails, or
// the file cannot be written. When dot fails, the file is left as it was.
void WriteSvg(const std::string& dot, const std::string& path);
