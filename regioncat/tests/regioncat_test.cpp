// regioncat run as a user runs it, its output checked against what this test asks Gmsh itself.
#include <gmsh.h>

#include <expat.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <poll.h>
#include <pty.h>
#include <set>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

const std::string kProgram = REGIONCAT_PROGRAM;
const std::string kSamples = GMSH_SAMPLES_DIR;
const std::string kModels = REGIONCAT_MODELS_DIR;
const std::string kExpected = REGIONCAT_EXPECTED_DIR;
const std::string kScratch = SCRATCH_DIR;
const std::string kJsonDocuments = JSON_DOCUMENTS_DIR;

struct ProgramRun {
    int exitCode;
    std::string out;
    std::string err;
};

enum class Stderr { kPipe, kTerminal };

// Runs regioncat with `arguments`, its environment ours plus `environment` ("NAME=value" each), its
// stdout a pipe and its stderr a pipe or a terminal.
ProgramRun RunRegioncat(const std::vector<std::string>& arguments, const std::vector<std::string>& environment = {},
                        Stderr stderrKind = Stderr::kPipe) {
    std::vector<std::string> words{kProgram};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    std::vector<std::string> variables = environment;
    for (char** variable = environ; *variable != nullptr; ++variable) variables.push_back(*variable);
    std::vector<char*> envp;
    for (std::string& variable : variables) envp.push_back(variable.data());
    envp.push_back(nullptr);

    int outPipe[2];
    int errPipe[2];
    EXPECT_EQ(pipe2(outPipe, O_CLOEXEC), 0);
    if (stderrKind == Stderr::kTerminal) {
        EXPECT_EQ(openpty(&errPipe[0], &errPipe[1], nullptr, nullptr, nullptr), 0);
        fcntl(errPipe[0], F_SETFD, FD_CLOEXEC);
        fcntl(errPipe[1], F_SETFD, FD_CLOEXEC);
    } else {
        EXPECT_EQ(pipe2(errPipe, O_CLOEXEC), 0);
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], STDERR_FILENO);
    pid_t child = 0;
    int spawned = posix_spawn(&child, kProgram.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(outPipe[1]);
    close(errPipe[1]);
    EXPECT_EQ(spawned, 0) << std::strerror(spawned);

    ProgramRun run{-1, "", ""};
    pollfd open[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    std::string* texts[2] = {&run.out, &run.err};
    while (open[0].fd >= 0 || open[1].fd >= 0) {
        if (poll(open, 2, -1) < 0 && errno != EINTR) break;
        for (int i = 0; i < 2; ++i) {
            if (open[i].fd < 0 || open[i].revents == 0) continue;
            char buffer[65536];
            ssize_t n = read(open[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                texts[i]->append(buffer, static_cast<std::size_t>(n));
            } else if (n == 0 || errno != EINTR) {  // a terminal whose other side closed answers EIO
                close(open[i].fd);
                open[i].fd = -1;
            }
        }
    }
    int status = 0;
    if (spawned == 0 && waitpid(child, &status, 0) == child && WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    return run;
}

std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
}

// The JSON document on a run's stdout, parsed, and kept for the schema check that runs after the
// tests (regioncat_json_schema), under the name of the test that got it.
nlohmann::json KeptJson(const ProgramRun& run) {
    static int kept = 0;
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(test->test_suite_name()) + "." + test->name() + "." + std::to_string(++kept);
    for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.') c = '_';
    }
    mkdir(kJsonDocuments.c_str(), 0755);
    WriteFile(kJsonDocuments + "/" + name + ".json", run.out);
    return nlohmann::json::parse(run.out);
}

// What Gmsh itself says of one entity, in the form of regioncat's JSON; its boundedRegions are
// filled in once every entity is known.
nlohmann::json EntityAsGmshSeesIt(const std::pair<int, int>& dimTag, std::size_t& repeats) {
    auto [dimension, tag] = dimTag;
    gmsh::vectorpair boundary;
    gmsh::model::getBoundary({dimTag}, boundary, false, false, false);
    std::vector<int64_t> bounding;
    for (const auto& [boundDimension, boundTag] : boundary) {
        int64_t id = 4 * static_cast<int64_t>(boundTag) + boundDimension;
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
    if (!entityName.empty()) region["entityName"] = entityName;
    return region;
}

struct GmshView {
    std::map<int64_t, nlohmann::json> regions;  // by id
    std::map<std::string, std::size_t> counts;
    std::size_t repeats = 0;
};

GmshView AskGmsh(const std::string& path) {
    GmshView view;
    gmsh::initialize(0, nullptr, false);
    gmsh::option::setNumber("General.Terminal", 0);
    gmsh::open(path);
    gmsh::vectorpair entities;
    gmsh::model::getEntities(entities);
    for (int dimension = 0; dimension <= 3; ++dimension) view.counts[std::to_string(dimension)] = 0;
    for (const std::pair<int, int>& entity : entities) {
        nlohmann::json region = EntityAsGmshSeesIt(entity, view.repeats);
        view.regions.emplace(region["id"].get<int64_t>(), region);
        ++view.counts[std::to_string(entity.first)];
    }
    gmsh::finalize();
    for (const auto& [id, region] : view.regions) {
        for (int64_t bounding : region["boundingRegions"]) view.regions.at(bounding)["boundedRegions"].push_back(id);
    }
    return view;
}

std::string SamplePath(const std::string& name) { return kSamples + "/" + name; }

// ---- Every entity of Gmsh's samples, against Gmsh -------------------------------------------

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
    ASSERT_EQ(regions.size(), gmsh.regions.size());
    auto expected = gmsh.regions.begin();  // ascending ids: the catalog's order for positive ids
    for (const nlohmann::json& region : regions) {
        SCOPED_TRACE("region " + region["id"].dump());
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
    EXPECT_EQ(KeptJson(run)["regions"].size(), 9u);
}

TEST(RegioncatProgress, ShowsEachStepOnATerminalOnly) {
    ProgramRun onTerminal = RunRegioncat({"--json", SamplePath("t5.geo")}, {}, Stderr::kTerminal);
    ASSERT_EQ(onTerminal.exitCode, 0) << onTerminal.err;
    for (const char* step : {"regioncat: reading ", "regioncat: reading 185 entities: ",
                             "regioncat: building and importing 185 regions: ",
                             "regioncat: reading the catalog and writing the output: "}) {
        EXPECT_NE(onTerminal.err.find(step), std::string::npos) << step << " in " << onTerminal.err;
    }
    EXPECT_EQ(KeptJson(onTerminal)["regions"].size(), 185u);

    ProgramRun piped = RunRegioncat({"--json", SamplePath("t5.geo")});
    EXPECT_EQ(piped.err, "");
}

// ---- Errors ---------------------------------------------------------------------------------

struct ErrorCase {
    const char* what;
    std::vector<std::string> arguments;
    int exitCode;
    std::string message;  // a part of the one line on stderr
    std::vector<std::string> environment;
};

std::string Scratch(const std::string& name) { return kScratch + "/" + name; }

TEST(RegioncatErrors, EachGivesItsExitCodeAndOneLineNamingTheCause) {
    mkdir(kScratch.c_str(), 0755);
    WriteFile(Scratch("syntax-error.geo"), "Point(1) = {0, 0, 0\n");
    WriteFile(Scratch("not-step.step"), "this is not ISO 10303-21\n");
    WriteFile(Scratch("not-brep.brep"), "junk\n");
    WriteFile(Scratch("not-mesh.msh"), "$MeshFormat\n2.2 0 8\n$EndMeshFormat\n$Nodes\nmany\n");
    WriteFile(Scratch("notes.txt"), "Point(1) = {0, 0, 0};\n");
    WriteFile(Scratch("huge-tag.geo"), "Point(536870912) = {0, 0, 0};\n");
    WriteFile(Scratch("exits.geo"), "Point(1) = {0, 0, 0};\nExit;\n");
    mkdir(Scratch("folder.geo").c_str(), 0755);
    const std::string boxes = kModels + "/two-boxes.geo";

    const ErrorCase cases[] = {
        {"missing file", {Scratch("missing.geo")}, 1, Scratch("missing.geo") + ": No such file or directory", {}},
        {"a folder", {Scratch("folder.geo")}, 1, Scratch("folder.geo") + ": not a regular file", {}},
        {"unknown format", {Scratch("notes.txt")}, 1, Scratch("notes.txt") + ": unknown format", {}},
        {"geo Gmsh refuses", {Scratch("syntax-error.geo")}, 1, "syntax-error.geo: Gmsh cannot read it: ", {}},
        {"STEP Gmsh refuses", {Scratch("not-step.step")}, 1, "not-step.step: Gmsh cannot read it: ", {}},
        {"mesh file Gmsh refuses", {Scratch("not-mesh.msh")}, 1, "not-mesh.msh: Gmsh cannot read it: ", {}},
        {"BREP with no shape", {Scratch("not-brep.brep")}, 1, "not-brep.brep: Gmsh finds no shape in it", {}},
        {"script that ends Gmsh", {Scratch("exits.geo")}, 1, "exits.geo: Gmsh ended the program while reading it", {}},
        {"tag beyond a 32-bit id", {Scratch("huge-tag.geo")}, 1, "entity (0, 536870912) has no region id", {}},
        {"region not in the catalog", {"--region", "3", boxes}, 2, "no region 3 in " + boxes, {}},
        {"region id not a number", {"--region", "ten", boxes}, 2, "--region", {}},
        {"no file", {}, 2, "file is required", {}},
        {"unknown option", {"--frobnicate", boxes}, 2, "--frobnicate", {}},
        {"--json with --dot", {"--json", "--dot", boxes}, 2, "excludes", {}},
        {"no dot program", {"--svg", Scratch("unused.svg"), boxes}, 1, "cannot start Graphviz's dot", {"PATH=/nonexistent"}},
        {"SVG not writable", {"--svg", Scratch("no-folder/boxes.svg"), boxes}, 1,
         "cannot write " + Scratch("no-folder/boxes.svg"), {}},
        {"page not writable, found before the model is read", {"--html", Scratch("no-folder/page.html"), Scratch("syntax-error.geo")},
         1, "cannot write " + Scratch("no-folder/page.html"), {}},
    };
    for (const ErrorCase& error : cases) {
        SCOPED_TRACE(error.what);
        ProgramRun run = RunRegioncat(error.arguments, error.environment);
        EXPECT_EQ(run.exitCode, error.exitCode);
        EXPECT_EQ(run.out, "") << "nothing on stdout, not even the kernel's own messages";
        EXPECT_EQ(run.err.rfind("regioncat: ", 0), 0u) << run.err;
        EXPECT_NE(run.err.find(error.message), std::string::npos) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }
}

TEST(RegioncatIds, TheLargestTagThatFitsGivesTheLargestId) {
    mkdir(kScratch.c_str(), 0755);
    const std::string path = Scratch("largest-tag.geo");
    WriteFile(path, "Point(536870911) = {0, 0, 0};\n");
    ProgramRun run = RunRegioncat({"--json", path});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    nlohmann::json document = KeptJson(run);
    EXPECT_EQ(document["regions"][0]["id"], 2147483644);  // 4 × 536870911 + 0; 536870912 is refused
}

TEST(RegioncatErrors, AnUnreadableFileIsNamed) {
    if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
    mkdir(kScratch.c_str(), 0755);
    const std::string path = Scratch("unreadable.geo");
    WriteFile(path, "Point(1) = {0, 0, 0};\n");
    chmod(path.c_str(), 0);
    ProgramRun run = RunRegioncat({path});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "regioncat: " + path + ": Permission denied\n");
}

TEST(RegioncatCommandLine, HelpAndVersionSucceedOnStdout) {
    ProgramRun help = RunRegioncat({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("--region"), std::string::npos) << help.out;
    ProgramRun version = RunRegioncat({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, "regioncat " REGIONCAT_VERSION "\n");
}

// ---- The shipped model ----------------------------------------------------------------------

ProgramRun RunOnTwoBoxes(std::vector<std::string> arguments) {
    arguments.push_back(kModels + "/two-boxes.geo");
    return RunRegioncat(arguments);
}

TEST(RegioncatTwoBoxes, TableIsTheCommittedOne) {
    ProgramRun run = RunOnTwoBoxes({});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, ReadFile(kExpected + "/two-boxes.txt"));
}

TEST(RegioncatTwoBoxes, RegionShowsWhatBoundsItAndWhatItBounds) {
    // Surface 2 (region 10) is the face the two boxes share.
    ProgramRun run = RunOnTwoBoxes({"--region", "10"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, ReadFile(kExpected + "/two-boxes-region-10.txt"));

    ProgramRun json = RunOnTwoBoxes({"--region", "10", "--json"});
    ASSERT_EQ(json.exitCode, 0) << json.err;
    nlohmann::json document = KeptJson(json);
    EXPECT_EQ(document["region"]["boundingRegions"], nlohmann::json({21, 25, 29, 33}));
    EXPECT_EQ(document["region"]["boundedRegions"], nlohmann::json({7, 11}));
    std::vector<int64_t> bounding;
    for (const nlohmann::json& region : document["boundingRegions"]) bounding.push_back(region["id"]);
    EXPECT_EQ(bounding, (std::vector<int64_t>{21, 25, 29, 33}));
    std::vector<int64_t> bounded;
    for (const nlohmann::json& region : document["boundedRegions"]) bounded.push_back(region["id"]);
    EXPECT_EQ(bounded, (std::vector<int64_t>{7, 11}));
}

// The titles of an SVG's node groups, as Graphviz writes them: <g class="node"><title>name</title>.
struct SvgNodes {
    std::set<std::string> titles;
    int nodeDepth = -1;  // the element depth of the node group being read, or -1
    int depth = 0;
    bool inTitle = false;
    std::string title;
};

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
            if (nodes.depth == nodes.nodeDepth) nodes.nodeDepth = -1;
            --nodes.depth;
        });
    XML_SetCharacterDataHandler(parser, [](void* data, const XML_Char* text, int length) {
        auto& nodes = *static_cast<SvgNodes*>(data);
        if (nodes.inTitle) nodes.title.append(text, static_cast<std::size_t>(length));
    });
    bool wellFormed = XML_Parse(parser, svg.data(), static_cast<int>(svg.size()), 1) == XML_STATUS_OK;
    std::string error = wellFormed ? "" : XML_ErrorString(XML_GetErrorCode(parser));
    XML_ParserFree(parser);
    EXPECT_TRUE(wellFormed) << error;
    return nodes.titles;
}

