// The statements that both forms of the Graphviz picture write: a region's node, as a quoted name,
// a label and a shape, and the edges of the bounding links.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "CatalogRegions.h"

// A DOT quoted string: quotes and backslashes escaped, line breaks as \n.
std::string DotQuoted(const std::string& text);

// A node's label: the region's name, its kind and tag, its entity's name and its physical groups,
// names as ShownText (a picture's text is XML, which holds no control character).
std::string NodeLabel(const CatalogRegion& region);

// A node's shape, by dimension: points round, volumes as boxes with depth.
const char* NodeShape(uint64_t dimension);

// One edge statement per bounding link of `regions` to a region among them, in their order.
std::string EdgeStatements(const std::vector<const CatalogRegion*>& regions);
