// The shipped model, two-boxes.geo, in every output: the committed table and document, a region's
// neighbourhood, the SVG and the DOT graph.
#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include <sys/stat.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "RegioncatOutputs.h"
#include "RegioncatRuns.h"

namespace {

TEST(RegioncatTwoBoxes, TableIsTheCommittedOne) {
    ProgramRun run = RunOnTwoBoxes({});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Checked apart from the exit code: a run that succeeds must also print nothing on stderr.
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, ReadFile(kExpected + "/two-boxes.txt"));
}

// The Windows suite reads this document (two-boxes.json) and expects two-boxes.txt of it.
TEST(RegioncatTwoBoxes, JsonIsTheCommittedDocument) {
    ProgramRun run = RunOnTwoBoxes({"--json"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    KeptJson(run);
    // The expected text has the model's bare name exchanged for its path under kModels, and the
    // rest must match byte for byte.
    EXPECT_EQ(run.out, WithFile(ReadFile(kExpected + "/two-boxes.json"), "two-boxes.geo", kModels + "/two-boxes.geo"));
}

TEST(RegioncatTwoBoxes, RegionShowsWhatBoundsItAndWhatItBounds) {
    // Surface 2 (region 10) is the face the two boxes share.
    ProgramRun run = RunOnTwoBoxes({"--region", "10"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, ReadFile(kExpected + "/two-boxes-region-10.txt"));

    ProgramRun json = RunOnTwoBoxes({"--region", "10", "--json"});
    ASSERT_EQ(json.exitCode, 0) << json.err;
    nlohmann::json document = KeptJson(json);
    // By id = 4 × tag + dim, these are curves 5 to 8, and 7 and 11 below are volumes 1 and 2.
    EXPECT_EQ(document["region"]["boundingRegions"], nlohmann::json({21, 25, 29, 33}));
    EXPECT_EQ(document["region"]["boundedRegions"], nlohmann::json({7, 11}));
    // The ids are collected in document order, so the full records must come in the same order as
    // the id lists above.
    std::vector<int64_t> bounding;
    for (const nlohmann::json& region : document["boundingRegions"]) bounding.push_back(region["id"]);
    EXPECT_EQ(bounding, (std::vector<int64_t>{21, 25, 29, 33}));
    std::vector<int64_t> bounded;
    for (const nlohmann::json& region : document["boundedRegions"]) bounded.push_back(region["id"]);
    EXPECT_EQ(bounded, (std::vector<int64_t>{7, 11}));
}

TEST(RegioncatTwoBoxes, SvgIsWellFormedAndNamesEveryRegion) {
    mkdir(kScratch.c_str(), 0755);
    const std::string svgPath = Scratch("two-boxes.svg");
    // Removes the drawing of an earlier run, which could otherwise pass for this one's. That there
    // may be none to remove is fine, so the result is ignored.
    std::remove(svgPath.c_str());
    ProgramRun run = RunOnTwoBoxes({"--json", "--svg", svgPath});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    nlohmann::json document = KeptJson(run);
    std::set<std::string> names;
    for (const nlohmann::json& region : document["regions"]) names.insert(region["name"]);
    // 2 volumes, 11 faces, 20 curves and 12 points make 45. The set drops duplicates, so two
    // regions sharing a name would lower the count.
    EXPECT_EQ(names.size(), 45u);
    EXPECT_EQ(ParseSvgNodeTitles(ReadFile(svgPath)), names);
}

TEST(RegioncatTwoBoxes, DotHasOneEdgePerBoundingLinkAmongTheRegionsShown) {
    ProgramRun whole = RunOnTwoBoxes({"--dot"});
    ASSERT_EQ(whole.exitCode, 0) << whole.err;
    // Searching backwards from position 0 can match only at the very start, so this tests a
    // prefix.
    EXPECT_EQ(whole.out.rfind("digraph regions {", 0), 0u) << whole.out;
    // 12 faces on the two volumes, 11 × 4 curves on the faces, 20 × 2 points on the curves.
    EXPECT_EQ(DotEdges(whole.out).size(), 12u + 44u + 40u);

    ProgramRun shared = RunOnTwoBoxes({"--dot", "--region", "10"});
    ASSERT_EQ(shared.exitCode, 0) << shared.err;
    // Each edge runs from a region to one that bounds it: two from the volumes to the face and
    // four from the face to its curves. The volumes' other faces and the curves' points are not
    // shown, so their links are left out.
    EXPECT_EQ(DotEdges(shared.out),
              (std::vector<std::string>{"\"7\" -> \"10\";", "\"10\" -> \"21\";", "\"10\" -> \"25\";",
                                        "\"10\" -> \"29\";", "\"10\" -> \"33\";", "\"11\" -> \"10\";"}));
}

}  // namespace
