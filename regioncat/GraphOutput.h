// The Graphviz picture: regions as nodes ranked by dimension, each bounding link an edge from a
// region to a region that bounds it.
#pragma once

#include "CatalogRegions.h"
#include "InputChecks.h"

#include <string>
#include <vector>

// The graph in the DOT language: volumes at the top, points at the bottom, a dimension with many
// regions spread over several rows so that the picture stays about as wide as it is high. Each node
// names its entity and its physical groups. Links to regions not in `regions` are left out. Up to 200
// regions dot lays it out; above, the nodes come with fixed positions (Graphviz's neato draws them,
// named by the graph itself), so that dot takes seconds, never minutes.
std::string DotGraph(const std::vector<const CatalogRegion*>& regions);

// The path of Graphviz's dot on PATH (empty entries of PATH skipped). Throws OutputError when there is
// none, so that --svg fails before any model is read.
std::string FindDotProgram();

// Lays `dot` out as SVG with the program `dotProgram`, run without a shell, its input and output
// temporary files: the SVG is written next to `path` and renamed onto it, so `path` reaches no
// program, and a failure leaves it as it was. Throws OutputError when dot fails (naming its first
// line of complaint), when it runs longer than `layoutTimeout` seconds (it is then killed and reaped),
// or when the file cannot be written.
void WriteSvg(const std::string& dot, const std::string& path, const std::string& dotProgram, double layoutTimeout);

// The error of a layout that ran past `layoutTimeout` seconds: it names the limit and how to draw less.
OutputError LayoutTimedOut(const std::string& path, double layoutTimeout);

// The default of --layout-timeout, in seconds.
constexpr double kDefaultLayoutTimeout = 60;
