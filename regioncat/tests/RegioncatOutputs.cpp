// Reading back regioncat's SVG, DOT, JSON and pages.
#include "RegioncatOutputs.h"

#include <algorithm>
#include <cstring>
#include <sstream>

#include <expat.h>
#include <sys/stat.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "RegioncatRuns.h"

namespace {

// What the parser has seen of the node groups.
struct SvgNodes {
    // A set, so two nodes with the same title count once and the order of drawing does not matter.
    std::set<std::string> titles;
    int nodeDepth = -1;  // the element depth of the node group being read, or -1
    // The number of elements open at the moment: 1 inside the root.
    int depth = 0;
    bool inTitle = false;
    std::string title;
};

// The model document that a page holds (regioncat writes '<' inside it as \u003c), parsed.
nlohmann::json PageModel(const std::string& page) {
    const std::string opening = "<script id=\"regioncat-model\" type=\"application/json\">";
    std::size_t from = page.find(opening);
    if (from == std::string::npos) {
        // Records the failure without ending the test; the null value returned then stands in for
        // the model in the caller's comparisons.
        ADD_FAILURE() << "the page holds no model";
        return nullptr;
    }
    from += opening.size();
    // The first closing tag after the opening one ends the model, since no '<' occurs inside it.
    return nlohmann::json::parse(page.substr(from, page.find("</script>", from) - from));
}

}  // namespace

// Follows the depth of the elements to take just the titles directly inside a node group. With svg
// at 1, the graph's group at 2 and a node's group at 3, nodeDepth becomes 3 and a title at 4 is
// taken. The graph's own title, at 3, is passed over because nodeDepth is still -1 then.
std::set<std::string> ParseSvgNodeTitles(const std::string& svg) {
    SvgNodes nodes;
    XML_Parser parser = XML_ParserCreate(nullptr);
    XML_SetUserData(parser, &nodes);
    XML_SetElementHandler(
        parser,
        [](void* data, const XML_Char* name, const XML_Char** attributes) {
            auto& nodes = *static_cast<SvgNodes*>(data);
            ++nodes.depth;
            if (std::strcmp(name, "g") == 0) {
                for (const XML_Char** attribute = attributes; *attribute != nullptr; attribute += 2) {
                    if (std::strcmp(attribute[0], "class") == 0 && std::strcmp(attribute[1], "node") == 0) {
                        nodes.nodeDepth = nodes.depth;
                    }
                }
            } else if (std::strcmp(name, "title") == 0 && nodes.nodeDepth == nodes.depth - 1) {
                nodes.inTitle = true;
                nodes.title.clear();
            }
        },
        [](void* data, const XML_Char* name) {
            auto& nodes = *static_cast<SvgNodes*>(data);
            if (nodes.inTitle && std::strcmp(name, "title") == 0) {
                nodes.titles.insert(nodes.title);
                nodes.inTitle = false;
            }
            // The depth is still that of the closing element here, so it must be compared before
            // it is lowered.
            if (nodes.depth == nodes.nodeDepth) nodes.nodeDepth = -1;
            --nodes.depth;
        });
    XML_SetCharacterDataHandler(parser, [](void* data, const XML_Char* text, int length) {
        auto& nodes = *static_cast<SvgNodes*>(data);
        // Appended, because expat may deliver one text in several pieces.
        if (nodes.inTitle) nodes.title.append(text, static_cast<std::size_t>(length));
    });
    // The last argument marks this as the final piece, so an SVG that is cut off counts as an
    // error.
    bool wellFormed = XML_Parse(parser, svg.data(), static_cast<int>(svg.size()), 1) == XML_STATUS_OK;
    // Read before the parser is freed, as the error code is kept in it.
    std::string error = wellFormed ? "" : XML_ErrorString(XML_GetErrorCode(parser));
    XML_ParserFree(parser);
    EXPECT_TRUE(wellFormed) << error;
    return nodes.titles;
}

std::vector<std::string> DotEdges(const std::string& dot) {
    std::vector<std::string> edges;
    std::istringstream lines(dot);
    for (std::string line; std::getline(lines, line);) {
        // On a blank line find_first_not_of answers npos, and min turns that into the line's size,
        // so substr gives an empty string and does not throw.
        std::string statement = line.substr(std::min(line.size(), line.find_first_not_of(' ')));
        if (statement.rfind("\"", 0) == 0 && statement.find(" -> ") != std::string::npos) edges.push_back(statement);
    }
    return edges;
}

std::string WithFile(std::string text, const std::string& file, const std::string& replacement) {
    // dump quotes and escapes the path as JSON does. The match is on exact text, with one space
    // after the colon.
    const std::string member = "\"file\": " + nlohmann::json(file).dump();
    std::size_t at = text.find(member);
    EXPECT_NE(at, std::string::npos) << member;
    if (at != std::string::npos) text.replace(at, member.size(), "\"file\": " + nlohmann::json(replacement).dump());
    return text;
}

// The assertions return from this function alone, so a caller goes on after a failure.
void ExpectTheDocumentShowsAsTheModel(const std::string& model, const std::string& name) {
    mkdir(kScratch.c_str(), 0755);
    ProgramRun direct = RunRegioncat({"--json", model});
    ASSERT_EQ(direct.exitCode, 0) << direct.err;
    // Called for its effects: it keeps a copy and throws if the text is no JSON.
    KeptJson(direct);
    const std::string document = Scratch(name + ".json");
    WriteFile(document, direct.out);
    ProgramRun again = RunRegioncat({"--json", document});
    ASSERT_EQ(again.exitCode, 0) << again.err;
    KeptJson(again);
    EXPECT_EQ(WithFile(again.out, document, model), direct.out);
    EXPECT_EQ(RunRegioncat({document}).out, RunRegioncat({model}).out);

    const std::string modelPage = Scratch(name + ".model.html");
    const std::string documentPage = Scratch(name + ".document.html");
    ASSERT_EQ(RunRegioncat({"--html", modelPage, model}).exitCode, 0);
    ASSERT_EQ(RunRegioncat({"--html", documentPage, document}).exitCode, 0);
    nlohmann::json fromModel = PageModel(ReadFile(modelPage));
    nlohmann::json fromDocument = PageModel(ReadFile(documentPage));
    EXPECT_EQ(fromDocument["file"], document);
    fromDocument["file"] = model;
    // Compared as parsed values, so spacing does not count.
    EXPECT_EQ(fromDocument, fromModel);
}
