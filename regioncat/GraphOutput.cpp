// The Graphviz picture in the DOT language: up to 200 regions laid out by dot itself, ranked by
// dimension; above, at the positions and along the routes of GraphLayout.cpp.
#include "GraphOutput.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <map>

#include "DotText.h"
#include "GraphLayout.h"

namespace {

// Above this many regions dot's own layout takes too long: t5's 185 regions take 0.4 s, a grid of 343
// 7 s, the 768 of as1-tu-203.stp 8 minutes, nearly all of it placing the long edges between rows.
constexpr std::size_t kLargestRankedGraph = 200;

// dot's own layout: ranks by dimension, rows held apart by an invisible chain, edges routed as splines.
std::string RankedGraph(const std::vector<const CatalogRegion*>& regions) {
    std::map<uint64_t, std::vector<const CatalogRegion*>> byDimension;
    for (const CatalogRegion* region : regions) byDimension[region->dimension].push_back(region);
    // The links that cross the rows of a dimension widen the picture more than its nodes do: with
    // about 0.75 sqrt(n) regions a row, t5's 185 entities come out about three times as wide as high.
    const std::size_t perRow = std::max<std::size_t>(
        8, static_cast<std::size_t>(std::ceil(0.75 * std::sqrt(static_cast<double>(regions.size())))));

    std::string dot = "digraph regions {\n  nodesep=0.1;\n  node [fontname=\"Helvetica\", fontsize=10];\n";
    // The rows hang on a chain of invisible nodes, one per row, highest dimension first.
    std::string rowChain;
    std::size_t row = 0;
    for (auto rank = byDimension.rbegin(); rank != byDimension.rend(); ++rank) {
        const std::vector<const CatalogRegion*>& members = rank->second;
        std::size_t rows = (members.size() + perRow - 1) / perRow;
        for (std::size_t first = 0; first < members.size(); first += (members.size() + rows - 1) / rows, ++row) {
            std::string anchor = "row" + std::to_string(row);
            dot += "  { rank=same; " + anchor + " [style=invis, shape=point, width=0];\n";
            std::size_t last = std::min(members.size(), first + (members.size() + rows - 1) / rows);
            for (std::size_t i = first; i < last; ++i) {
                const CatalogRegion& region = *members[i];
                dot += "    " + DotQuoted(region.name) + " [label=" + DotQuoted(NodeLabel(region)) +
                       ", shape=" + NodeShape(region.dimension) +
                       (region.entity->physicalGroups.empty() ? "" : ", style=filled, fillcolor=\"#e8eef8\"") + "];\n";
            }
            dot += "  }\n";
            rowChain += (rowChain.empty() ? "  " : " -> ") + anchor;
        }
    }
    if (row > 1) dot += rowChain + " [style=invis];\n";
    return dot + EdgeStatements(regions) + "}\n";
}

}  // namespace

std::string DotGraph(const std::vector<const CatalogRegion*>& regions) {
    return regions.size() <= kLargestRankedGraph ? RankedGraph(regions) : PositionedGraph(regions);
}
