// Every entity of Gmsh's samples read by regioncat, against what this test asks Gmsh itself; Gmsh's
// own messages, the progress line and the largest id that a tag gives.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <iostream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <gmsh.h>
#include <sys/stat.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "RegioncatOutputs.h"
#include "RegioncatRuns.h"

namespace {

// What Gmsh itself says of one entity, in the form of regioncat's JSON; its boundedRegions are
// filled in once every entity is known.
nlohmann::json EntityAsGmshSeesIt(const std::pair<int, int>& dimTag, std::size_t& repeats) {
    auto [dimension, tag] = dimTag;
    gmsh::vectorpair boundary;
    // The three flags ask for this entity's own boundary, with unsigned tags and one dimension
    // down only. Repeats are kept in the answer: a closed curve gives its single end point twice.
    gmsh::model::getBoundary({dimTag}, boundary, false, false, false);
    std::vector<int64_t> bounding;
    for (const auto& [boundDimension, boundTag] : boundary) {
        // Dimensions run from 0 to 3, so four times the tag plus the dimension is unique: curve 5
        // is 4 × 5 + 1 = 21, surface 5 is 22. The cast comes before the multiplication so that a
        // large tag cannot overflow an int.
        int64_t id = 4 * static_cast<int64_t>(boundTag) + boundDimension;
        // Only the first occurrence is kept, in Gmsh's order, which matters because the JSON
        // arrays are later compared element by element.
        if (std::find(bounding.begin(), bounding.end(), id) == bounding.end()) {
            bounding.push_back(id);
        } else {
            ++repeats;
        }
    }
    std::vector<int> groupTags;
    gmsh::model::getPhysicalGroupsForEntity(dimension, tag, groupTags);
    nlohmann::json groups = nlohmann::json::array();
    for (int groupTag : groupTags) {
        std::string groupName;
        gmsh::model::getPhysicalName(dimension, groupTag, groupName);
        groups.push_back({{"dimension", dimension}, {"tag", groupTag}, {"name", groupName}});
    }
    int64_t id = 4 * static_cast<int64_t>(tag) + dimension;
    nlohmann::json region{{"id", id},
                          {"dimension", dimension},
                          {"tag", tag},
                          {"name", std::to_string(id)},
                          {"boundingRegions", bounding},
                          {"boundedRegions", nlohmann::json::array()},
                          {"physicalGroups", groups}};
    std::string entityName;
    gmsh::model::getEntityName(dimension, tag, entityName);
    // An entity without a name gets no key at all, rather than an empty string; the later
    // comparison of whole objects would fail on the difference.
    if (!entityName.empty()) region["entityName"] = entityName;
    return region;
}

struct GmshView {
    std::map<int64_t, nlohmann::json> regions;  // by id
    // Keyed by the dimension as text, since nlohmann turns a map with string keys into an object
    // but one with integer keys into an array of pairs.
    std::map<std::string, std::size_t> counts;
    std::size_t repeats = 0;
};

// Loads the file with Gmsh in the test's own process and copies all it needs into JSON before
// finalize, after which the model is gone. The bounded regions come last, as the reverse of the
// boundaries.
GmshView AskGmsh(const std::string& path) {
    GmshView view;
    // The last argument keeps Gmsh from reading configuration files, so a user's own settings
    // cannot change the expected model.
    gmsh::initialize(0, nullptr, false);
    gmsh::option::setNumber("General.Terminal", 0);
    gmsh::open(path);
    gmsh::vectorpair entities;
    gmsh::model::getEntities(entities);
    // All four dimensions start at zero, so that an empty model such as t9 still has four counts
    // to compare.
    for (int dimension = 0; dimension <= 3; ++dimension) view.counts[std::to_string(dimension)] = 0;
    for (const std::pair<int, int>& entity : entities) {
        nlohmann::json region = EntityAsGmshSeesIt(entity, view.repeats);
        view.regions.emplace(region["id"].get<int64_t>(), region);
        ++view.counts[std::to_string(entity.first)];
    }
    gmsh::finalize();
    for (const auto& [id, region] : view.regions) {
        // This needs the full map, as a boundary may name any region; at() throws if one is
        // absent. The outer loop goes by ascending id, so each boundedRegions list is ascending
        // too. Values change during the loop, but nothing is inserted.
        for (int64_t bounding : region["boundingRegions"]) view.regions.at(bounding)["boundedRegions"].push_back(id);
    }
    return view;
}

// Carries only the sample's file name, so both parameterised tests below run for every file in the
// list.
class GmshSampleTest : public testing::TestWithParam<const char*> {};

TEST_P(GmshSampleTest, EveryEntityIsTheRegionGmshDescribes) {
    const std::string path = SamplePath(GetParam());
    ProgramRun run = RunRegioncat({"--json", path});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "") << "Gmsh is silent without --verbose";
    nlohmann::json document = KeptJson(run);

