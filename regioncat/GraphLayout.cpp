// The positions of a large picture's nodes: rows by dimension, ordered by their links, sized from
// the labels as dot draws them.
#include "GraphLayout.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <map>
#include <utility>

#include "DotText.h"

namespace {

// Display columns: UTF-8 continuation bytes take none.
std::size_t DisplayWidth(const std::string& text) {
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// A node's size in points, estimated from its label as dot draws it (Helvetica 10, at most about 6 pt
// a character, 12 pt a line, and dot's own margins and smallest sizes).
std::pair<double, double> NodeSize(const CatalogRegion& region) {
    std::string label = NodeLabel(region);
    std::size_t lines = 1 + static_cast<std::size_t>(std::count(label.begin(), label.end(), '\n'));
    std::size_t widest = 0;
    for (std::size_t start = 0; start <= label.size();) {
        std::size_t end = std::min(label.find('\n', start), label.size());
        widest = std::max(widest, DisplayWidth(label.substr(start, end - start)));
        start = end + 1;
    }
    double width = std::max(54.0, 6.0 * static_cast<double>(widest) + 16);
    double height = std::max(36.0, 12.0 * static_cast<double>(lines) + 10);
    if (region.dimension == 0) width = height = std::max(width, height) * 1.1;  // a circle around the label
    return {width + 4, height + 4};                                             // box3d's depth
}

}  // namespace

std::string PositionedGraph(const std::vector<const CatalogRegion*>& regions) {
    std::map<uint64_t, std::vector<const CatalogRegion*>, std::greater<>> byDimension;
    for (const CatalogRegion* region : regions) byDimension[region->dimension].push_back(region);
    std::vector<std::vector<const CatalogRegion*>> layers;
    for (auto& [dimension, members] : byDimension) layers.push_back(std::move(members));
    std::map<int64_t, std::pair<std::size_t, double>> placeOf;  // by id: the layer, the place along it (0 to 1)
    auto place = [&](std::size_t layer) {
        const std::vector<const CatalogRegion*>& members = layers[layer];
        for (std::size_t i = 0; i < members.size(); ++i)
            placeOf[members[i]->id] = {layer, (static_cast<double>(i) + 0.5) / static_cast<double>(members.size())};
    };
    for (std::size_t layer = 0; layer < layers.size(); ++layer) place(layer);
    // Orders `layer` by the mean place of its links into the layers on one side of it.
    auto order = [&](std::size_t layer, bool fromAbove) {
        std::vector<std::pair<double, const CatalogRegion*>> keyed;
        for (const CatalogRegion* region : layers[layer]) {
            double sum = 0;
            std::size_t count = 0;
            for (const std::vector<int64_t>* links : {&region->bounding, &region->bounded}) {
                for (int64_t linked : *links) {
                    auto found = placeOf.find(linked);
                    if (found != placeOf.end() && (found->second.first < layer) == fromAbove &&
                        found->second.first != layer) {
                        sum += found->second.second;
                        ++count;
                    }
                }
            }
            keyed.emplace_back(count == 0 ? placeOf[region->id].second : sum / static_cast<double>(count), region);
        }
        std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (std::size_t i = 0; i < keyed.size(); ++i) layers[layer][i] = keyed[i].second;
        place(layer);
    };
    for (int sweep = 0; sweep < 4; ++sweep) {
        for (std::size_t layer = 1; layer < layers.size(); ++layer) order(layer, true);
        for (std::size_t layer = layers.size() - 1; layer-- > 0;) order(layer, false);
    }

    constexpr double kAcross = 12;                 // points between nodes of a row
    constexpr double kRowGap = 24;                 // between the rows of a dimension
    constexpr double kDimensionGap = 60;           // between dimensions, where most links run
    constexpr double kAspect = 2;                  // the picture aimed at: twice as wide as high
    std::vector<std::pair<double, double>> cells;  // per layer: a node's room across, a row's height
    double area = 0;
    for (const std::vector<const CatalogRegion*>& members : layers) {
        double across = 0;
        double height = 0;
        for (const CatalogRegion* region : members) {
            auto [width, nodeHeight] = NodeSize(*region);
            across = std::max(across, width + kAcross);
            height = std::max(height, nodeHeight);
        }
        cells.emplace_back(across, height);
        area += static_cast<double>(members.size()) * across * (height + kRowGap);
    }
    double width = std::sqrt(kAspect * area);
    for (std::size_t layer = 0; layer < layers.size(); ++layer) width = std::max(width, cells[layer].first);

    std::vector<std::size_t> rows;
    double height = 0;
    for (std::size_t layer = 0; layer < layers.size(); ++layer) {
        auto [across, rowHeight] = cells[layer];
        rows.push_back(std::max<std::size_t>(
            1, static_cast<std::size_t>(std::ceil(static_cast<double>(layers[layer].size()) * across / width))));
        height += static_cast<double>(rows.back()) * (rowHeight + kRowGap) + (layer == 0 ? 0 : kDimensionGap);
    }

    std::string dot =
        "digraph regions {\n  layout=neato; inputscale=72; splines=line; outputorder=edgesfirst;\n"
        "  node [fontname=\"Helvetica\", fontsize=10, style=filled, fillcolor=white];\n";
    double top = height;  // Graphviz's y grows upwards
    for (std::size_t layer = 0; layer < layers.size(); ++layer) {
        const std::vector<const CatalogRegion*>& members = layers[layer];
        double rowHeight = cells[layer].second + kRowGap;
        for (std::size_t i = 0; i < members.size(); ++i) {
            const CatalogRegion& region = *members[i];
            char pos[64];
            std::snprintf(pos, sizeof pos, "%.1f,%.1f!",
                          (static_cast<double>(i) + 0.5) * width / static_cast<double>(members.size()),
                          top - (static_cast<double>(i % rows[layer]) + 0.5) * rowHeight);
            dot += "  " + DotQuoted(region.name) + " [label=" + DotQuoted(NodeLabel(region)) +
                   ", shape=" + NodeShape(region.dimension) +
                   (region.entity->physicalGroups.empty() ? "" : ", fillcolor=\"#e8eef8\"") + ", pos=\"" + pos +
                   "\"];\n";
        }
        top -= static_cast<double>(rows[layer]) * rowHeight + kDimensionGap;
    }
    return dot + EdgeStatements(regions) + "}\n";
}
