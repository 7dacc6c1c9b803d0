// Catalog documents: a model's document shows as the model, a producer's own document is read as
// its catalog, each bad document is refused at its first bad value, a million regions in a cycle.
#include <algorithm>
#include <string>
#include <vector>

#include <sys/stat.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "RegioncatOutputs.h"
#include "RegioncatRuns.h"

namespace {

TEST(RegioncatDocuments, TheShippedModelAndALargeAssemblyShowAsTheirDocuments) {
    ExpectTheDocumentShowsAsTheModel(kModels + "/two-boxes.geo", "document-of-two-boxes");
    ExpectTheDocumentShowsAsTheModel(SamplePath("as1-tu-203.stp"), "document-of-as1-tu-203");
}

// A producer's own document: ids of any sign, no tags but one, a cycle that no root is above, a
// repeated bounding id, and data that regioncat leaves alone. Catalog order: 0, 7, 8, 9, then -1.
const char kHandmadeDocument[] = R"({"file": "handmade", "regions": [
  {"id": 9, "dimension": 1, "boundingRegions": [8]},
  {"id": 8, "dimension": 1, "boundingRegions": [9]},
  {"id": -1, "dimension": 2, "boundingRegions": [0, 7, 7]},
  {"id": 0, "dimension": 1, "boundingRegions": [7], "name": "0"},
  {"id": 7, "dimension": 0, "boundingRegions": [], "tag": 3, "entityName": "tip",
   "physicalGroups": [{"tag": 5, "name": "ends"}], "data": {"any": ["thing"]}}]})";

TEST(RegioncatDocuments, AProducersDocumentIsReadAsItsCatalog) {
    mkdir(kScratch.c_str(), 0755);
    const std::string path = Scratch("handmade.json");
    WriteFile(path, kHandmadeDocument);
    ProgramRun run = RunRegioncat({"--json", path});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    auto region = [](int id, int dimension, std::vector<int> bounding, std::vector<int> bounded) {
        return nlohmann::json{{"id", id},
                              {"dimension", dimension},
                              {"name", std::to_string(id)},
                              {"boundingRegions", bounding},
                              {"boundedRegions", bounded},
                              {"physicalGroups", nlohmann::json::array()}};
    };
    nlohmann::json tip = region(7, 0, {}, {0, -1});
    tip["tag"] = 3;
    tip["entityName"] = "tip";
    tip["physicalGroups"] = {{{"dimension", 0}, {"tag", 5}, {"name", "ends"}}};
    const nlohmann::json expected{
        {"file", path},
        {"regions",
         {region(0, 1, {7}, {-1}), tip, region(8, 1, {9}, {9}), region(9, 1, {8}, {8}), region(-1, 2, {0, 7}, {})}},
        {"counts", {{"0", 1}, {"1", 3}, {"2", 1}, {"3", 0}}}};
    EXPECT_EQ(KeptJson(run), expected);

    ProgramRun table = RunRegioncat({path});
    ASSERT_EQ(table.exitCode, 0) << table.err;
    EXPECT_EQ(table.out.find("id = 4 × tag + dim"), std::string::npos) << "these ids are not made so";
    EXPECT_NE(table.out.find("-1    2       0 7"), std::string::npos) << table.out;

    ProgramRun negative = RunRegioncat({"--json", "--region", "-1", path});
    ASSERT_EQ(negative.exitCode, 0) << negative.err;
    EXPECT_EQ(KeptJson(negative)["boundingRegions"].size(), 2u);
    // --dimension keeps the region asked for, id 0 too, and no other region of id 0 by accident.
    ProgramRun zero = RunRegioncat({"--dot", "--region", "0", "--dimension", "2", path});
    ASSERT_EQ(zero.exitCode, 0) << zero.err;
    EXPECT_EQ(DotEdges(zero.out), (std::vector<std::string>{"\"-1\" -> \"0\";"}));
    ProgramRun below = RunRegioncat({"--region", "-2147483649", path});
    EXPECT_EQ(below.exitCode, 2);
    EXPECT_NE(below.err.find("out of range (region ids are -2147483648 to 2147483647)"), std::string::npos)
        << below.err;
}

