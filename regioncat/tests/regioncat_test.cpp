// regioncat run as a user runs it, its output checked against what this test asks Gmsh itself.
#include <gmsh.h>

#include <expat.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <poll.h>
#include <pty.h>
#include <set>
#include <spawn.h>
#include <sstream>
#include <string>
#include <tuple>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// POSIX leaves this declaration to the program that uses it; RunRegioncat copies the list into the
// child's environment.
extern char** environ;

namespace {

// Paths fixed when the test is built. The program is started by this path and not looked up in
// PATH, so a test may pass another PATH to choose which dot regioncat finds.
const std::string kProgram = REGIONCAT_PROGRAM;
const std::string kSamples = GMSH_SAMPLES_DIR;
const std::string kModels = REGIONCAT_MODELS_DIR;
const std::string kExpected = REGIONCAT_EXPECTED_DIR;
const std::string kScratch = SCRATCH_DIR;
const std::string kJsonDocuments = JSON_DOCUMENTS_DIR;

// exitCode stays -1 when the program could not be started or was ended by a signal, so a crash
// does not pass for an exit code that a test expects.
struct ProgramRun {
    int exitCode;
    std::string out;
    std::string err;
};

// Which stream of regioncat is a terminal; the others are pipes. A terminal stdout is 50 columns wide.
enum class Terminal { kNone, kStderr, kStdout };

// Both ends close on exec: the child gets only the copy it is given.
void OpenStream(int ends[2], bool terminal) {
    if (terminal) {
        // A pseudo-terminal pair takes the same roles as a pipe's two ends: ends[0] is the side we
        // read, ends[1] the side that the child gets.
        winsize size{};
        size.ws_row = 24;
        size.ws_col = 50;
        EXPECT_EQ(openpty(&ends[0], &ends[1], nullptr, nullptr, &size), 0);
        // openpty takes no close-on-exec flag, so it is set afterwards. The copies that dup2 makes
        // in the child do not inherit the flag, so its stdout and stderr stay open across the
        // exec.
        fcntl(ends[0], F_SETFD, FD_CLOEXEC);
        fcntl(ends[1], F_SETFD, FD_CLOEXEC);
    } else {
        EXPECT_EQ(pipe2(ends, O_CLOEXEC), 0);
    }
}

// Runs regioncat with `arguments`, its environment ours plus `environment` ("NAME=value" each).
ProgramRun RunRegioncat(const std::vector<std::string>& arguments, const std::vector<std::string>& environment = {},
                        Terminal terminal = Terminal::kNone) {
    std::vector<std::string> words{kProgram};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // argv points into the strings of words, so words must be complete before this loop: adding to
    // it later could move the strings and leave the pointers dangling. The same holds for
    // variables and envp below.
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    // The given variables go ahead of the inherited ones. A lookup that takes the first match, as
    // getenv does, then finds a given PATH before ours.
    std::vector<std::string> variables = environment;
    for (char** variable = environ; *variable != nullptr; ++variable) variables.push_back(*variable);
    std::vector<char*> envp;
    for (std::string& variable : variables) envp.push_back(variable.data());
    envp.push_back(nullptr);

    int outPipe[2];
    int errPipe[2];
    OpenStream(outPipe, terminal == Terminal::kStdout);
    OpenStream(errPipe, terminal == Terminal::kStderr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], STDERR_FILENO);
    pid_t child = 0;
    // posix_spawn returns its error number and does not report through errno, so that number is
    // what strerror gets below.
    int spawned = posix_spawn(&child, kProgram.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // Our copies of the child's ends must go before reading starts. While one stayed open here,
    // read would not report the end of the stream after the child exits, and the loop below would
    // wait for ever.
    close(outPipe[1]);
    close(errPipe[1]);
    EXPECT_EQ(spawned, 0) << std::strerror(spawned);

    ProgramRun run{-1, "", ""};
    pollfd open[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    std::string* texts[2] = {&run.out, &run.err};
    // Both streams are read as they come. Reading stdout to its end first could hang: the child
    // would block once the stderr pipe is full, and would not get to closing stdout.
    while (open[0].fd >= 0 || open[1].fd >= 0) {
        if (poll(open, 2, -1) < 0 && errno != EINTR) break;
        for (int i = 0; i < 2; ++i) {
            // A finished stream is marked by descriptor -1, which poll skips. revents is tested
            // for non-zero and not for POLLIN, because a hang-up can come without POLLIN and read
            // must still be called to see the end.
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
    // The wait comes after both streams have ended, so it does not hold up a child that is still
    // writing. The test of spawned comes first: with child still 0, waitpid would wait for any
    // child in our own process group.
    if (spawned == 0 && waitpid(child, &status, 0) == child && WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    return run;
}

// A file that cannot be opened gives an empty string and no error here, so it shows in the
// caller's comparison. Binary mode keeps the bytes as they are, which comparisons with the
// committed files need.
std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The stream closes on return, so a program started next reads the whole text. It makes no folder,
// hence the mkdir before the first write in the tests.
void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
}

// The JSON document on a run's stdout, parsed, and kept for the schema check that runs after the
// tests (regioncat_json_schema), under the name of the test that got it.
nlohmann::json KeptJson(const ProgramRun& run) {
    // The count runs through the whole process, so two documents got in one test do not overwrite
    // each other.
    static int kept = 0;
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(test->test_suite_name()) + "." + test->name() + "." + std::to_string(++kept);
    for (char& c : name) {
        // A parameterised test has '/' in its names, which would ask for a subfolder:
        // "Tutorials/GmshSampleTest" becomes "Tutorials_GmshSampleTest".
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.') c = '_';
    }
    mkdir(kJsonDocuments.c_str(), 0755);
    // Written before the parse, which throws on text that is not JSON, so that such text is kept
    // as well.
    WriteFile(kJsonDocuments + "/" + name + ".json", run.out);
    return nlohmann::json::parse(run.out);
}

// What Gmsh itself says of one entity, in the form of regioncat's JSON; its boundedRegions are
// filled in once every entity is known.
nlohmann::json EntityAsGmshSeesIt(const std::pair<int, int>& dimTag, std::size_t& repeats) {
    auto [dimension, tag] = dimTag;
    gmsh::vectorpair boundary;
    // The three flags ask for the boundary uncombined, without orientation signs on the tags, and
    // one dimension down without recursion. A signed tag would give a wrong id in the formula
    // below.
    gmsh::model::getBoundary({dimTag}, boundary, false, false, false);
    std::vector<int64_t> bounding;
    for (const auto& [boundDimension, boundTag] : boundary) {
        // Four times the tag plus the dimension: surface 2 is 4 × 2 + 2 = 10. The cast comes
        // before the product, which for a tag of 536870912 or more does not fit a 32-bit int.
        int64_t id = 4 * static_cast<int64_t>(boundTag) + boundDimension;
        // Keeps the first place of an id and drops later ones, in Gmsh's order: 21, 25, 21 becomes
        // 21, 25 with one repeat counted. Order matters, since regioncat's list is compared with
        // this one element by element.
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
    // Left out when empty, because whole JSON objects are compared and a member on one side alone
    // makes them differ.
    if (!entityName.empty()) region["entityName"] = entityName;
    return region;
}

struct GmshView {
    // The order by id lets the sample test walk this map and regioncat's array side by side.
    std::map<int64_t, nlohmann::json> regions;  // by id
    // Keyed "0" to "3" as text, since JSON member names are text; the map is turned into a JSON
    // object for the comparison.
    std::map<std::string, std::size_t> counts;
    std::size_t repeats = 0;
};

GmshView AskGmsh(const std::string& path) {
    GmshView view;
    // The last argument keeps Gmsh's option files from being read, so that personal settings do
    // not change the answer.
    gmsh::initialize(0, nullptr, false);
    gmsh::option::setNumber("General.Terminal", 0);
    gmsh::open(path);
    gmsh::vectorpair entities;
    gmsh::model::getEntities(entities);
    // Set to zero first, so that a dimension without entities still appears in the counts, as it
    // does in regioncat's document.
    for (int dimension = 0; dimension <= 3; ++dimension) view.counts[std::to_string(dimension)] = 0;
    for (const std::pair<int, int>& entity : entities) {
        nlohmann::json region = EntityAsGmshSeesIt(entity, view.repeats);
        view.regions.emplace(region["id"].get<int64_t>(), region);
        ++view.counts[std::to_string(entity.first)];
    }
    // Gmsh can be closed here: view holds its own copies of what the links below need.
    gmsh::finalize();
    // A second pass, since a region must exist before it can be given the regions it bounds. Going
    // through the ids upwards makes each list ascending: face 10 gets volume 7 and then 11. at()
    // throws for an id that Gmsh did not list as an entity.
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
    // Equal sizes keep expected, which the loop below steps along, from running past the end of
    // the map.
    ASSERT_EQ(regions.size(), gmsh.regions.size());
    auto expected = gmsh.regions.begin();  // ascending ids: the catalog's order for positive ids
    for (const nlohmann::json& region : regions) {
        SCOPED_TRACE("region " + region["id"].dump());
        // Compares whole objects, so a member too many or too few fails just as a wrong value
        // does.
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
                             // GoogleTest takes letters, digits and underscores in such a name:
                             // "t20_data.step" becomes "t20_data_step".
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
    // Parsing stdout shows that no log line got into it, since parse throws on extra text. t1 has
    // 4 points, 4 curves and 1 surface, hence 9.
    EXPECT_EQ(KeptJson(run)["regions"].size(), 9u);
}

TEST(RegioncatProgress, ShowsEachStepOnATerminalOnly) {
    // stderr alone is a terminal here; stdout stays a pipe, so the document can be parsed below
    // although progress was shown.
    ProgramRun onTerminal = RunRegioncat({"--json", SamplePath("t5.geo")}, {}, Terminal::kStderr);
    ASSERT_EQ(onTerminal.exitCode, 0) << onTerminal.err;
    for (const char* step :
         {"regioncat: reading ", "regioncat: reading 185 entities: ", "regioncat: building and importing 185 regions: ",
          "regioncat: reading the catalog and writing the output: "}) {
        EXPECT_NE(onTerminal.err.find(step), std::string::npos) << step << " in " << onTerminal.err;
    }
    EXPECT_EQ(KeptJson(onTerminal)["regions"].size(), 185u);

    // The same arguments with stderr as a pipe: the steps looked for above must not appear there.
    ProgramRun piped = RunRegioncat({"--json", SamplePath("t5.geo")});
    EXPECT_EQ(piped.err, "");
}

// ---- Errors ---------------------------------------------------------------------------------

struct ErrorCase {
    const char* what;
    std::vector<std::string> arguments;
    int exitCode;
    std::string message;  // a part of the one line on stderr
    // RunRegioncat puts these ahead of our own variables; an empty list leaves the environment as
    // it is.
    std::vector<std::string> environment;
};

std::string Scratch(const std::string& name) { return kScratch + "/" + name; }

TEST(RegioncatErrors, EachGivesItsExitCodeAndOneLineNamingTheCause) {
    mkdir(kScratch.c_str(), 0755);
    // The closing brace and semicolon are missing, which makes it a syntax error.
    WriteFile(Scratch("syntax-error.geo"), "Point(1) = {0, 0, 0\n");
    WriteFile(Scratch("not-step.step"), "this is not ISO 10303-21\n");
    WriteFile(Scratch("not-brep.brep"), "junk\n");
    // The word "many" stands where the number of nodes belongs.
    WriteFile(Scratch("not-mesh.msh"), "$MeshFormat\n2.2 0 8\n$EndMeshFormat\n$Nodes\nmany\n");
    WriteFile(Scratch("notes.txt"), "Point(1) = {0, 0, 0};\n");
    // 4 × 536870912 is 2147483648, one more than the largest 32-bit id, 2147483647.
    WriteFile(Scratch("huge-tag.geo"), "Point(536870912) = {0, 0, 0};\n");
    WriteFile(Scratch("exits.geo"), "Point(1) = {0, 0, 0};\nExit;\n");
    WriteFile(Scratch("empty.msh"), "");
    WriteFile(Scratch("empty.step"), "");
    // A folder with a model's extension: the name alone would pass, so the kind of file has to be
    // looked at. Further down it is also the --svg target that is a folder.
    mkdir(Scratch("folder.geo").c_str(), 0755);
    const std::string boxes = kModels + "/two-boxes.geo";
    // Checked before Gmsh runs: given this model, Gmsh would fail with another message.
    const std::string unread = Scratch("syntax-error.geo");

    // Exit status 1 goes with a file or a program that fails, 2 with a command line that cannot be
    // carried out, such as an id that the model lacks or a picture above the limit. A message here
    // may be just a part of the line, which the loop looks for anywhere in it.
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
        {"empty mesh file", {Scratch("empty.msh")}, 1, Scratch("empty.msh") + ": empty file (0 bytes)", {}},
        {"empty STEP file", {Scratch("empty.step")}, 1, Scratch("empty.step") + ": empty file (0 bytes)", {}},
        {"region id not a number", {"--region", "ten", unread}, 2, "--region ten: not a region id", {}},
        {"region id beyond 64 bits",
         {"--region", "99999999999999999999", unread},
         2,
         "--region 99999999999999999999: out of range (region ids are 1 to 2147483647)",
         {}},
        {"region id beyond 32 bits", {"--region", "2147483648", unread}, 2, "--region 2147483648: out of range", {}},
        {"region id 0", {"--region", "0", unread}, 2, "--region 0: out of range", {}},
        {"empty region id", {"--region", "", unread}, 2, "--region : not a region id", {}},
        {"negative region id", {"--region=-5", unread}, 2, "--region -5: out of range", {}},
        {"no file", {}, 2, "file is required", {}},
        {"unknown option", {"--frobnicate", boxes}, 2, "--frobnicate", {}},
        {"--json with --dot", {"--json", "--dot", boxes}, 2, "excludes", {}},
        {"--width too narrow", {"--width", "39", unread}, 2, "--width must be at least 40", {}},
        {"--width 0", {"--width", "0", unread}, 2, "--width must be at least 40", {}},
        {"--layout-timeout without --svg",
         {"--dot", "--layout-timeout", "5", unread},
         2,
         "--layout-timeout limits how long dot may draw --svg: give --svg FILE",
         {}},
        {"--layout-timeout 0",
         {"--svg", Scratch("unused.svg"), "--layout-timeout", "0", unread},
         2,
         "--layout-timeout must be a number of seconds above 0",
         {}},
        {"--layout-timeout not a number",
         {"--svg", Scratch("unused.svg"), "--layout-timeout", "soon", unread},
         2,
         "--layout-timeout",
         {}},
        {"--width with --json", {"--width", "80", "--json", unread}, 2, "--width sets the table's width", {}},
        {"--depth without --region", {"--dot", "--depth", "2", unread}, 2, "--depth counts steps from a region", {}},
        {"--dimension without a picture",
         {"--dimension", "1", unread},
         2,
         "shape a picture or the page: give --dot, --svg FILE or --html FILE",
         {}},
        {"--dimension beyond 3", {"--dot", "--dimension", "1,4", unread}, 2, "--dimension", {}},
        {"--max-nodes 0", {"--dot", "--max-nodes", "0", unread}, 2, "--max-nodes", {}},
        {"no dot program",
         {"--svg", Scratch("unused.svg"), unread},
         1,
         "cannot start Graphviz's dot",
         {"PATH=/nonexistent"}},
        {"SVG folder missing",
         {"--svg", Scratch("no-folder/boxes.svg"), unread},
         1,
         "cannot write " + Scratch("no-folder/boxes.svg") + ": " + Scratch("no-folder") + ": No such file or directory",
         {}},
        {"SVG path a folder",
         {"--svg", Scratch("folder.geo"), unread},
         1,
         "cannot write " + Scratch("folder.geo") + ": it is a folder",
         {}},
        {"DOT above --max-nodes",
         {"--dot", "--max-nodes", "44", boxes},
         2,
         "--dot: the picture would have 45 regions, more than --max-nodes 44; draw a part with --region ID [--depth K] "
         "or "
         "--dimension D[,D...], or raise --max-nodes",
         {}},
        {"SVG above the default --max-nodes",
         {"--svg", Scratch("unused.svg"), SamplePath("as1-tu-203.stp")},
         2,
         "--svg: the picture would have 768 regions, more than --max-nodes 200",
         {}},
        {"page folder missing",
         {"--html", Scratch("no-folder/page.html"), unread},
         1,
         "cannot write " + Scratch("no-folder/page.html") + ": " + Scratch("no-folder") + ": No such file or directory",
         {}},
    };
    for (const ErrorCase& error : cases) {
        SCOPED_TRACE(error.what);
        ProgramRun run = RunRegioncat(error.arguments, error.environment);
        EXPECT_EQ(run.exitCode, error.exitCode);
        EXPECT_EQ(run.out, "") << "nothing on stdout, not even the kernel's own messages";
        // rfind from position 0 can match at the start alone, so this is a test of the prefix: 0
        // when it is there, npos otherwise.
        EXPECT_EQ(run.err.rfind("regioncat: ", 0), 0u) << run.err;
        EXPECT_NE(run.err.find(error.message), std::string::npos) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }
}

// A dot that records its arguments and fails, as a layout that runs out of memory would.
std::string FailingDotFolder() {
    const std::string folder = Scratch("failing-dot");
    mkdir(folder.c_str(), 0755);
    // $0 is the script's path, so its arguments go, one per line, into dot.arguments next to it.
    // The stderr text and the status 3 are what regioncat's message has to pass on.
    WriteFile(folder + "/dot",
              "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.arguments\"\necho 'Error: cannot lay out' >&2\nexit 3\n");
    // WriteFile gives no execute permission, without which the script could not be started as dot.
    chmod((folder + "/dot").c_str(), 0755);
    return folder;
}

TEST(RegioncatErrors, AFailedPictureLeavesItsFileAndStdoutAsTheyWere) {
    mkdir(kScratch.c_str(), 0755);
    const std::string folder = FailingDotFolder();
    const std::string kept = folder + "/kept.svg";
    // Known content, so that a picture half written, emptied or removed shows as a difference
    // afterwards.
    WriteFile(kept, "the previous picture\n");
    ProgramRun run = RunRegioncat({"--json", "--svg", kept, kModels + "/two-boxes.geo"}, {"PATH=" + folder});
    EXPECT_EQ(run.exitCode, 1);
    // --json was asked for and the model can be read, yet nothing is printed: a picture that fails
    // holds back the document too.
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err,
              "regioncat: cannot draw " + kept + ": Graphviz's dot failed with exit status 3: Error: cannot lay out\n");
    EXPECT_EQ(ReadFile(kept), "the previous picture\n");
    EXPECT_EQ(ReadFile(folder + "/dot.arguments"), "-Tsvg\n") << "the output path reaches no program";
    std::vector<std::string> files;
    if (DIR* listing = opendir(folder.c_str())) {
        while (dirent* entry = readdir(listing)) files.push_back(entry->d_name);
        closedir(listing);
    }
    // readdir gives the entries in no fixed order and includes "." and "..", so the list is sorted
    // and both are expected. Comparing the whole list finds a leftover file of whatever name.
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{".", "..", "dot", "dot.arguments", "kept.svg"}))
        << "no temporary file left";
}

// A dot that never finishes: it records its process id, then sleeps in that same process.
std::string SleepingDotFolder() {
    const std::string folder = Scratch("sleeping-dot");
    mkdir(folder.c_str(), 0755);
    // exec puts sleep in the shell's place under the same process id, so the id in dot.pid is that
    // of the process that has to be stopped. Its 60 seconds are far beyond the limit of 0.5 that
    // the test sets.
    WriteFile(folder + "/dot", "#!/bin/sh\necho $$ > \"$0.pid\"\nexec sleep 60\n");
    chmod((folder + "/dot").c_str(), 0755);
    return folder;
}

TEST(RegioncatErrors, ALayoutPastItsTimeLimitIsStoppedAndLeavesItsFile) {
    mkdir(kScratch.c_str(), 0755);
    const std::string folder = SleepingDotFolder();
    const std::string kept = folder + "/kept.svg";
    WriteFile(kept, "the previous picture\n");
    ProgramRun run =
        RunRegioncat({"--svg", kept, "--layout-timeout", "0.5", kModels + "/two-boxes.geo"}, {"PATH=" + folder});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err,
              "regioncat: cannot draw " + kept +
                  ": Graphviz's dot did not finish within the layout time limit of 0.5 s (--layout-timeout); "
                  "draw less with --region ID [--depth K] or --dimension D[,D...], or raise --layout-timeout\n");
    EXPECT_EQ(ReadFile(kept), "the previous picture\n");
    const pid_t dot = static_cast<pid_t>(std::stol(ReadFile(folder + "/dot.pid")));
    // Signal 0 sends nothing and asks whether the process exists. One that was killed but not yet
    // waited for still exists, so the stopped dot must have been collected too.
    EXPECT_NE(kill(dot, 0), 0) << "dot still runs";
    std::vector<std::string> files;
    if (DIR* listing = opendir(folder.c_str())) {
        while (dirent* entry = readdir(listing)) files.push_back(entry->d_name);
        closedir(listing);
    }
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{".", "..", "dot", "dot.pid", "kept.svg"})) << "no temporary file left";
}

