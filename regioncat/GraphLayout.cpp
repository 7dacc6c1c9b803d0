// The positions of a large picture's nodes and the routes of its edges: rows by dimension, ordered by
// their links, nodes of fixed sizes measured from their labels, edges along the free space between
// and beside them.
#include "GraphLayout.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <map>
#include <unordered_map>
#include <utility>

#include "DotText.h"

namespace {

constexpr double kFontSize = 10;
constexpr double kLineHeight = 12;
constexpr double kAcross = 28;        // points between nodes of a row: room for the edges passing between
constexpr double kRowGap = 30;        // between the rows of a dimension: room for an edge's turn and arrow
constexpr double kDimensionGap = 60;  // between dimensions, where most links run
constexpr double kArrowLength = 6;    // Graphviz's arrowhead at the arrowsize below

// A label line's width in points, in Helvetica (the metrics Graphviz lays labels out with) and a tenth
// more, so that a viewer's wider stand-in font still fits. A character beyond ASCII counts as wide.
double LineWidth(const std::string& line) {
    static const short kWidths[95] = {278,  278, 355, 556, 556, 889, 667, 191, 333, 333, 389, 584, 278, 333, 278, 278,
                                      556,  556, 556, 556, 556, 556, 556, 556, 556, 556, 278, 278, 584, 584, 584, 556,
                                      1015, 667, 667, 722, 722, 667, 611, 778, 722, 278, 500, 667, 556, 833, 722, 778,
                                      667,  778, 722, 667, 611, 722, 667, 944, 667, 667, 611, 278, 278, 278, 469, 556,
                                      333,  556, 556, 500, 556, 556, 278, 556, 556, 222, 222, 500, 222, 833, 556, 556,
                                      556,  556, 333, 500, 278, 556, 500, 722, 500, 500, 500, 334, 260, 334, 584};
    double thousandths = 0;
    for (char c : line) {
        auto byte = static_cast<unsigned char>(c);
        if (byte >= 32 && byte < 127) {
            thousandths += kWidths[byte - 32];
        } else if ((byte & 0xC0) != 0x80) {  // UTF-8 continuation bytes take no room
            thousandths += 1000;
        }
    }
    return 1.1 * thousandths * kFontSize / 1000;
}

// A node's size in points: its shape around the label with Graphviz's margins.
std::pair<double, double> NodeSize(const CatalogRegion& region) {
    std::string label = NodeLabel(region);
    double text = 0;
    std::size_t lines = 0;
    for (std::size_t start = 0; start <= label.size(); ++lines) {
        std::size_t end = std::min(label.find('\n', start), label.size());
        text = std::max(text, LineWidth(label.substr(start, end - start)));
        start = end + 1;
    }
    double width = text + 16;
    double height = kLineHeight * static_cast<double>(lines) + 8;
    switch (region.dimension) {
        case 0: {  // a circle through the corners of the label's box
            double diameter = std::max(36.0, std::hypot(width, height));
            return {diameter, diameter};
        }
        case 1:  // an ellipse through them
            return {std::max(54.0, width * std::sqrt(2.0)), std::max(36.0, height * std::sqrt(2.0))};
        case 3:  // box3d draws its depth inside the node's size
            return {std::max(54.0, width + 4), std::max(36.0, height + 4)};
        default:
            return {std::max(54.0, width), std::max(36.0, height)};
    }
}

struct Node {
    const CatalogRegion* region;
    double x, y;  // the centre, Graphviz's y growing upwards
    double width, height;
    std::size_t row;
};

// A row of the picture: its nodes left to right, centred on `y`, none higher than `height`.
struct Row {
    double y;
    double height;
    std::vector<std::size_t> nodes;  // indexes into the nodes
};

struct Point {
    double x, y;
};

// The routes of the edges: out of the tail's side facing the head, along the free band between two
// rows, through a gap between the nodes of each row in between, into the head's side facing the
// tail. Bands and gaps hold no node, so an edge meets only the nodes it ends at.
class EdgeRouter {
public:
    EdgeRouter(const std::vector<Node>& nodes, const std::vector<Row>& rows) : nodes(nodes), rows(rows) {}

    std::vector<Point> Route(std::size_t tail, std::size_t head, double tailPlace, double headPlace,
                             double spread) const {
        const Node& from = nodes[tail];
        const Node& to = nodes[head];
        bool downwards = to.row >= from.row;
        std::vector<Point> route;
        Point start{from.x + tailPlace * from.width, 0};
        start.y = from.y + (downwards ? -1 : 1) * Rim(from, start.x);
        route.push_back(start);
        // A head in the tail's own row is entered from the band below it, like any head above the tail.
        bool fromAbove = to.row > from.row;
        Point end{to.x + headPlace * to.width, 0};
        end.y = to.y + (fromAbove ? 1 : -1) * Rim(to, end.x);
        double x = start.x;
        std::size_t row = from.row;
        for (;;) {
            double band = Band(row, downwards, spread);
            route.push_back({x, band});
            std::size_t next = downwards ? row + 1 : row - 1;
            if (row == to.row || next == to.row) break;
            double along = (band - start.y) / (end.y - start.y);
            x = GapNear(next, start.x + along * (end.x - start.x), spread);
            route.push_back({x, band});
            row = next;
        }
        route.push_back({end.x, route.back().y});
        route.push_back({end.x, end.y + (fromAbove ? 1 : -1) * kArrowLength});
        route.push_back(end);
        return route;
    }

private:
    // How far the boundary of `node` lies above or below its centre at `x`.
    static double Rim(const Node& node, double x) {
        if (node.region->dimension > 1) return node.height / 2;
        double across = std::min(1.0, std::abs(x - node.x) / (node.width / 2));
        return node.height / 2 * std::sqrt(1 - across * across);
    }