TEST(RegioncatTwoBoxes, SvgIsWellFormedAndNamesEveryRegion) {
    mkdir(kScratch.c_str(), 0755);
    const std::string svgPath = Scratch("two-boxes.svg");
    std::remove(svgPath.c_str());
    ProgramRun run = RunOnTwoBoxes({"--json", "--svg", svgPath});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    nlohmann::json document = KeptJson(run);
    std::set<std::string> names;
    for (const nlohmann::json& region : document["regions"]) names.insert(region["name"]);
    EXPECT_EQ(names.size(), 45u);
    EXPECT_EQ(ParseSvgNodeTitles(ReadFile(svgPath)), names);
}

// The edges between regions, each as written; the invisible chain that holds the rows is no link.
std::vector<std::string> DotEdges(const std::string& dot) {
    std::vector<std::string> edges;
    std::istringstream lines(dot);
    for (std::string line; std::getline(lines, line);) {
        std::string statement = line.substr(std::min(line.size(), line.find_first_not_of(' ')));
        if (statement.rfind("\"", 0) == 0 && statement.find(" -> ") != std::string::npos) edges.push_back(statement);
    }
    return edges;
}

TEST(RegioncatTwoBoxes, DotHasOneEdgePerBoundingLinkAmongTheRegionsShown) {
    ProgramRun whole = RunOnTwoBoxes({"--dot"});
    ASSERT_EQ(whole.exitCode, 0) << whole.err;
    EXPECT_EQ(whole.out.rfind("digraph regions {", 0), 0u) << whole.out;
    // 12 faces on the two volumes, 11 × 4 curves on the faces, 20 × 2 points on the curves.
    EXPECT_EQ(DotEdges(whole.out).size(), 12u + 44u + 40u);

    ProgramRun shared = RunOnTwoBoxes({"--dot", "--region", "10"});
    ASSERT_EQ(shared.exitCode, 0) << shared.err;
    EXPECT_EQ(DotEdges(shared.out), (std::vector<std::string>{"\"7\" -> \"10\";", "\"10\" -> \"21\";", "\"10\" -> \"25\";",
                                                            "\"10\" -> \"29\";", "\"10\" -> \"33\";", "\"11\" -> \"10\";"}));
}

}  // namespace
