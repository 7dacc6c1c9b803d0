// regioncat diff: each tutorial against itself and against its own document, three tutorials against
// a copy with one operation changed (the expected diff beside each copy), the assembly against a
// document of it renumbered, and the exit statuses of trouble.
#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "RegioncatRuns.h"

namespace {

// Runs regioncat diff on pairs of models and documents and checks its JSON, table, picture and
// page, along with the exit status: 0 for no difference, 1 for differences, 2 for trouble. Two
// helpers read the JSON form, one adding up the unchanged regions and one expecting no change at
// all. Several tests first write a model's own catalog into the scratch folder and then use that
// document as one side of a diff. Where a run must write nothing, the file is removed beforehand,
// so that finding it afterwards can only mean that this run made it.
const std::string kPairs = kExpected + "/diff-pairs";

// Adds up "same" over the dimensions listed in `diff["counts"]`. The document is const, and
// nlohmann's const operator[] requires that the key exists, so `diff` must be a complete diff
// document.
std::size_t SameRegions(const nlohmann::json& diff) {
    std::size_t same = 0;
    for (const auto& [dimension, counts] : diff["counts"].items()) same += counts["same"].get<std::size_t>();
    return same;
}

// Checks the flag and the three lists separately, so a diff whose flag contradicts its lists
// fails. It says nothing about how many regions were compared: an empty diff passes too, which is
// why callers also look at SameRegions.
void ExpectNoChange(const nlohmann::json& diff) {
    EXPECT_FALSE(diff["differ"]);
    EXPECT_EQ(diff["removed"].size(), 0u);
    EXPECT_EQ(diff["added"].size(), 0u);
    EXPECT_EQ(diff["changed"].size(), 0u);
}

// Adds nothing to gtest's base class but the type of the parameter, the file name of a sample.
class DiffTutorialTest : public testing::TestWithParam<const char*> {};

// Compares the model with itself, then with a document written from its own catalog. The second
// comparison crosses two readers, the one for models and the one for documents, so a value that
// the document loses or alters on the way shows up as a change.
TEST_P(DiffTutorialTest, IsTheSameAsItselfAndAsItsOwnDocument) {
    mkdir(kScratch.c_str(), 0755);
    const std::string model = SamplePath(GetParam());
    ProgramRun itself = RunRegioncat({"diff", "--json", model, model});
    // Stops the test on a failed run, whose stdout could not be parsed in the next step.
    ASSERT_EQ(itself.exitCode, 0) << itself.err;
    nlohmann::json diff = KeptJson(itself);
    ExpectNoChange(diff);

    ProgramRun catalog = RunRegioncat({"--json", model});
    ASSERT_EQ(catalog.exitCode, 0) << catalog.err;
    // The sample's name is part of the file name, as in diff-document-of-t1.geo.json, so the
    // instances of this test do not overwrite each other's documents.
    const std::string document = Scratch(std::string("diff-document-of-") + GetParam() + ".json");
    WriteFile(document, catalog.out);
    ProgramRun againstDocument = RunRegioncat({"diff", "--json", "--match", "id", model, document});
    ASSERT_EQ(againstDocument.exitCode, 0) << againstDocument.err;
    nlohmann::json documentDiff = KeptJson(againstDocument);
    ExpectNoChange(documentDiff);
    // Shows that the comparison covered the whole catalog: as many regions are the same as the
    // catalog lists.
    EXPECT_EQ(SameRegions(documentDiff), nlohmann::json::parse(catalog.out)["regions"].size());
    EXPECT_EQ(SameRegions(documentDiff), SameRegions(diff));
}

// t1 to t19 and t20's STEP file, as regioncat's other tests read them (t20.geo and t21.geo mesh).
INSTANTIATE_TEST_SUITE_P(Tutorials, DiffTutorialTest,
                         testing::Values("t1.geo", "t2.geo", "t3.geo", "t4.geo", "t5.geo", "t6.geo", "t7.geo", "t8.geo",
                                         "t9.geo", "t10.geo", "t11.geo", "t12.geo", "t13.geo", "t14.geo", "t15.geo",
                                         "t16.geo", "t17.geo", "t18.geo", "t19.geo", "t20_data.step"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             // gtest allows letters, digits and underscores in a test's name, so
                             // "t1.geo" becomes "t1_geo" and "t20_data.step" becomes
                             // "t20_data_step". Names must stay distinct after the replacement.
                             std::string name = info.param;
                             std::replace_if(
                                 name.begin(), name.end(),
                                 [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
                             return name;
                         });

TEST(RegioncatDiff, EachChangedCopyGivesTheChangesWrittenBesideIt) {
    struct Pair {
        const char* tutorial;
        const char* copy;  // diff-pairs/<copy>.geo, its expected diff <copy>.expected.json
    };
    for (const Pair& pair : {Pair{"t16.geo", "t16-without-difference"}, Pair{"t16.geo", "t16-sixth-fragment"},
                             Pair{"t1.geo", "t1-split-curve"}}) {
        SCOPED_TRACE(pair.copy);
        const std::string copy = kPairs + "/" + pair.copy + ".geo";
        ProgramRun run = RunRegioncat({"diff", "--json", SamplePath(pair.tutorial), copy});
        ASSERT_EQ(run.exitCode, 1) << run.err;
        nlohmann::json diff = KeptJson(run);
        // The two paths depend on where the build and its sources lie, so they are checked here
        // and then taken out before the comparison with the stored diff.
        EXPECT_EQ(diff["old"], SamplePath(pair.tutorial));
        EXPECT_EQ(diff["new"], copy);
        diff.erase("old");
        diff.erase("new");
        EXPECT_EQ(diff, nlohmann::json::parse(ReadFile(kPairs + "/" + pair.copy + ".expected.json")));

        // The other way round, what was added is removed.
        ProgramRun back = RunRegioncat({"diff", "--json", copy, SamplePath(pair.tutorial)});
        ASSERT_EQ(back.exitCode, 1) << back.err;
        nlohmann::json reversed = KeptJson(back);
        // Swapping the sides swaps the two lists, while a changed region is changed in both
        // directions. The sizes are compared, not the entries.
        EXPECT_EQ(reversed["removed"].size(), diff["added"].size());
        EXPECT_EQ(reversed["added"].size(), diff["removed"].size());
        EXPECT_EQ(reversed["changed"].size(), diff["changed"].size());
    }
}

TEST(RegioncatDiff, TheTableFitsTheTerminalAndSaysWhatChanged) {
    ProgramRun run =
        RunRegioncat({"diff", SamplePath("t16.geo"), kPairs + "/t16-sixth-fragment.geo"}, {}, Terminal::kStdout);
    ASSERT_EQ(run.exitCode, 1) << run.err;
    std::istringstream lines(run.out);
    // A path is never cut: the lines naming both files are the only ones that may be wider.
    for (std::string line; std::getline(lines, line);) {
        // A terminal ends its lines with "\r\n" and getline removes just the "\n". For "abc\r" the
        // last other character is at 2, so 3 characters stay. For a line of nothing but "\r" the
        // search gives npos, and npos + 1 wraps to 0, an empty line.
        std::string shown = line.substr(0, line.find_last_not_of("\r") + 1);
        if (shown.rfind("old: ", 0) == 0 || shown.rfind("new: ", 0) == 0) continue;
        // size() counts bytes, so a character of several bytes counts as more than one column
        // here, and the check is at least as strict as the terminal's width.
        EXPECT_LE(shown.size(), 50u) << shown;
    }
    // The ids follow 4 × tag + dimension: 43 is 4 × 10 + 3, the volume with tag 10, and 39 is 4 ×
    // 9 + 3, the one with tag 9.
    for (const char* part : {"added (20):", "+ 43 (dim 3, tag 10) bounded by", "changed (17):",
                             "~ 39 (dim 3, tag 9): bounding +98;", "physical groups -10 +6", "3        2        0"}) {
        EXPECT_NE(run.out.find(part), std::string::npos) << part << " in\n" << run.out;
    }
    // The newline in front ties the word to the start of a line, so "different" inside another
    // line does not count.
    EXPECT_NE(run.out.find("\ndifferent"), std::string::npos) << run.out;
}

TEST(RegioncatDiff, ThePictureShowsTheChangesAmongTheirNeighboursNamingEach) {
    const std::string t1 = SamplePath("t1.geo"), split = kPairs + "/t1-split-curve.geo";
    ProgramRun dot = RunRegioncat({"diff", "--dot", t1, split});
    ASSERT_EQ(dot.exitCode, 1) << dot.err;
    // A node of a changed region carries its id and what happened to it, while an unchanged
    // neighbour has its id alone, such as "13". Region 21 is curve 5, as 4 × 5 + 1 = 21, and
    // region 20 is point 5, as 4 × 5 + 0 = 20.
    for (const char* part : {"\"21 added\" [label=\"21 added\\ncurve 5\"", "\"9 changed\" -> \"20 added\";",
                             "\"6 changed\" -> \"13\";", "\"20 added\" [color=\"#1a7f37\", penwidth=2];"}) {
        EXPECT_NE(dot.out.find(part), std::string::npos) << part << " in\n" << dot.out;
    }
    // Region 4 is point 1, as 4 × 1 + 0 = 4. The bracket in the search looks for the node's own
    // line.
    EXPECT_EQ(dot.out.find("\"4\" ["), std::string::npos) << "point 1 is no neighbour of a change";

    // A removed region is linked to the partners of its bounding regions, or to their removed copies.
    ProgramRun back = RunRegioncat({"diff", "--dot", split, t1});
    ASSERT_EQ(back.exitCode, 1) << back.err;
    EXPECT_NE(back.out.find("\"21 removed\" -> \"20 removed\";"), std::string::npos) << back.out;
    EXPECT_NE(back.out.find("\"21 removed\" -> \"8\";"), std::string::npos) << back.out;
    EXPECT_NE(back.out.find("\"21 removed\" [color=\"#cf222e\", penwidth=2, style=dashed];"), std::string::npos);

    mkdir(kScratch.c_str(), 0755);
    const std::string svg = Scratch("t16-without-difference.svg");
    // Removes a picture left by an earlier run, which would defeat the check below that a refused
    // run makes none.
    std::remove(svg.c_str());
    ProgramRun small = RunRegioncat(
        {"diff", "--svg", svg, "--max-nodes", "20", SamplePath("t16.geo"), kPairs + "/t16-without-difference.geo"});
    EXPECT_EQ(small.exitCode, 2);
    EXPECT_EQ(small.out, "");
    EXPECT_NE(small.err.find("--svg: the changes and their neighbours are"), std::string::npos) << small.err;
    struct stat status;
    EXPECT_NE(stat(svg.c_str(), &status), 0) << "a refused picture makes no file";
    // The same pair without the limit is drawn. This run needs a working Graphviz on the PATH.
    ProgramRun drawn =
        RunRegioncat({"diff", "--svg", svg, SamplePath("t16.geo"), kPairs + "/t16-without-difference.geo"});
    ASSERT_EQ(drawn.exitCode, 1) << drawn.err;
    EXPECT_NE(ReadFile(svg).find("74 removed"), std::string::npos);
    // These 36 removed regions alone are more than the 20 allowed in the refused run.
    EXPECT_NE(drawn.out.find("removed (36):"), std::string::npos) << "--svg draws beside the table";
}

TEST(RegioncatDiff, ThePageIsWrittenBesideTheTableAndRefusedWhereItWouldMislead) {
    mkdir(kScratch.c_str(), 0755);
    const std::string t1 = SamplePath("t1.geo"), split = kPairs + "/t1-split-curve.geo";
    const std::string page = Scratch("t1-split-curve.html");
    std::remove(page.c_str());
    struct Refused {
        std::vector<std::string> arguments;
        std::string message;
    };
    // The first case has an output that is also an input. The others have an option without its
    // partner or a region that is unknown or no number. `page` must still be missing after each of
    // them.
    for (const Refused& refused : {
             Refused{{"diff", "--html", split, t1, split}, "--html " + split + " would replace the new side " + split},
             Refused{{"diff", "--region", "21", t1, split}, "--region opens the page on a region: give --html FILE"},
             Refused{{"diff", "--html", page, "--depth", "1", t1, split}, "--depth counts steps from a region"},
             Refused{{"diff", "--html", page, "--region", "999", t1, split}, "--region: no region 999 in " + split},
             Refused{{"diff", "--html", page, "--region", "x", t1, split}, "--region x: not a region id"},
         }) {
        SCOPED_TRACE(refused.arguments[2]);
        ProgramRun run = RunRegioncat(refused.arguments);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find(refused.message), std::string::npos) << run.err;
        struct stat status;
        EXPECT_NE(stat(page.c_str(), &status), 0) << "a refused page makes no file";
    }
    // Looks into the input that the first case named as its output: a page written there would
    // have left its doctype in it.
    EXPECT_EQ(ReadFile(split).find("<!DOCTYPE"), std::string::npos) << "an input is never replaced";

    ProgramRun written = RunRegioncat({"diff", "--html", page, "--region", "21", "--depth", "1", t1, split});
    ASSERT_EQ(written.exitCode, 1) << written.err;
    // The two are regions 20 and 21, the point and the curve that the picture test names as added.
    EXPECT_NE(written.out.find("added (2):"), std::string::npos) << "the table beside the page";
    const std::string html = ReadFile(page);
    // The page carries the options it was opened with and the diff itself. Region 8 is point 2, as
    // 4 × 2 + 0 = 8.
    for (const char* part :
         {"\"region\":21", "\"depth\":1", "\"status\":\"added\"", "\"onlyOld\":[8]", "\"differ\": true"}) {
        EXPECT_NE(html.find(part), std::string::npos) << part;
    }
}

// The assembly's tags renumbered in a document: 1000 more for every entity, so every id moves and
// the order of ids within a dimension stays.
std::string RenumberedDocument(const std::string& catalogJson) {
    nlohmann::json document = nlohmann::json::parse(catalogJson);
    // Takes an id apart into tag and dimension and puts it together with the new tag: 43 has tag
    // 10 and dimension 3, so it becomes 4 × 1010 + 3 = 4043. The dimension is kept, and the new
    // tag agrees with the one written below.
    auto renumbered = [](int64_t id) { return 4 * (id / 4 + 1000) + id % 4; };
    for (nlohmann::json& region : document["regions"]) {
        region["id"] = renumbered(region["id"]);
        region["tag"] = region["tag"].get<int64_t>() + 1000;
        region.erase("name");
        // This list holds ids too and would still name the old ones. A document may leave it out,
        // since it follows from boundingRegions read the other way round.
        region.erase("boundedRegions");
        // The loop variable is a reference, so the ids are replaced inside the document.
        for (nlohmann::json& bounding : region["boundingRegions"]) bounding = renumbered(bounding);
    }
    return document.dump();
}

TEST(RegioncatDiff, TheAssemblyRenumberedMatchesByNameListingTheRepeatedNames) {
    mkdir(kScratch.c_str(), 0755);
    const std::string assembly = SamplePath("as1-tu-203.stp");
    ProgramRun catalog = RunRegioncat({"--json", assembly});
    ASSERT_EQ(catalog.exitCode, 0) << catalog.err;
    const std::string renumbered = Scratch("as1-tu-203-renumbered.json");
    // The renumbered document keeps the other fields of each region, the entity names among them,
    // and matching by name rests on those.
    WriteFile(renumbered, RenumberedDocument(catalog.out));

    ProgramRun byName = RunRegioncat({"diff", "--json", "--match", "name", assembly, renumbered});
    ASSERT_EQ(byName.exitCode, 0) << byName.err;
    nlohmann::json diff = KeptJson(byName);
    ExpectNoChange(diff);
    EXPECT_EQ(SameRegions(diff), nlohmann::json::parse(catalog.out)["regions"].size());
    // Every volume has a name of its own (its path in the assembly); the faces, curves and points
    // have none, so each of those dimensions is one key, paired in id order.
    std::vector<std::pair<int, std::size_t>> ambiguous;
    for (const nlohmann::json& key : diff["ambiguous"]) {
        EXPECT_EQ(key["key"], "");
        // Pairing in id order needs as many regions on one side as on the other, and it finds the
        // right partners because the renumbering keeps the order.
        EXPECT_EQ(key["oldIds"].size(), key["newIds"].size());
        ambiguous.emplace_back(key["dimension"], key["oldIds"].size());
    }
    // The list is expected in order of dimension. Dimension 3 is missing from it because no two
    // volumes share a name.
    EXPECT_EQ(ambiguous, (std::vector<std::pair<int, std::size_t>>{{0, 236}, {1, 354}, {2, 160}}));

    // --strict turns the ambiguity that the run above only listed into a refusal, with nothing on
    // stdout.
    ProgramRun strict = RunRegioncat({"diff", "--strict", "--match", "name", assembly, renumbered});
    EXPECT_EQ(strict.exitCode, 2);
    EXPECT_EQ(strict.out, "");
    EXPECT_NE(strict.err.find("--strict: "), std::string::npos) << strict.err;
    EXPECT_NE(strict.err.find("dim 1, no name: 354 in " + assembly), std::string::npos) << strict.err;

    // By id every region moved: all removed and all added.
    ProgramRun byId = RunRegioncat({"diff", "--json", assembly, renumbered});
    ASSERT_EQ(byId.exitCode, 1) << byId.err;
    nlohmann::json moved = KeptJson(byId);
    // The renumbering adds 4000 to an id, and no new id equals an old one, so nothing can be
    // paired.
    EXPECT_EQ(moved["removed"].size(), SameRegions(diff));
    EXPECT_EQ(moved["added"].size(), SameRegions(diff));
}

TEST(RegioncatDiff, TroubleIsExitStatusTwo) {
    mkdir(kScratch.c_str(), 0755);
    const std::string document = kExpected + "/two-boxes.json";
    const std::string missing = Scratch("no-such-file.json");
    struct Trouble {
        std::vector<std::string> arguments;
        std::string message;
    };
    // The missing file is tried on both sides, as the two are read separately. Where both sides
    // are the same good document, a plain diff would end with 0, so the 2 comes from the option
    // under test.
    for (const Trouble& trouble : std::vector<Trouble>{
             {{"diff", document, missing}, missing + ": "},
             {{"diff", missing, document}, missing + ": "},
             {{"diff", document}, "new is required"},
             {{"diff", "--match", "colour", document, document}, "--match must be id, tag or name, not \"colour\""},
             {{"diff", "--width", "10", document, document}, "--width"},
             {{"diff", "--json", "--width", "60", document, document}, "not with --json"},
             {{"diff", "--json", "--dot", document, document}, "--json and --dot each replace the table"},
             {{"diff", "--max-nodes", "5", document, document}, "--max-nodes limits a picture"},
             {{"diff", "--svg", document, document, document}, "--svg"},
         }) {
        SCOPED_TRACE(trouble.arguments.back());
        ProgramRun run = RunRegioncat(trouble.arguments);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find(trouble.message), std::string::npos) << run.err;
    }
}

}  // namespace