    // A height in the band below `row` (above it when going up), at `spread` (0 to 1) across the part
    // that leaves room for the arrowheads on either side.
    double Band(std::size_t row, bool downwards, double spread) const {
        const Row& here = rows[row];
        double edge = here.y + (downwards ? -1 : 1) * here.height / 2;
        std::size_t beyond = downwards ? row + 1 : row - 1;
        double otherEdge = (downwards ? row + 1 < rows.size() : row > 0)
                               ? rows[beyond].y + (downwards ? 1 : -1) * rows[beyond].height / 2
                               : edge + (downwards ? -1 : 1) * kRowGap;
        double low = std::min(edge, otherEdge) + kArrowLength + 2;
        double high = std::max(edge, otherEdge) - kArrowLength - 2;
        return low + spread * (high - low);
    }

    // An x in the gap of `row` nearest to `wanted`, held `spread` of the way across its middle.
    double GapNear(std::size_t row, double wanted, double spread) const {
        const std::vector<std::size_t>& members = rows[row].nodes;
        auto right = std::lower_bound(members.begin(), members.end(), wanted,
                                      [&](std::size_t node, double x) { return nodes[node].x < x; });
        double best = 0;
        double bestDistance = INFINITY;
        // The gaps on either side of the node nearest to `wanted`.
        for (auto at = right == members.begin() ? right : right - 1; at <= right && at <= members.end(); ++at) {
            double left = at == members.begin() ? -INFINITY : nodes[*(at - 1)].x + nodes[*(at - 1)].width / 2;
            double rightEdge = at == members.end() ? INFINITY : nodes[*at].x - nodes[*at].width / 2;
            if (left == -INFINITY) left = rightEdge - kAcross;
            if (rightEdge == INFINITY) rightEdge = left + kAcross;
            double margin = (rightEdge - left) * 0.2;
            double middle = left + margin + spread * (rightEdge - left - 2 * margin);
            double inside = std::clamp(wanted, left + margin, rightEdge - margin);
            double x = std::abs(inside - wanted) < 1e-9 ? wanted : middle;
            double distance = std::abs(x - wanted);
            if (distance < bestDistance) {
                bestDistance = distance;
                best = x;
            }
            if (at == members.end()) break;
        }
        return best;
    }

    const std::vector<Node>& nodes;
    const std::vector<Row>& rows;
};

// Graphviz's pos of an edge along `route`: its arrowhead's tip, then a B-spline of straight pieces.
std::string SplinePos(const std::vector<Point>& route) {
    auto point = [](Point at) {
        char text[48];
        std::snprintf(text, sizeof text, "%.1f,%.1f", at.x, at.y);
        return std::string(text);
    };
    std::string pos = "e," + point(route.back());
    for (std::size_t i = 0; i + 1 < route.size(); ++i) {
        Point a = route[i];
        Point b = route[i + 1];
        if (i == 0) pos += " " + point(a);
        pos += " " + point({a.x + (b.x - a.x) / 3, a.y + (b.y - a.y) / 3}) + " " +
               point({a.x + 2 * (b.x - a.x) / 3, a.y + 2 * (b.y - a.y) / 3}) + " " + point(b);
    }
    return pos;
}

}  // namespace

