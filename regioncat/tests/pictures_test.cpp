// Pictures that stay readable: within 4 : 1 as dot lays them out and as regioncat positions a large
// one, a large one with its nodes apart and its edges around them, and a region's neighbourhood drawn
// from a large model.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <expat.h>
#include <sys/stat.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "RegioncatOutputs.h"
#include "RegioncatRuns.h"

namespace {

// Finds the first width and height from the root tag on and reads what follows the opening quote;
// 7 and 8 are the lengths of the two attribute names with their = and quote. std::stod stops at
// the unit, so "612pt" gives 612. Without a root or an attribute the answer is {0, 0}, which fails
// the caller's area check.
std::pair<double, double> SvgSize(const std::string& svg) {
    std::size_t root = svg.find("<svg");
    std::size_t width = svg.find("width=\"", root);
    std::size_t height = svg.find("height=\"", root);
    if (root == std::string::npos || width == std::string::npos || height == std::string::npos) return {0, 0};
    return {std::stod(svg.substr(width + 7)), std::stod(svg.substr(height + 8))};
}

// Returns a set because it is compared with the set of node titles, where order does not count.
// With {2, 3} a curve is left out; by default dimensions 0 to 3 are kept.
std::set<std::string> NamesOf(const nlohmann::json& regions, const std::set<int>& dimensions = {0, 1, 2, 3}) {
    std::set<std::string> names;
    for (const nlohmann::json& region : regions) {
        if (dimensions.count(region["dimension"].get<int>())) names.insert(region["name"]);
    }
    return names;
}

// The picture at `svgPath` draws every one of `regions`, and is at most four times as wide as high
// or as high as wide.
void ExpectEveryRegionWithinFourToOne(const std::string& svgPath, const nlohmann::json& regions) {
    const std::string svg = ReadFile(svgPath);
    EXPECT_EQ(ParseSvgNodeTitles(svg), NamesOf(regions));
    auto [width, height] = SvgSize(svg);
    // Stops before the divisions below when the size is missing or zero. An ASSERT in a helper
    // leaves the helper, not the test that called it.
    ASSERT_GT(width * height, 0);
    // The larger of the two ratios is at least 1, so one limit covers both shapes: 1200 x 300
    // gives 4 and passes, 300 x 1300 gives 4.33 and fails.
    EXPECT_LE(std::max(width / height, height / width), 4.0) << width << " x " << height << " pt";
}

TEST(RegioncatPictures, AModelOf185EntitiesStaysWithinFourToOne) {
    mkdir(kScratch.c_str(), 0755);
    const std::string svgPath = Scratch("t5.svg");
    ProgramRun run = RunRegioncat({"--json", "--svg", svgPath, SamplePath("t5.geo")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    nlohmann::json document = KeptJson(run);
    ExpectEveryRegionWithinFourToOne(svgPath, document["regions"]);

    const std::string surfacesAndVolumes = Scratch("t5-dimension-2-3.svg");
    ProgramRun kept = RunRegioncat({"--dimension", "2,3", "--svg", surfacesAndVolumes, SamplePath("t5.geo")});
    ASSERT_EQ(kept.exitCode, 0) << kept.err;
    EXPECT_EQ(ParseSvgNodeTitles(ReadFile(surfacesAndVolumes)), NamesOf(document["regions"], {2, 3}));
}

// Filled from minima and maxima in ParseSvgDrawing, so left <= right and top <= bottom; the
// overlap and crossing tests depend on that.
struct Box {
    double left, top, right, bottom;  // SVG's y grows downwards
};

struct SvgEdge {
    std::string tail, head;
    std::vector<std::pair<double, double>> path;  // a start, then three points per cubic Bézier piece
};

// What a Graphviz SVG draws: each node's box around its shapes, each edge's path, by their titles.
struct SvgDrawing {
    std::map<std::string, Box> nodes;
    // A list and not a map by title: two links between the same regions stay two edges, so the
    // count can be compared with the model's links.
    std::vector<SvgEdge> edges;
};

// Takes the numbers out of a points or path attribute, skipping letters, commas and blanks:
// "M10,-20C30,-40" gives 10, -20, 30, -40. The callers pair them up as x and y.
std::vector<double> Numbers(const std::string& text) {
    std::vector<double> numbers;
    const char* at = text.c_str();
    for (;;) {
        while (*at != '\0' && std::strchr("-.0123456789", *at) == nullptr) ++at;
        if (*at == '\0') return numbers;
        char* end = nullptr;
        numbers.push_back(std::strtod(at, &end));
        at = end;
    }
}

// Reads the SVG in one pass with expat. The handlers are lambdas without captures, as C callbacks
// must be, so they share the local Parse through the user data pointer. A node or edge group opens
// at its g element, collects shapes or a path while open, and is stored by EndGroup at its end
// tag.
SvgDrawing ParseSvgDrawing(const std::string& svg) {
    struct Parse {
        SvgDrawing drawing;
        std::string group;  // "node" or "edge" while inside one
        // groupDepth is the depth of the g element that opened the group. For a node inside the
        // graph's g inside svg the group is at depth 3 and its title at 4.
        int depth = 0, groupDepth = 0;
        bool inTitle = false;
        std::string title;
        std::vector<double> xs, ys, path;

        void Add(const std::vector<double>& points) {
            for (std::size_t i = 0; i + 1 < points.size(); i += 2) {
                xs.push_back(points[i]);
                ys.push_back(points[i + 1]);
            }
        }
        void EndGroup() {
            // A node without a shape yields no box, since an empty list has no smallest or largest
            // element to read.
            if (group == "node" && !xs.empty()) {
                drawing.nodes[title] = {
                    *std::min_element(xs.begin(), xs.end()), *std::min_element(ys.begin(), ys.end()),
                    *std::max_element(xs.begin(), xs.end()), *std::max_element(ys.begin(), ys.end())};
            } else if (group == "edge") {
                // The title "7->10" splits into tail "7" and head "10"; the 2 steps over the
                // arrow.
                SvgEdge edge{title.substr(0, title.find("->")), title.substr(title.find("->") + 2), {}};
                for (std::size_t i = 0; i + 1 < path.size(); i += 2) edge.path.emplace_back(path[i], path[i + 1]);
                drawing.edges.push_back(edge);
            }
            // An empty group makes the start handler pass over what lies between groups; the
            // cleared lists keep this group's points out of the next one's box.
            group.clear();
            xs.clear();
            ys.clear();
            path.clear();
        }
    } parse;
    XML_Parser parser = XML_ParserCreate(nullptr);
    XML_SetUserData(parser, &parse);
    XML_SetElementHandler(
        parser,
        [](void* data, const XML_Char* name, const XML_Char** attributes) {
            auto& parse = *static_cast<Parse*>(data);
            // Counted before the early return below, because the end handler takes one off for
            // every element, in a group or not.
            ++parse.depth;
            std::map<std::string, std::string> values;
            for (const XML_Char** attribute = attributes; *attribute != nullptr; attribute += 2)
                values[attribute[0]] = attribute[1];
            const std::string element = name;
            if (element == "g" && (values["class"] == "node" || values["class"] == "edge")) {
                parse.group = values["class"];
                parse.groupDepth = parse.depth;
            } else if (parse.group.empty()) {
                // Leaves out the graph's own title and background, which lie outside the node and
                // edge groups.
                return;
            } else if (element == "title" && parse.depth == parse.groupDepth + 1) {
                parse.inTitle = true;
                parse.title.clear();
            } else if (parse.group == "node" && (element == "polygon" || element == "polyline")) {
                parse.Add(Numbers(values["points"]));
            } else if (parse.group == "node" && element == "ellipse") {
                double cx = std::stod(values["cx"]), cy = std::stod(values["cy"]);
                double rx = std::stod(values["rx"]), ry = std::stod(values["ry"]);
                // Two opposite corners are enough for the box: cx 50 with rx 20 gives x from 30 to
                // 70.
                parse.Add({cx - rx, cy - ry, cx + rx, cy + ry});
            } else if (parse.group == "edge" && element == "path") {
                parse.path = Numbers(values["d"]);
            }
        },
        [](void* data, const XML_Char* name) {
            auto& parse = *static_cast<Parse*>(data);
            if (std::strcmp(name, "title") == 0) parse.inTitle = false;
            // Must come before the decrement: depth still counts the element that is closing, so
            // it equals groupDepth at the group's own end tag.
            if (!parse.group.empty() && parse.depth == parse.groupDepth) parse.EndGroup();
            --parse.depth;
        });
    XML_SetCharacterDataHandler(parser, [](void* data, const XML_Char* text, int length) {
        auto& parse = *static_cast<Parse*>(data);
        // Expat may hand over one title in several pieces, without a final NUL, hence append with
        // a length.
        if (parse.inTitle) parse.title.append(text, static_cast<std::size_t>(length));
    });
    EXPECT_EQ(XML_Parse(parser, svg.data(), static_cast<int>(svg.size()), 1), XML_STATUS_OK)
        << XML_ErrorString(XML_GetErrorCode(parser));
    XML_ParserFree(parser);
    return parse.drawing;
}

// No two node boxes overlap, and no edge, sampled along its Bézier pieces, passes inside the box of a
// node it does not end at. A point of tolerance for the outlines' strokes.
void ExpectNodesApartAndEdgesAroundThem(const SvgDrawing& drawing) {
    constexpr double kStroke = 1;
    std::vector<std::pair<std::string, Box>> byLeft(drawing.nodes.begin(), drawing.nodes.end());
    // Sorted by left edge, the inner loop can stop at the first box that begins beyond the current
    // one: with a.right at 100 it stops at the first left of 99 or more, since later boxes start
    // no further left.
    std::sort(byLeft.begin(), byLeft.end(), [](const auto& a, const auto& b) { return a.second.left < b.second.left; });
    std::size_t overlapping = 0;
    for (std::size_t i = 0; i < byLeft.size(); ++i) {
        const Box& a = byLeft[i].second;
        for (std::size_t j = i + 1; j < byLeft.size() && byLeft[j].second.left < a.right - kStroke; ++j) {
            const Box& b = byLeft[j].second;
            // The counter goes on after the third message, so the total checked below is complete
            // while the log stays short.
            if (a.top < b.bottom - kStroke && b.top < a.bottom - kStroke && ++overlapping <= 3)
                ADD_FAILURE() << "nodes " << byLeft[i].first << " and " << byLeft[j].first << " overlap";
        }
    }
    EXPECT_EQ(overlapping, 0u);

    constexpr double kCell = 100;  // the nodes by the cells of a grid that they cover
    auto cellOf = [](double x, double y) {
        // std::floor and not a bare cast, which rounds toward zero: -30 falls in cell -1 and 30 in
        // cell 0, where the cast would put both in 0.
        return std::make_pair(static_cast<int64_t>(std::floor(x / kCell)), static_cast<int64_t>(std::floor(y / kCell)));
    };
    std::map<std::pair<int64_t, int64_t>, std::vector<const std::pair<const std::string, Box>*>> cells;
    // A node is entered in each cell that its box touches: x from 80 to 230 covers columns 0, 1
    // and 2. A sampled point then needs just the nodes of its own cell. The pointers refer into
    // drawing.nodes, which does not change here.
    for (const auto& node : drawing.nodes) {
        auto [left, top] = cellOf(node.second.left, node.second.top);
        auto [right, bottom] = cellOf(node.second.right, node.second.bottom);
        for (int64_t x = left; x <= right; ++x) {
            for (int64_t y = top; y <= bottom; ++y) cells[{x, y}].push_back(&node);
        }
    }
    std::size_t through = 0;
    for (const SvgEdge& edge : drawing.edges) {
        // 3n + 1 points make n whole pieces; an empty path gives remainder 0 and fails as well.
        ASSERT_EQ(edge.path.size() % 3, 1u) << edge.tail << "->" << edge.head;
        std::set<std::string> crossed;
        for (std::size_t piece = 0; piece + 3 < edge.path.size(); piece += 3) {
            for (int step = 0; step <= 16; ++step) {
                double t = step / 16.0, u = 1 - t;
                // The weights of a cubic Bézier's four points. They sum to 1; at t = 0.5 they are
                // 1/8, 3/8, 3/8 and 1/8.
                double weights[] = {u * u * u, 3 * u * u * t, 3 * u * t * t, t * t * t};
                double x = 0, y = 0;
                for (int k = 0; k < 4; ++k) {
                    x += weights[k] * edge.path[piece + k].first;
                    y += weights[k] * edge.path[piece + k].second;
                }
                auto cell = cells.find(cellOf(x, y));
                if (cell == cells.end()) continue;
                for (const auto* node : cell->second) {
                    const Box& box = node->second;
                    // The edge's own tail and head are exempt, since its path begins and ends
                    // there. For another node, a box from x = 0 to 50 counts x between 1 and 49.
                    if (node->first != edge.tail && node->first != edge.head && box.left + kStroke < x &&
                        x < box.right - kStroke && box.top + kStroke < y && y < box.bottom - kStroke)
                        crossed.insert(node->first);
                }
            }
        }
        if (!crossed.empty() && ++through <= 3)
            ADD_FAILURE() << "edge " << edge.tail << "->" << edge.head << " passes through node " << *crossed.begin();
    }
    EXPECT_EQ(through, 0u) << "of " << drawing.edges.size() << " edges";
}

// Above 200 regions regioncat places the nodes and routes the edges itself, and dot only draws them:
// a whole model in seconds (dot's own layout of the assembly takes minutes), every region and every
// link drawn, within 4 : 1, no node on another and no edge behind a node it does not end at.
TEST(RegioncatPictures, LargeModelsAreDrawnWithNodesApartAndEdgesAroundThem) {
    mkdir(kScratch.c_str(), 0755);
    const std::pair<const char*, std::string> models[] = {
        {"as1-tu-203", SamplePath("as1-tu-203.stp")},    // 768 regions of an assembly, long names
        {"box-grid-4", kExpected + "/box-grid-4.geo"},   // 729
        {"box-grid-6", kExpected + "/box-grid-6.geo"}};  // 2,197
    for (const auto& [name, model] : models) {
        SCOPED_TRACE(name);
        const std::string svgPath = Scratch(std::string(name) + "-whole.svg");
        ProgramRun run = RunRegioncat({"--json", "--max-nodes", "3000", "--svg", svgPath, model});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        nlohmann::json document = KeptJson(run);
        ExpectEveryRegionWithinFourToOne(svgPath, document["regions"]);
        SvgDrawing drawing = ParseSvgDrawing(ReadFile(svgPath));
        std::size_t links = 0;
        // Each link is counted from the side of the region it bounds; boundedRegions holds the
        // same links seen from the other end and would double the sum.
        for (const nlohmann::json& region : document["regions"]) links += region["boundingRegions"].size();
        EXPECT_EQ(drawing.edges.size(), links);
        ExpectNodesApartAndEdgesAroundThem(drawing);
    }
}

// Past 10,000 regions a picture is refused whatever --max-nodes says, with the ways to draw less.
TEST(RegioncatPictures, APictureTooLargeToHoldIsRefused) {
    mkdir(kScratch.c_str(), 0755);
    nlohmann::json regions = nlohmann::json::array();
    for (int tag = 1; tag <= 10001; ++tag) {
        regions.push_back({{"id", tag},
                           {"dimension", 0},
                           {"tag", tag},
                           {"name", std::to_string(tag)},
                           {"boundingRegions", nlohmann::json::array()},
                           {"boundedRegions", nlohmann::json::array()},
                           {"physicalGroups", nlohmann::json::array()}});
    }
    const std::string points = Scratch("10001-points.json");
    WriteFile(points, nlohmann::json{{"file", "10001-points.geo"}, {"regions", regions}}.dump());
    // 20000 is above the 10001 regions, so the refusal cannot come from --max-nodes.
    ProgramRun run = RunRegioncat({"--dot", "--max-nodes", "20000", points});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err,
              "regioncat: --dot: the picture would have 10001 regions, more than the 10000 that a picture can hold; "
              "draw a part with --region ID [--depth K] or --dimension D[,D...] (see regioncat --help)\n");
}

// The regions within `depth` steps of `id` down the bounding links and up the bounded links.
std::set<std::string> Around(const std::map<int64_t, nlohmann::json>& byId, int64_t id, int depth) {
    std::set<std::string> names{std::to_string(id)};
    // Both directions start afresh from id, so a walk does not turn round: another curve that
    // merely shares a point with this one stays out.
    for (const char* links : {"boundingRegions", "boundedRegions"}) {
        std::set<int64_t> frontier{id};
        for (int step = 0; step < depth; ++step) {
            std::set<int64_t> next;
            for (int64_t at : frontier) {
                for (int64_t linked : byId.at(at)[links]) next.insert(linked);
            }
            for (int64_t reached : next) names.insert(std::to_string(reached));
            frontier = next;
        }
    }
    return names;
}

TEST(RegioncatPictures, RegionAndDepthDrawTheNeighbourhoodInALargeModel) {
    const std::string model = SamplePath("as1-tu-203.stp");
    ProgramRun json = RunRegioncat({"--json", model});
    ASSERT_EQ(json.exitCode, 0) << json.err;
    std::map<int64_t, nlohmann::json> byId;
    const nlohmann::json document = KeptJson(json);
    for (const nlohmann::json& region : document["regions"]) byId.emplace(region["id"].get<int64_t>(), region);
    ASSERT_EQ(byId.size(), 768u);
    // A curve: two steps reach its points, surfaces and volumes.
    auto curve =
        std::find_if(byId.begin(), byId.end(), [](const auto& entry) { return entry.second["dimension"] == 1; });
    // byId is ordered by id, so this is the curve with the lowest id; the check guards the uses of
    // the iterator below.
    ASSERT_NE(curve, byId.end());
    mkdir(kScratch.c_str(), 0755);
    for (int depth : {0, 1, 2}) {
        SCOPED_TRACE("--depth " + std::to_string(depth));
        const std::string svgPath = Scratch("as1-around-" + std::to_string(depth) + ".svg");
        // No --max-nodes is needed: the limit counts the regions in the picture, not the 768 of
        // the model.
        ProgramRun run = RunRegioncat(
            {"--region", std::to_string(curve->first), "--depth", std::to_string(depth), "--svg", svgPath, model});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(ParseSvgNodeTitles(ReadFile(svgPath)), Around(byId, curve->first, depth));
    }
}

}  // namespace
