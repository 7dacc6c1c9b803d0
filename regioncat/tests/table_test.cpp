// The table fitted into a width: lists wrapped under their column, names broken after '/' and "::",
// a terminal's own width, counts in the singular for one.
#include <algorithm>
#include <cstdint>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <sys/stat.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "RegioncatRuns.h"

namespace {

// A final newline adds no empty last element, so back() is the last printed line. Blank lines in
// the middle stay as empty strings, which is how the tests below find the end of the table, and a
// '\r' before the newline is kept.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
}

// Terminal columns: UTF-8 continuation bytes take none.
std::size_t Columns(const std::string& line) {
    // A continuation byte has 10 as its top two bits. "4 × 2" is six bytes, since × takes two, and
    // counts as five columns.
    return static_cast<std::size_t>(
        std::count_if(line.begin(), line.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// Trims the ends and turns each run of blanks into one space, so a cell holding only padding comes
// back empty.
std::string Words(const std::string& text) {
    std::istringstream stream(text);
    std::string joined;
    for (std::string word; stream >> word;) joined += (joined.empty() ? "" : " ") + word;
    return joined;
}

// Gives the ids in the form Words gives a table cell: [21, 25] becomes "21 25", and an empty list
// becomes "".
std::string IdsOf(const nlohmann::json& ids) {
    std::string joined;
    for (const nlohmann::json& id : ids) joined += (joined.empty() ? "" : " ") + id.dump();
    return joined;
}

// t5's rows reach 243 columns. Read back column by column from where the first heading line puts
// each column, every region's lists must come out whole, whatever the width.
TEST(RegioncatTable, ListsWrapUnderTheirColumnWithinTheWidth) {
    const std::string t5 = SamplePath("t5.geo");
    ProgramRun json = RunRegioncat({"--json", t5});
    ASSERT_EQ(json.exitCode, 0) << json.err;
    const nlohmann::json regions = KeptJson(json)["regions"];
    for (int width : {60, 100}) {
        SCOPED_TRACE("--width " + std::to_string(width));
        ProgramRun run = RunRegioncat({"--width", std::to_string(width), t5});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        std::vector<std::string> lines = Lines(run.out);
        for (const std::string& line : lines) EXPECT_LE(Columns(line), static_cast<std::size_t>(width)) << line;
        ASSERT_FALSE(lines.empty());
        const std::string& heading = lines[0];
        // These are byte offsets, applied unchanged to the rows below, so the heading and the rows
        // must be plain ASCII up to the last column read.
        const std::size_t dimAt = heading.find("dim");
        const std::size_t boundingAt = heading.find("bounding");
        const std::size_t boundedAt = heading.find("bounded");
        // May be npos, as no check follows: the bounded column then runs to the end of the line.
        const std::size_t groupsAt = heading.find("physical");
        ASSERT_TRUE(dimAt != std::string::npos && boundingAt != std::string::npos && boundedAt != std::string::npos)
            << heading;
        // The headings may wrap over several lines. The legend is the line after them, so the rows
        // are read from the line below it.
        auto legend = std::find(lines.begin(), lines.end(), "id = 4 × tag + dim");
        ASSERT_NE(legend, lines.end());

        std::map<int64_t, std::pair<std::string, std::string>> lists;  // by id: the bounding and bounded ids
        // Carried from line to line: a continuation line has a blank id cell and belongs to the
        // last id read.
        int64_t id = 0;
        auto cell = [](const std::string& line, std::size_t from, std::size_t to) {
            // A row can end before a column starts, and substr throws when it starts past the end,
            // hence the test on the size.
            return from < line.size() ? Words(line.substr(from, to == std::string::npos ? to : to - from)) : "";
        };
        for (auto line = legend + 1; line != lines.end() && !line->empty(); ++line) {
            std::string idText = Words(line->substr(0, dimAt));
            if (!idText.empty()) id = std::stoll(idText);
            // Makes the entry even when both cells are blank, so that a region with empty lists
            // still counts when the sizes are compared.
            auto& [bounding, bounded] = lists[id];
            for (auto [list, from, to] :
                 {std::make_tuple(&bounding, boundingAt, boundedAt), std::make_tuple(&bounded, boundedAt, groupsAt)}) {
                std::string piece = cell(*line, from, to);
                // The space lost at a line break is put back: "21 25" followed by "29 33" reads
                // "21 25 29 33".
                if (!piece.empty()) *list += (list->empty() ? "" : " ") + piece;
            }
        }
        EXPECT_GT(lines.size(), regions.size() + 4) << "some lists wrap";
        // Must come before the lookups below, where operator[] would quietly add an empty entry
        // for a region missing from the table.
        ASSERT_EQ(lists.size(), regions.size());
        for (const nlohmann::json& region : regions) {
            SCOPED_TRACE("region " + region["id"].dump());
            EXPECT_EQ(lists[region["id"]].first, IdsOf(region["boundingRegions"]));
            EXPECT_EQ(lists[region["id"]].second, IdsOf(region["boundedRegions"]));
        }
    }
}

// The assembly's entity names are paths ("Shapes/as1/ROD-ASSEMBLY/rod-assembly/NUT::1/nut"): in a
// narrow column they break after a '/' or a "::", inside a part only when the part is wider than the
// column; headings break at their spaces.
TEST(RegioncatTable, NamesWrapAfterSlashesAndDoubleColons) {
    const std::string model = SamplePath("as1-tu-203.stp");
    ProgramRun json = RunRegioncat({"--json", model});
    ASSERT_EQ(json.exitCode, 0) << json.err;
    const nlohmann::json document = KeptJson(json);
    std::map<int64_t, std::string> names;
    // A region with no entity name is kept as "", so the table must show nothing in its name
    // column.
    for (const nlohmann::json& region : document["regions"]) names[region["id"]] = region.value("entityName", "");
    for (int width : {60, 80}) {
        SCOPED_TRACE("--width " + std::to_string(width));
        ProgramRun run = RunRegioncat({"--width", std::to_string(width), model});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        std::vector<std::string> lines = Lines(run.out);
        auto legend = std::find(lines.begin(), lines.end(), "id = 4 × tag + dim");
        ASSERT_NE(legend, lines.end());
        std::string headings;
        // The added space keeps the last word of one heading line apart from the first of the
        // next. Only a break inside a word can then give a token outside the list below.
        for (auto line = lines.begin(); line != legend; ++line) headings += " " + *line;
        std::istringstream words(headings);
        for (std::string word; words >> word;) {
            EXPECT_TRUE(word == "id" || word == "dim" || word == "tag" || word == "bounding" || word == "bounded" ||
                        word == "regions" || word == "entity" || word == "name")
                << "a heading broken inside a word: " << word;
        }
        const std::size_t nameAt = lines[0].find("entity");
        const std::size_t dimAt = lines[0].find("dim");
        ASSERT_NE(nameAt, std::string::npos) << lines[0];
        // The name column is the last one and takes the rest of the width: starting at offset 40
        // in a width of 60, it has 20 columns.
        const std::size_t column = static_cast<std::size_t>(width) - nameAt;
        // The pieces are kept apart rather than joined at once, because the place of each break is
        // checked as well as the whole name.
        std::map<int64_t, std::vector<std::string>> fragments;
        int64_t id = 0;
        for (auto line = legend + 1; line != lines.end() && !line->empty(); ++line) {
            std::string idText = Words(line->substr(0, dimAt));
            if (!idText.empty()) id = std::stoll(idText);
            std::string fragment = line->size() > nameAt ? Words(line->substr(nameAt)) : "";
            if (!fragment.empty()) fragments[id].push_back(fragment);
        }
        for (const auto& [regionId, name] : names) {
            SCOPED_TRACE("region " + std::to_string(regionId));
            std::string joined;
            const std::vector<std::string>& pieces = fragments[regionId];
            for (std::size_t i = 0; i < pieces.size(); ++i) {
                // Joined with no separator, unlike the id lists: a break inside a name drops no
                // character, so "Shapes/as1/" and "ROD-ASSEMBLY/" must simply meet.
                joined += pieces[i];
                const std::string& piece = pieces[i];
                // back() needs a piece that is not empty, which holds because blank fragments were
                // not stored. The size test keeps size() - 2 from wrapping round on a piece of one
                // character.
                bool atBreak =
                    piece.back() == '/' || (piece.size() > 1 && piece.compare(piece.size() - 2, 2, "::") == 0);
                // The last piece ends where the name ends, so it is exempt. An earlier one that
                // stops elsewhere than after a separator must fill the column exactly.
                if (i + 1 < pieces.size()) {
                    EXPECT_TRUE(atBreak || Columns(piece) == column) << piece;
                }
            }
            EXPECT_EQ(joined, name);
        }
    }
}

// The terminal of the runs is 50 columns wide; COLUMNS stands for it when it holds a width, as for ls.
TEST(RegioncatTable, FitsTheTerminalWhenStdoutIsOne) {
    struct WidthCase {
        const char* what;
        std::vector<std::string> options;
        std::string columns;  // the value of COLUMNS; an empty one holds no width
        // The upper limit, with less than 10 columns of slack: for 50, the widest line must have
        // 41 to 50.
        std::size_t widest;
    };
    const WidthCase cases[] = {
        {"the terminal's width", {}, "", 50},
        {"COLUMNS", {}, "70", 70},
        {"--width over COLUMNS", {"--width", "60"}, "70", 60},
        {"COLUMNS not a width", {}, "wide", 50},
        {"COLUMNS below the narrowest table", {}, "20", 40},
    };
    for (const WidthCase& width : cases) {
        SCOPED_TRACE(width.what);
        std::vector<std::string> arguments = width.options;
        arguments.push_back(SamplePath("t5.geo"));
        // COLUMNS is passed in every case, as an empty string where it should hold no width.
        ProgramRun run = RunRegioncat(arguments, {"COLUMNS=" + width.columns}, Terminal::kStdout);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        std::vector<std::string> lines = Lines(run.out);
        EXPECT_GT(lines.size(), 190u);
        std::size_t widest = 0;
        for (std::string& line : lines) {
            // Left in place, the '\r' would count as a column and make a line of 50 measure 51.
            if (!line.empty() && line.back() == '\r') line.pop_back();  // the terminal's own line ends
            widest = std::max(widest, Columns(line));
        }
        EXPECT_LE(widest, width.widest);
        EXPECT_GT(widest, width.widest - 10) << "the table uses the width it is given";
    }
}

TEST(RegioncatTable, APipeGetsOneLinePerRegionWhateverColumnsSays) {
    // The two runs differ only in COLUMNS, and neither asks for a terminal, so equal output shows
    // that the variable has no effect on a pipe.
    ProgramRun piped = RunRegioncat({SamplePath("t5.geo")}, {"COLUMNS=40"});
    ProgramRun unset = RunRegioncat({SamplePath("t5.geo")}, {"COLUMNS="});
    ASSERT_EQ(piped.exitCode, 0) << piped.err;
    EXPECT_EQ(piped.out, unset.out);
}

TEST(RegioncatTable, CountsReadInTheSingularForOne) {
    // The result is ignored because the directory may already be there from another test.
    mkdir(kScratch.c_str(), 0755);
    const std::string path = Scratch("one-point.geo");
    // Point 1 has tag 1 and dimension 0, so its region id is 4 × 1 + 0 = 4, the one asked for
    // below.
    WriteFile(path, "Point(1) = {0, 0, 0};\n");
    EXPECT_EQ(Lines(RunRegioncat({path}).out).back(),
              "1 region: 1 of dimension 0, 0 of dimension 1, 0 of dimension 2, 0 of dimension 3");
    std::vector<std::string> region = Lines(RunRegioncat({"--region", "4", path}).out);
    // Zero takes the plural and, with no list to follow, no colon; the curve below has two regions
    // to list and ends in one.
    EXPECT_NE(std::find(region.begin(), region.end(), "region 4 is bounded by 0 regions"), region.end());
    EXPECT_NE(std::find(region.begin(), region.end(), "region 4 bounds 0 regions"), region.end());
    // Region 5 is the curve with tag 1, as 4 × 1 + 1 = 5, and its two end points bound it.
    std::vector<std::string> curve = Lines(RunOnTwoBoxes({"--region", "5"}).out);
    EXPECT_NE(std::find(curve.begin(), curve.end(), "region 5 is bounded by 2 regions:"), curve.end());
}

}  // namespace