std::string PositionedGraph(const std::vector<const CatalogRegion*>& regions) {
    std::map<uint64_t, std::vector<const CatalogRegion*>, std::greater<>> byDimension;
    for (const CatalogRegion* region : regions) byDimension[region->dimension].push_back(region);
    std::vector<std::vector<const CatalogRegion*>> layers;
    for (auto& [dimension, members] : byDimension) layers.push_back(std::move(members));
    std::unordered_map<int64_t, std::pair<std::size_t, double>> placeOf;  // by id: the layer, the place (0 to 1)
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

    constexpr double kAspect = 2;  // the picture aimed at: twice as wide as high
    std::vector<std::vector<std::pair<double, double>>> sizes(layers.size());
    std::vector<std::pair<double, double>> cells;  // per layer: a node's room across, a row's height
    double area = 0;
    for (std::size_t layer = 0; layer < layers.size(); ++layer) {
        double across = 0;
        double height = 0;
        for (const CatalogRegion* region : layers[layer]) {
            sizes[layer].push_back(NodeSize(*region));
            across = std::max(across, sizes[layer].back().first + kAcross);
            height = std::max(height, sizes[layer].back().second);
        }
        cells.emplace_back(across, height);
        area += static_cast<double>(layers[layer].size()) * across * (height + kRowGap);
    }
    double width = std::sqrt(kAspect * area);
    for (std::size_t layer = 0; layer < layers.size(); ++layer) width = std::max(width, cells[layer].first);

    // A dimension wider than the picture is dealt over several rows in turn, each node at its place
    // along the whole width: a row's nodes stand at least a node's room apart.
    std::vector<Node> nodes;
    std::vector<Row> rows;
    std::unordered_map<int64_t, std::size_t> nodeOf;
    double top = 0;  // Graphviz's y grows upwards: the rows go below zero, and Graphviz shifts the picture
    for (std::size_t layer = 0; layer < layers.size(); ++layer) {
        const std::vector<const CatalogRegion*>& members = layers[layer];
        auto [across, rowHeight] = cells[layer];
        std::size_t count = std::max<std::size_t>(
            1, static_cast<std::size_t>(std::ceil(static_cast<double>(members.size()) * across / width)));
        std::size_t firstRow = rows.size();
        for (std::size_t row = 0; row < count; ++row) {
            rows.push_back({top - rowHeight / 2, rowHeight, {}});
            top -= rowHeight + kRowGap;
        }
        top += kRowGap - kDimensionGap;
        for (std::size_t i = 0; i < members.size(); ++i) {
            std::size_t row = firstRow + i % count;
            nodeOf[members[i]->id] = nodes.size();
            rows[row].nodes.push_back(nodes.size());
            nodes.push_back({members[i], (static_cast<double>(i) + 0.5) * width / static_cast<double>(members.size()),
                             rows[row].y, sizes[layer][i].first, sizes[layer][i].second, row});
        }
    }

    std::string dot =
        "digraph regions {\n  layout=nop2; outputorder=edgesfirst;\n"
        "  node [fontname=\"Helvetica\", fontsize=10, style=filled, fillcolor=white, fixedsize=true];\n"
        "  edge [arrowsize=0.6, color=\"#606060\"];\n";
    for (const Node& node : nodes) {
        char geometry[96];
        std::snprintf(geometry, sizeof geometry, ", width=%.3f, height=%.3f, pos=\"%.1f,%.1f\"", node.width / 72,
                      node.height / 72, node.x, node.y);
        dot += "  " + DotQuoted(node.region->name) + " [label=" + DotQuoted(NodeLabel(*node.region)) +
               ", shape=" + NodeShape(node.region->dimension) +
               (node.region->entity->physicalGroups.empty() ? "" : ", fillcolor=\"#e8eef8\"") + geometry + "];\n";
    }

    // The edges, in the order of EdgeStatements. Each leaves its tail and enters its head at a place
    // across them in the order of the other ends, so that edges fan out rather than start as one.
    struct Edge {
        std::size_t tail, head;
        double tailPlace = 0, headPlace = 0;
    };
    std::vector<Edge> edges;
    for (const CatalogRegion* region : regions) {
        for (int64_t bounding : region->bounding) {
            auto head = nodeOf.find(bounding);
            if (head != nodeOf.end()) edges.push_back({nodeOf.at(region->id), head->second});
        }
    }
    std::vector<std::vector<std::size_t>> ends(nodes.size());  // per node: its edges
    for (std::size_t e = 0; e < edges.size(); ++e) {
        ends[edges[e].tail].push_back(e);
        if (edges[e].head != edges[e].tail) ends[edges[e].head].push_back(e);
    }
    for (std::size_t n = 0; n < nodes.size(); ++n) {
        auto otherX = [&](std::size_t e) { return nodes[edges[e].tail == n ? edges[e].head : edges[e].tail].x; };
        std::stable_sort(ends[n].begin(), ends[n].end(),
                         [&](std::size_t a, std::size_t b) { return otherX(a) < otherX(b); });
        for (std::size_t k = 0; k < ends[n].size(); ++k) {
            double across = 0.6 * ((static_cast<double>(k) + 0.5) / static_cast<double>(ends[n].size()) - 0.5);
            (edges[ends[n][k]].tail == n ? edges[ends[n][k]].tailPlace : edges[ends[n][k]].headPlace) = across;
        }
    }
    EdgeRouter router(nodes, rows);
    for (std::size_t e = 0; e < edges.size(); ++e) {
        const Edge& edge = edges[e];
        double spread = std::fmod(static_cast<double>(e) * 0.6180339887, 1.0);  // bands and gaps shared evenly
        dot += "  " + DotQuoted(nodes[edge.tail].region->name) + " -> " + DotQuoted(nodes[edge.head].region->name) +
               " [pos=\"" + SplinePos(router.Route(edge.tail, edge.head, edge.tailPlace, edge.headPlace, spread)) +
               "\"];\n";
    }
    return dot + "}\n";
}
