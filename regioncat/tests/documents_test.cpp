// Catalog documents: a model's document shows as the model, a producer's own document is read as
// its catalog, each bad document is refused at its first bad value, a million regions in a cycle.
#include <algorithm>
#include <fstream>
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

// The bad documents that the Python package's tests give Catalog.from_json too: one table, so that
// both readers are held to the same verdict and message on each.
struct BadDocument {
    std::string what;
    std::string text;
    std::string message;  // what follows "regioncat: <path>: "
};

std::vector<BadDocument> SharedBadDocuments() {
    std::ifstream file(std::string(REGIONCAT_EXPECTED_DIR) + "/../../documents/tests/bad-documents.json");
    std::vector<BadDocument> documents;
    for (const nlohmann::json& entry : nlohmann::json::parse(file)) {
        BadDocument bad{entry["what"], "", entry["message"]};
        if (entry.contains("nesting")) {
            const std::size_t depth = entry["nesting"];
            bad.text = std::string(depth, '[') + std::string(depth, ']');
        } else if (entry.value("latin1", false)) {
            // Each character (below U+0100, one or two bytes of UTF-8) one byte: the way to write bytes that
            // are no UTF-8.
            const std::string text = entry["text"];
            for (std::size_t i = 0; i < text.size(); ++i) {
                const auto byte = static_cast<unsigned char>(text[i]);
                bad.text +=
                    byte < 0x80
                        ? static_cast<char>(byte)
                        : static_cast<char>(((byte & 0x1f) << 6) | (static_cast<unsigned char>(text[++i]) & 0x3f));
            }
        } else {
            bad.text = entry["text"];
        }
        documents.push_back(bad);
    }
    return documents;
}

TEST(RegioncatDocuments, EachBadDocumentIsRefusedWithThePointerOfItsFirstBadValue) {
    mkdir(kScratch.c_str(), 0755);
    std::vector<BadDocument> cases = SharedBadDocuments();
    ASSERT_GT(cases.size(), 20u);
    cases.push_back({"empty", "", "empty file (0 bytes)"});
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