TEST(RegioncatDocuments, EachBadDocumentIsRefusedWithThePointerOfItsFirstBadValue) {
    mkdir(kScratch.c_str(), 0755);
    struct BadDocument {
        const char* what;
        std::string text;
        std::string message;  // what follows "regioncat: <path>: "
    };
    auto one = [](const std::string& members) {
        return R"({"regions": [{"id": 4, "dimension": 0, "boundingRegions": []}, {)" + members + "}]}";
    };
    const BadDocument cases[] = {
        {"not JSON", "regions: none", "at \"\": not JSON: parse error at line 1, column 1: syntax error"},
        {"truncated", R"({"regions": [{"id": 1, "dimension": 0, "boundingRegions": [4, )",
         "at \"/regions/0/boundingRegions/1\": not JSON: parse error at line 1, column 63: syntax error while parsing "
         "value - unexpected end of input"},
        {"not UTF-8", "{\"file\": \"\xff\", \"regions\": []}", "at \"/file\": not JSON: "},
        {"beyond a double", one(R"("id": 1e400, "dimension": 0, "boundingRegions": [])"),
         "at \"/regions/1/id\": a number beyond the range of a double (about -1.8e308 to 1.8e308): number overflow "
         "parsing '1e400'"},
        {"an array", "[]", "at \"\": an array: not a type the schema allows here"},
        {"no regions", R"({"file": "x"})", "at \"\": missing required property 'regions'"},
        {"an id as text", one(R"("id": "5", "dimension": 0, "boundingRegions": [])"),
         "at \"/regions/1/id\": \"5\" (a string): not a type the schema allows here"},
        {"a fraction", one(R"("id": 5.5, "dimension": 0, "boundingRegions": [])"),
         "at \"/regions/1/id\": 5.5 (a number with a fraction or an exponent): not a type the schema allows here"},
        {"bounding regions as an object", one(R"("id": 5, "dimension": 0, "boundingRegions": {})"),
         "at \"/regions/1/boundingRegions\": an object: not a type the schema allows here"},
        {"no bounding regions", one(R"("id": 5, "dimension": 0)"),
         "at \"/regions/1\": missing required property 'boundingRegions'"},
        {"a misspelt property", one(R"("id": 5, "dimension": 0, "boundingRegions": [], "entity/name": "x")"),
         "at \"/regions/1/entity~1name\": no such property here in a catalog document"},
        {"an id above 32 bits", one(R"("id": 2147483648, "dimension": 0, "boundingRegions": [])"),
         "at \"/regions/1/id\": 2147483648: expected number less than or equal to 2147483647"},
        {"an id below 32 bits", one(R"("id": -2147483649, "dimension": 0, "boundingRegions": [])"),
         "at \"/regions/1/id\": -2147483649: expected number greater than or equal to -2147483648"},
        {"a bounding id above 32 bits", one(R"("id": 5, "dimension": 0, "boundingRegions": [4, 2147483648])"),
         "at \"/regions/1/boundingRegions/1\": 2147483648: expected number less than or equal to 2147483647"},
        {"dimension 2147483648", one(R"("id": 5, "dimension": 2147483648, "boundingRegions": [])"),
         "at \"/regions/1/dimension\": 2147483648: expected number less than or equal to 65535"},
        {"a negative dimension", one(R"("id": 5, "dimension": -1, "boundingRegions": [])"),
         "at \"/regions/1/dimension\": -1: expected number greater than or equal to 0"},
        {"an unknown bounding id", one(R"("id": 5, "dimension": 1, "boundingRegions": [4, 99])"),
         "at \"/regions/1/boundingRegions/1\": 99 is no region of the document"},
        {"a region listed twice", one(R"("id": 4, "dimension": 0, "boundingRegions": [])"),
         "at \"/regions/1/id\": region 4 is listed twice, first at /regions/0"},
        {"a repeated id of another dimension", one(R"("id": 4, "dimension": 1, "boundingRegions": [])"),
         "at \"/regions/1/dimension\": region 4 has dimension 1 here and 0 at /regions/0"},
        {"a name of its own", one(R"("id": 5, "dimension": 0, "boundingRegions": [], "name": "inlet")"),
         "at \"/regions/1/name\": \"inlet\": the catalog names region 5 \"5\" (its id as text); a name of its own goes "
         "in entityName"},
        {"a group of another dimension",
         one(R"("id": 5, "dimension": 1, "boundingRegions": [], "physicalGroups": [{"tag": 1, "dimension": 2}])"),
         "at \"/regions/1/physicalGroups/0/dimension\": 2: a group holds regions of its own dimension, and region 5 "
         "has dimension 1"},
        {"empty", "", "empty file (0 bytes)"},
    };
    const std::string svg = Scratch("bad-document.svg");
    const std::string page = Scratch("bad-document.html");
    int number = 0;
    for (const BadDocument& bad : cases) {
        SCOPED_TRACE(bad.what);
        const std::string path = Scratch("bad-document-" + std::to_string(++number) + ".json");
        WriteFile(path, bad.text);
        WriteFile(svg, "the previous picture\n");
        WriteFile(page, "the previous page\n");
        ProgramRun run = RunRegioncat({"--json", "--svg", svg, "--html", page, path});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err.rfind("regioncat: " + path + ": " + bad.message, 0), 0u) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_EQ(ReadFile(svg), "the previous picture\n");
        EXPECT_EQ(ReadFile(page), "the previous page\n");
    }
}

// A million regions in one cycle: each bounded by the next, the last by the first, so no region is a
// root. Nothing on the way (parse, checks, import, reading back, freeing) may recurse per region.
TEST(RegioncatDocuments, AMillionRegionCycleIsReadWholeWithoutRecursion) {
    mkdir(kScratch.c_str(), 0755);
    constexpr int kCount = 1000000;
    std::string text = "{\"regions\": [";
    for (int id = 1; id <= kCount; ++id) {
        text += (id == 1 ? "" : ",") + std::string("{\"id\":") + std::to_string(id) +
                ",\"dimension\":0,\"boundingRegions\":[" + std::to_string(id == kCount ? 1 : id + 1) + "]}";
    }
    const std::string path = Scratch("million-cycle.json");
    WriteFile(path, text + "]}");
    ProgramRun run = RunRegioncat({"--json", "--region", "1", path});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    nlohmann::json document = KeptJson(run);
    EXPECT_EQ(document["region"]["boundingRegions"], nlohmann::json({2}));
    EXPECT_EQ(document["region"]["boundedRegions"], nlohmann::json({kCount}));
}

}  // namespace