TEST(RegioncatIds, TheLargestTagThatFitsGivesTheLargestId) {
    mkdir(kScratch.c_str(), 0755);
    const std::string path = Scratch("largest-tag.geo");
    // In dimension 3 this tag would give 4 × 536870911 + 3 = 2147483647, the largest 32-bit
    // number, so the tag fits in each of the four dimensions.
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
    // Mode 0 takes the read permission from the owner too, while the file can still be found by
    // name.
    chmod(path.c_str(), 0);
    ProgramRun run = RunRegioncat({path});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "regioncat: " + path + ": Permission denied\n");
}

TEST(RegioncatCommandLine, HelpAndVersionSucceedOnStdout) {
    ProgramRun help = RunRegioncat({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    for (const char* promised :
         {"--region", "--depth", "--dimension", "--max-nodes", "--width", "--layout-timeout", "bounded regions",
          "regioncat.schema.json", "catalog.schema.json", "A file of 0 bytes is refused, whatever its format"}) {
        EXPECT_NE(help.out.find(promised), std::string::npos) << promised;
    }
    // The blanks belong to the text looked for: the padding before the description must follow the
    // option's form at once.
    EXPECT_NE(help.out.find("  --dimension D[,D...]   "), std::string::npos) << "no \"...\" after the list's form";
    ProgramRun version = RunRegioncat({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, "regioncat " REGIONCAT_VERSION "\n");
}

// `text` with its first "file" member's value replaced, so that two documents compare but for it.
std::string WithFile(std::string text, const std::string& file, const std::string& replacement) {
    // Built with dump, so quotes and backslashes in a path are escaped as in the document. The
    // text is edited and not parsed, which keeps the comparison byte for byte.
    const std::string member = "\"file\": " + nlohmann::json(file).dump();
    std::size_t at = text.find(member);
    EXPECT_NE(at, std::string::npos) << member;
    // Guarded because replace throws at npos. The failure is recorded by then, and the text goes
    // back unchanged.
    if (at != std::string::npos) text.replace(at, member.size(), "\"file\": " + nlohmann::json(replacement).dump());
    return text;
}

// ---- The shipped model ----------------------------------------------------------------------

ProgramRun RunOnTwoBoxes(std::vector<std::string> arguments) {
    // The argument list is a copy, so the caller's stays as it was; the model goes after the
    // options.
    arguments.push_back(kModels + "/two-boxes.geo");
    return RunRegioncat(arguments);
}

TEST(RegioncatTwoBoxes, TableIsTheCommittedOne) {
    ProgramRun run = RunOnTwoBoxes({});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // Compared to the byte, blanks included, so a change of the table's layout needs the expected
    // file changed with it.
    EXPECT_EQ(run.out, ReadFile(kExpected + "/two-boxes.txt"));
}

// The Windows suite reads this document (two-boxes.json) and expects two-boxes.txt of it.
TEST(RegioncatTwoBoxes, JsonIsTheCommittedDocument) {
    ProgramRun run = RunOnTwoBoxes({"--json"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The parsed value is not used; the call keeps the document for the schema check.
    KeptJson(run);
    // The committed document names the model "two-boxes.geo", while a run prints the path it was
    // given, so that one value is exchanged first.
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
    // 21 to 33 are curves 5 to 8 (4 × 5 + 1 = 21, 4 × 8 + 1 = 33); 7 and 11 are volumes 1 and 2 (4
    // × 1 + 3 and 4 × 2 + 3).
    EXPECT_EQ(document["region"]["boundingRegions"], nlohmann::json({21, 25, 29, 33}));
    EXPECT_EQ(document["region"]["boundedRegions"], nlohmann::json({7, 11}));
    // Besides the id lists inside "region", the document holds the neighbours as whole objects at
    // its top level; both must have the same ids in the same order.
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

// The expat callbacks share one SvgNodes through the user data pointer: the start handler notes a
// node group and its title, the text handler collects the title, the end handler stores it. Titles
// of the graph and of edges are passed over, as no node group is open there.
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
                // Attributes come as name, value, name, value, ended by a null; class need not be
                // the first.
                for (const XML_Char** attribute = attributes; *attribute != nullptr; attribute += 2) {
                    if (std::strcmp(attribute[0], "class") == 0 && std::strcmp(attribute[1], "node") == 0) {
                        nodes.nodeDepth = nodes.depth;
                    }
                }
            } else if (std::strcmp(name, "title") == 0 && nodes.nodeDepth == nodes.depth - 1) {
                // The title must lie directly in the node group, one level down. Outside such a
                // group nodeDepth is -1, which depth - 1 cannot equal, since depth is at least 1
                // inside an element.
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
            // Compared while depth still counts the closing element; after the decrement the end
            // of a direct child, such as the title, would match instead.
            if (nodes.depth == nodes.nodeDepth) nodes.nodeDepth = -1;
            --nodes.depth;
        });
    XML_SetCharacterDataHandler(parser, [](void* data, const XML_Char* text, int length) {
        auto& nodes = *static_cast<SvgNodes*>(data);
        if (nodes.inTitle) nodes.title.append(text, static_cast<std::size_t>(length));
    });
    bool wellFormed = XML_Parse(parser, svg.data(), static_cast<int>(svg.size()), 1) == XML_STATUS_OK;
    // The error code is asked of the parser, so this comes before the parser is freed.
    std::string error = wellFormed ? "" : XML_ErrorString(XML_GetErrorCode(parser));
    XML_ParserFree(parser);
    EXPECT_TRUE(wellFormed) << error;
    return nodes.titles;
}

TEST(RegioncatTwoBoxes, SvgIsWellFormedAndNamesEveryRegion) {
    mkdir(kScratch.c_str(), 0755);
    const std::string svgPath = Scratch("two-boxes.svg");
    // Removes a picture from an earlier run, which could otherwise be read in place of one that
    // this run failed to write.
    std::remove(svgPath.c_str());
    ProgramRun run = RunOnTwoBoxes({"--json", "--svg", svgPath});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    nlohmann::json document = KeptJson(run);
    std::set<std::string> names;
    for (const nlohmann::json& region : document["regions"]) names.insert(region["name"]);
    // Two boxes that share a face have 12 points, 20 curves, 11 faces and 2 volumes. In a set, two
    // regions of one name would bring the count below 45.
    EXPECT_EQ(names.size(), 45u);
    EXPECT_EQ(ParseSvgNodeTitles(ReadFile(svgPath)), names);
}

// The edges between regions, each as written; the invisible chain that holds the rows is no link.
std::vector<std::string> DotEdges(const std::string& dot) {
    std::vector<std::string> edges;
    std::istringstream lines(dot);
    for (std::string line; std::getline(lines, line);) {
        // A blank line gives npos, for which min puts the line's length; substr then returns an
        // empty string, where npos would make it throw.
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
    // A region points to what bounds it, so region 10 has one arrow in from each volume and one
    // out to each of its four curves. Without --depth the picture goes one step each way. The
    // vectors compare the order of the statements as well.
    EXPECT_EQ(DotEdges(shared.out),
              (std::vector<std::string>{"\"7\" -> \"10\";", "\"10\" -> \"21\";", "\"10\" -> \"25\";",
                                        "\"10\" -> \"29\";", "\"10\" -> \"33\";", "\"11\" -> \"10\";"}));
}

// ---- Fitting a width; pictures that stay readable -------------------------------------------

std::vector<std::string> Lines(const std::string& text) {
    // std::getline leaves out the newline and gives no empty line after a final one, so back() on
    // the result is the last line printed.
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
}

// Terminal columns: UTF-8 continuation bytes take none.
std::size_t Columns(const std::string& line) {
    // The × in the legend is two bytes, C3 97. C3 has the top bits 11 and counts; 97 has 10 and
    // does not.
    return static_cast<std::size_t>(
        std::count_if(line.begin(), line.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// Leaves one blank between words and none around them: "  21   25 " becomes "21 25". A cell of
// blanks becomes empty, which is how the table tests below recognise a continuation line.
std::string Words(const std::string& text) {
    std::istringstream stream(text);
    std::string joined;
    for (std::string word; stream >> word;) joined += (joined.empty() ? "" : " ") + word;
    return joined;
}

// Writes ids in the form that Words gives a table cell, so the two can be compared as text: [21,
// 25] becomes "21 25".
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
        const std::size_t dimAt = heading.find("dim");
        const std::size_t boundingAt = heading.find("bounding");
        const std::size_t boundedAt = heading.find("bounded");
        // Not asserted below: without this heading it is npos, which the cell lambda takes as the
        // end of the line.
        const std::size_t groupsAt = heading.find("physical");
        ASSERT_TRUE(dimAt != std::string::npos && boundingAt != std::string::npos && boundedAt != std::string::npos)
            << heading;
        // The headings end at this line, and the rows follow it up to the first empty line.
        auto legend = std::find(lines.begin(), lines.end(), "id = 4 × tag + dim");
        ASSERT_NE(legend, lines.end());

        std::map<int64_t, std::pair<std::string, std::string>> lists;  // by id: the bounding and bounded ids
        // Kept from line to line: a continuation line has no id of its own and belongs to the last
        // one seen.
        int64_t id = 0;
        auto cell = [](const std::string& line, std::size_t from, std::size_t to) {
            // substr throws for a start beyond the end, and a line may stop before a column, so
            // its length is tested first. Columns 20 to 40 ask for 20 characters; npos is passed
            // on as it is.
            return from < line.size() ? Words(line.substr(from, to == std::string::npos ? to : to - from)) : "";
        };
        for (auto line = legend + 1; line != lines.end() && !line->empty(); ++line) {
            std::string idText = Words(line->substr(0, dimAt));
            if (!idText.empty()) id = std::stoll(idText);
            // The lookup makes an entry even when both lists are empty, so lists.size() counts the
            // regions in the table.
            auto& [bounding, bounded] = lists[id];
            for (auto [list, from, to] :
                 {std::make_tuple(&bounding, boundingAt, boundedAt), std::make_tuple(&bounded, boundedAt, groupsAt)}) {
                std::string piece = cell(*line, from, to);
                // A list is cut between ids, so a blank joins the pieces: "21 25" and "29 33" make
                // "21 25 29 33". An id cut in two would come out as two ids and fail the
                // comparison below.
                if (!piece.empty()) *list += (list->empty() ? "" : " ") + piece;
            }
        }
        EXPECT_GT(lines.size(), regions.size() + 4) << "some lists wrap";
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
    // value gives "" for a region without an entity name, for which the table must then show no
    // fragment.
    for (const nlohmann::json& region : document["regions"]) names[region["id"]] = region.value("entityName", "");
    for (int width : {60, 80}) {
        SCOPED_TRACE("--width " + std::to_string(width));
        ProgramRun run = RunRegioncat({"--width", std::to_string(width), model});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        std::vector<std::string> lines = Lines(run.out);
        auto legend = std::find(lines.begin(), lines.end(), "id = 4 × tag + dim");
        ASSERT_NE(legend, lines.end());
        std::string headings;
        // Joined with blanks and split into words again, a heading that was broken inside a word
        // gives a piece that is not in the list below.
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
        // The name column is taken as the last one, reaching to the full width: at 80 columns with
        // nameAt at 30 it is 50 wide.
        const std::size_t column = static_cast<std::size_t>(width) - nameAt;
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
            // The lookup gives an empty list for a region without a fragment; it joins to "", the
            // name recorded for such a region.
            const std::vector<std::string>& pieces = fragments[regionId];
            for (std::size_t i = 0; i < pieces.size(); ++i) {
                joined += pieces[i];
                const std::string& piece = pieces[i];
                // The size is tested first, since size - 2 would wrap round for a piece of one
                // character. back() has a character to read because empty fragments are not
                // stored.
                bool atBreak =
                    piece.back() == '/' || (piece.size() > 1 && piece.compare(piece.size() - 2, 2, "::") == 0);
                if (i + 1 < pieces.size()) {
                    // A piece with another after it ends at a break or fills the column, which is
                    // the case of a part wider than the column. The last piece may end anywhere.
                    EXPECT_TRUE(atBreak || Columns(piece) == column) << piece;
                }
            }
            // The pieces were joined with nothing between them, so a character lost or added at a
            // break shows here.
            EXPECT_EQ(joined, name);
        }
    }
}

TEST(RegioncatTable, FitsTheTerminalWhenStdoutIsOne) {
    ProgramRun run = RunRegioncat({SamplePath("t5.geo")}, {}, Terminal::kStdout);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::vector<std::string> lines = Lines(run.out);
    EXPECT_GT(lines.size(), 190u);
    // Not const, because the '\r' is taken off before counting: the terminal turns "\n" into
    // "\r\n", and a full line would otherwise measure 51.
    for (std::string& line : lines) {
        if (!line.empty() && line.back() == '\r') line.pop_back();  // the terminal's own line ends
        EXPECT_LE(Columns(line), 50u) << line;
    }
}

TEST(RegioncatTable, CountsReadInTheSingularForOne) {
    mkdir(kScratch.c_str(), 0755);
    const std::string path = Scratch("one-point.geo");
    WriteFile(path, "Point(1) = {0, 0, 0};\n");
    EXPECT_EQ(Lines(RunRegioncat({path}).out).back(),
              "1 region: 1 of dimension 0, 0 of dimension 1, 0 of dimension 2, 0 of dimension 3");
    // The one point has id 4 × 1 + 0 = 4. Its counts of 0 end the sentence without a colon; curve
    // 1 (4 × 1 + 1 = 5) below has 2 points, and the colon leads to their list.
    std::vector<std::string> region = Lines(RunRegioncat({"--region", "4", path}).out);
    EXPECT_NE(std::find(region.begin(), region.end(), "region 4 is bounded by 0 regions"), region.end());
    EXPECT_NE(std::find(region.begin(), region.end(), "region 4 bounds 0 regions"), region.end());
    std::vector<std::string> curve = Lines(RunOnTwoBoxes({"--region", "5"}).out);
    EXPECT_NE(std::find(curve.begin(), curve.end(), "region 5 is bounded by 2 regions:"), curve.end());
}

// Without a root the two later searches start at npos and find nothing, so one test covers a
// missing root and a missing attribute alike. std::stod leaves off the unit after the number.
std::pair<double, double> SvgSize(const std::string& svg) {
    std::size_t root = svg.find("<svg");
    std::size_t width = svg.find("width=\"", root);
    std::size_t height = svg.find("height=\"", root);
    if (root == std::string::npos || width == std::string::npos || height == std::string::npos) return {0, 0};
    return {std::stod(svg.substr(width + 7)), std::stod(svg.substr(height + 8))};
}

// The result is the expected side of a comparison with ParseSvgNodeTitles. Both are sets, so a
// missing or an extra name shows, while order and repeats do not.
std::set<std::string> NamesOf(const nlohmann::json& regions, const std::set<int>& dimensions = {0, 1, 2, 3}) {
    std::set<std::string> names;
    for (const nlohmann::json& region : regions) {
        if (dimensions.count(region["dimension"].get<int>())) names.insert(region["name"]);
    }
    return names;
}

TEST(RegioncatPictures, AModelOf185EntitiesStaysWithinFourToOne) {
    mkdir(kScratch.c_str(), 0755);
    const std::string svgPath = Scratch("t5.svg");
    ProgramRun run = RunRegioncat({"--json", "--svg", svgPath, SamplePath("t5.geo")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    nlohmann::json document = KeptJson(run);
    const std::string svg = ReadFile(svgPath);
    EXPECT_EQ(ParseSvgNodeTitles(svg), NamesOf(document["regions"]));
    auto [width, height] = SvgSize(svg);
    // A size that could not be read comes back as 0 x 0 and stops the test here, before the
    // divisions.
    ASSERT_GT(width * height, 0);
    EXPECT_LE(std::max(width / height, height / width), 4.0) << width << " x " << height << " pt";

    const std::string surfacesAndVolumes = Scratch("t5-dimension-2-3.svg");
    // The filtered picture is checked against the unfiltered document of the first run, so the
    // expected names do not depend on regioncat's own filter.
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
    // The limit has to be above the model's 768 regions; the default of 200 would refuse the
    // picture.
    ProgramRun run = RunRegioncat({"--json", "--max-nodes", "1000", "--svg", svgPath, model});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    nlohmann::json document = KeptJson(run);
    const std::string svg = ReadFile(svgPath);
    EXPECT_EQ(ParseSvgNodeTitles(svg), NamesOf(document["regions"]));
    auto [width, height] = SvgSize(svg);
    ASSERT_GT(width * height, 0);
    EXPECT_LE(std::max(width / height, height / width), 4.0) << width << " x " << height << " pt";

    // A second run, since --json and --dot exclude each other. The links come from the first run's
    // document, the edges from this DOT text.
    ProgramRun dot = RunRegioncat({"--dot", "--max-nodes", "1000", model});
    ASSERT_EQ(dot.exitCode, 0) << dot.err;
    std::size_t links = 0;
    for (const nlohmann::json& region : document["regions"]) links += region["boundingRegions"].size();
    EXPECT_EQ(DotEdges(dot.out).size(), links);
}

// The regions within `depth` steps of `id` down the bounding links and up the bounded links.
std::set<std::string> Around(const std::map<int64_t, nlohmann::json>& byId, int64_t id, int depth) {
    // The set holds id from the start, so depth 0, for which the loops below do nothing, gives the
    // region alone.
    std::set<std::string> names{std::to_string(id)};
    // The two directions are walked apart, both from id. From a curve this finds its points
    // downwards and its surfaces and volumes upwards, but not the other curves of those surfaces.
    for (const char* links : {"boundingRegions", "boundedRegions"}) {
        std::set<int64_t> frontier{id};
        for (int step = 0; step < depth; ++step) {
            std::set<int64_t> next;
            for (int64_t at : frontier) {
                // at() throws for an id that is not in the map, so a link to an unlisted region
                // does not go unnoticed.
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
    // The map is ordered by id, so the search gave the curve with the lowest id, the same one for
    // each depth below.
    ASSERT_NE(curve, byId.end());
    mkdir(kScratch.c_str(), 0755);
    for (int depth : {0, 1, 2}) {
        SCOPED_TRACE("--depth " + std::to_string(depth));
        const std::string svgPath = Scratch("as1-around-" + std::to_string(depth) + ".svg");
        // Runs without --max-nodes although the model is above the default limit: what counts is
        // the number of regions in the picture.
        ProgramRun run = RunRegioncat(
            {"--region", std::to_string(curve->first), "--depth", std::to_string(depth), "--svg", svgPath, model});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(ParseSvgNodeTitles(ReadFile(svgPath)), Around(byId, curve->first, depth));
    }
}

// ---- Catalog documents ----------------------------------------------------------------------

// The model document that a page holds (regioncat writes '<' inside it as \u003c), parsed.
nlohmann::json PageModel(const std::string& page) {
    // Has to match the page's tag to the letter, with the attributes in this order.
    const std::string opening = "<script id=\"regioncat-model\" type=\"application/json\">";
    std::size_t from = page.find(opening);
    if (from == std::string::npos) {
        // ASSERT and FAIL return without a value and so do not fit a function with a result;
        // ADD_FAILURE records the failure, and a null document goes back.
        ADD_FAILURE() << "the page holds no model";
        return nullptr;
    }
    from += opening.size();
    // The first closing tag after the opening one ends the model, because a '<' within it is
    // escaped; parse turns the escape back into the character.
    return nlohmann::json::parse(page.substr(from, page.find("</script>", from) - from));
}

// --json of the model, then --json of that document: the same text but for "file"; the same table;
// --html of both: the same page model but for "file".
void ExpectTheDocumentShowsAsTheModel(const std::string& model, const std::string& name) {
    mkdir(kScratch.c_str(), 0755);
    ProgramRun direct = RunRegioncat({"--json", model});
    ASSERT_EQ(direct.exitCode, 0) << direct.err;
    KeptJson(direct);
    const std::string document = Scratch(name + ".json");
    // The output of the first run becomes the input of the second, byte for byte.
    WriteFile(document, direct.out);
    ProgramRun again = RunRegioncat({"--json", document});
    ASSERT_EQ(again.exitCode, 0) << again.err;
    KeptJson(again);
    // The second document names its own path; with the model's path put back, the texts must be
    // equal down to blanks and order.
    EXPECT_EQ(WithFile(again.out, document, model), direct.out);
    // The table does not show the file's path, so no replacement is needed.
    EXPECT_EQ(RunRegioncat({document}).out, RunRegioncat({model}).out);

    const std::string modelPage = Scratch(name + ".model.html");
    const std::string documentPage = Scratch(name + ".document.html");
    ASSERT_EQ(RunRegioncat({"--html", modelPage, model}).exitCode, 0);
    ASSERT_EQ(RunRegioncat({"--html", documentPage, document}).exitCode, 0);
    nlohmann::json fromModel = PageModel(ReadFile(modelPage));
    nlohmann::json fromDocument = PageModel(ReadFile(documentPage));
    EXPECT_EQ(fromDocument["file"], document);
    // Checked on the line above and then set equal, so that the last comparison covers the rest of
    // the page's model. It compares parsed values, not text.
    fromDocument["file"] = model;
    EXPECT_EQ(fromDocument, fromModel);
}

TEST_P(GmshSampleTest, ItsCatalogDocumentShowsAsTheModel) {
    // The name goes into three scratch files, so it has to differ between samples: "t1.geo" gives
    // "document-of-t1_geo".
    std::string name = std::string("document-of-") + GetParam();
    std::replace(name.begin(), name.end(), '.', '_');
    ExpectTheDocumentShowsAsTheModel(SamplePath(GetParam()), name);
}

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
    // The region expected for an entry with nothing but its required members: the name is the id
    // as text, the groups are an empty array, and there is no tag or entityName member.
    auto region = [](int id, int dimension, std::vector<int> bounding, std::vector<int> bounded) {
        return nlohmann::json{{"id", id},
                              {"dimension", dimension},
                              {"name", std::to_string(id)},
                              {"boundingRegions", bounding},
                              {"boundedRegions", bounded},
                              {"physicalGroups", nlohmann::json::array()}};
    };
    // Region 7 bounds 0 and -1, and -1 appears once although it lists 7 twice. The list is in
    // catalog order, so -1 comes after 0.
    nlohmann::json tip = region(7, 0, {}, {0, -1});
    tip["tag"] = 3;
    tip["entityName"] = "tip";
    // The document gives no dimension for this group; it takes that of its region, 0.
    tip["physicalGroups"] = {{{"dimension", 0}, {"tag", 5}, {"name", "ends"}}};
    // Regions 8 and 9 bound each other, so each has the other in both lists. The three regions of
    // dimension 1 are 0, 8 and 9. Region 7's "data" is not in the output.
    const nlohmann::json expected{
        {"file", path},
        {"regions",
         {region(0, 1, {7}, {-1}), tip, region(8, 1, {9}, {9}), region(9, 1, {8}, {8}), region(-1, 2, {0, 7}, {})}},
        {"counts", {{"0", 1}, {"1", 3}, {"2", 1}, {"3", 0}}}};
    EXPECT_EQ(KeptJson(run), expected);

    ProgramRun table = RunRegioncat({path});
    ASSERT_EQ(table.exitCode, 0) << table.err;
    EXPECT_EQ(table.out.find("id = 4 × tag + dim"), std::string::npos) << "these ids are not made so";
    // The wide gap after the 2 holds the tag column, empty because region -1 has no tag; the
    // repeated 7 is shown once.
    EXPECT_NE(table.out.find("-1    2       0 7"), std::string::npos) << table.out;

    // The -1 is an argument of its own and must be taken as the option's value, not as another
    // option.
    ProgramRun negative = RunRegioncat({"--json", "--region", "-1", path});
    ASSERT_EQ(negative.exitCode, 0) << negative.err;
    EXPECT_EQ(KeptJson(negative)["boundingRegions"].size(), 2u);
    // --dimension keeps the region asked for, id 0 too, and no other region of id 0 by accident.
    ProgramRun zero = RunRegioncat({"--dot", "--region", "0", "--dimension", "2", path});
    ASSERT_EQ(zero.exitCode, 0) << zero.err;
    // Region 0 has the neighbours 7 and -1. Dimension 2 keeps -1 and drops 7, which has dimension
    // 0; region 0 has dimension 1 and stays because it was asked for.
    EXPECT_EQ(DotEdges(zero.out), (std::vector<std::string>{"\"-1\" -> \"0\";"}));
    // One below the smallest 32-bit number. For a document the range begins at -2147483648, where
    // for a model it begins at 1.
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
    // Puts the members under test into a second region after a valid region 4, so the pointers
    // begin with /regions/1 and a case can repeat id 4 or refer to it.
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
         "at \"/regions/1/id\": not JSON: number overflow parsing '1e400'"},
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
        // Both files are written anew for each case, so a case that damaged them does not make the
        // next one fail.
        WriteFile(svg, "the previous picture\n");
        WriteFile(page, "the previous page\n");
        // Asks for all three outputs at once: a bad document must leave stdout empty and both
        // files as they were.
        ProgramRun run = RunRegioncat({"--json", "--svg", svg, "--html", page, path});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.out, "");
        // Tests the beginning of the line, so a case may give its message in part, such as one
        // that stops after "not JSON: ".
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
        // The comma goes before each region but the first. The last id, 1000000, is given 1 as its
        // bounding region, which closes the cycle.
        text += (id == 1 ? "" : ",") + std::string("{\"id\":") + std::to_string(id) +
                ",\"dimension\":0,\"boundingRegions\":[" + std::to_string(id == kCount ? 1 : id + 1) + "]}";
    }
    const std::string path = Scratch("million-cycle.json");
    WriteFile(path, text + "]}");
    // --region 1 keeps the output to one region and its neighbours, although the whole document
    // has to be read to find what region 1 bounds.
    ProgramRun run = RunRegioncat({"--json", "--region", "1", path});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    nlohmann::json document = KeptJson(run);
    // Region 1 is bounded by the next one, 2, and bounds the last one, 1000000: the link that
    // closes the cycle came through.
    EXPECT_EQ(document["region"]["boundingRegions"], nlohmann::json({2}));
    EXPECT_EQ(document["region"]["boundedRegions"], nlohmann::json({kCount}));
}

}  // namespace