    GmshView gmsh = AskGmsh(path);
    EXPECT_EQ(document["file"], path);
    const nlohmann::json& regions = document["regions"];
    // This has to be an ASSERT: the loop below advances the expected iterator without checking for
    // the end, and a longer document would run past it.
    ASSERT_EQ(regions.size(), gmsh.regions.size());
    auto expected = gmsh.regions.begin();  // ascending ids: the catalog's order for positive ids
    for (const nlohmann::json& region : regions) {
        SCOPED_TRACE("region " + region["id"].dump());
        // Whole objects are compared, so a missing key, an extra key or a list in another order
        // fails as much as a wrong value.
        EXPECT_EQ(region, expected->second);
        ++expected;
    }
    EXPECT_EQ(document["counts"], nlohmann::json(gmsh.counts));
    std::cout << GetParam() << ": " << regions.size() << " entities, " << gmsh.repeats << " boundary repeats removed\n";
}

// t1 to t19 of the tutorials (t9 is an empty model: post-processing views only), and one file of
// each other format: STEP, BREP, mesh.
INSTANTIATE_TEST_SUITE_P(Tutorials, GmshSampleTest,
                         testing::Values("t1.geo", "t2.geo", "t3.geo", "t4.geo", "t5.geo", "t6.geo", "t7.geo", "t8.geo",
                                         "t9.geo", "t10.geo", "t11.geo", "t12.geo", "t13.geo", "t14.geo", "t15.geo",
                                         "t16.geo", "t17.geo", "t18.geo", "t19.geo", "t20_data.step", "test.brep",
                                         "view5.msh"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             // GoogleTest accepts only letters, digits and underscores in such
                             // names, so "t20_data.step" becomes "t20_data_step". The names must
                             // also stay distinct after the change.
                             std::string name = info.param;
                             for (char& c : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             }
                             return name;
                         });

TEST(RegioncatGmshOutput, GoesToStderrWithVerboseAndStdoutStaysOneDocument) {
    ProgramRun run = RunRegioncat({"--verbose", "--json", SamplePath("t1.geo")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("Info"), std::string::npos) << run.err;
    // Gmsh's messages go to stderr, so stdout must still parse as one document; the nine regions
    // are four points, four curves and one surface.
    EXPECT_EQ(KeptJson(run)["regions"].size(), 9u);
}

TEST(RegioncatProgress, ShowsEachStepOnATerminalOnly) {
    // Stderr is a terminal for this run. The loop looks for each step's text anywhere in the
    // output, so it proves that the steps appear, not their order.
    ProgramRun onTerminal = RunRegioncat({"--json", SamplePath("t5.geo")}, {}, Terminal::kStderr);
    ASSERT_EQ(onTerminal.exitCode, 0) << onTerminal.err;
    for (const char* step :
         {"regioncat: reading ", "regioncat: reading 185 entities: ", "regioncat: building and importing 185 regions: ",
          "regioncat: reading the catalog and writing the output: "}) {
        EXPECT_NE(onTerminal.err.find(step), std::string::npos) << step << " in " << onTerminal.err;
    }
    EXPECT_EQ(KeptJson(onTerminal)["regions"].size(), 185u);

    // The same sample again without a terminal: not one byte of progress may reach stderr.
    ProgramRun piped = RunRegioncat({"--json", SamplePath("t5.geo")});
    EXPECT_EQ(piped.err, "");
}

TEST_P(GmshSampleTest, ItsCatalogDocumentShowsAsTheModel) {
    std::string name = std::string("document-of-") + GetParam();
    // Dots give way to underscores, so "t1.geo" is passed on as "document-of-t1_geo".
    std::replace(name.begin(), name.end(), '.', '_');
    ExpectTheDocumentShowsAsTheModel(SamplePath(GetParam()), name);
}

TEST(RegioncatIds, TheLargestTagThatFitsGivesTheLargestId) {
    mkdir(kScratch.c_str(), 0755);
    const std::string path = Scratch("largest-tag.geo");
    // 536870911 is 2^29 − 1, the last tag whose id fits 32 signed bits in every dimension: a
    // volume with it would get 4 × 536870911 + 3 = 2147483647, exactly the maximum.
    WriteFile(path, "Point(536870911) = {0, 0, 0};\n");
    ProgramRun run = RunRegioncat({"--json", path});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    nlohmann::json document = KeptJson(run);
    EXPECT_EQ(document["regions"][0]["id"], 2147483644);  // 4 × 536870911 + 0; 536870912 is refused
}

}  // namespace
