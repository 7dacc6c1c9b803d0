// Pictures that stay readable: within 4 : 1 as dot lays them out and as regioncat positions a large
// one, and a region's neighbourhood drawn from a large model.
#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <sys/stat.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "RegioncatOutputs.h"
#include "RegioncatRuns.h"

namespace {

std::pair<double, double> SvgSize(const std::string& svg) {
    std::size_t root = svg.find("<svg");
    std::size_t width = svg.find("width=\"", root);
    std::size_t height = svg.find("height=\"", root);
    if (root == std::string::npos || width == std::string::npos || height == std::string::npos) return {0, 0};
    return {std::stod(svg.substr(width + 7)), std::stod(svg.substr(height + 8))};
}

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
    ASSERT_GT(width * height, 0);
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

// Above a few hundred regions regioncat places the nodes itself and dot only draws them: the whole
// assembly comes in seconds (dot's own layout of it takes minutes), every region drawn, within 4 : 1.
TEST(RegioncatPictures, TheWholeAssemblyIsDrawnAtPositionsOfItsOwn) {
    mkdir(kScratch.c_str(), 0755);
    const std::string svgPath = Scratch("as1-whole.svg");
    const std::string model = SamplePath("as1-tu-203.stp");
    ProgramRun run = RunRegioncat({"--json", "--max-nodes", "1000", "--svg", svgPath, model});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    nlohmann::json document = KeptJson(run);
    ExpectEveryRegionWithinFourToOne(svgPath, document["regions"]);

    ProgramRun dot = RunRegioncat({"--dot", "--max-nodes", "1000", model});
    ASSERT_EQ(dot.exitCode, 0) << dot.err;
    std::size_t links = 0;
    for (const nlohmann::json& region : document["regions"]) links += region["boundingRegions"].size();
    EXPECT_EQ(DotEdges(dot.out).size(), links);
}

// The regions within `depth` steps of `id` down the bounding links and up the bounded links.
std::set<std::string> Around(const std::map<int64_t, nlohmann::json>& byId, int64_t id, int depth) {
    std::set<std::string> names{std::to_string(id)};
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
    ASSERT_NE(curve, byId.end());
    mkdir(kScratch.c_str(), 0755);
    for (int depth : {0, 1, 2}) {
        SCOPED_TRACE("--depth " + std::to_string(depth));
        const std::string svgPath = Scratch("as1-around-" + std::to_string(depth) + ".svg");
        ProgramRun run = RunRegioncat(
            {"--region", std::to_string(curve->first), "--depth", std::to_string(depth), "--svg", svgPath, model});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(ParseSvgNodeTitles(ReadFile(svgPath)), Around(byId, curve->first, depth));
    }
}

}  // namespace
