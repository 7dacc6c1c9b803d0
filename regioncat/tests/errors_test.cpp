// regioncat's refusals: each with its exit status and one line on stderr naming the cause, leaving
// the files it was to write as they were; --help and --version.
#include <algorithm>
#include <csignal>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "RegioncatRuns.h"

// Runs regioncat on inputs, options and surroundings that must make it fail, and checks the exit
// status, the message and that no file was touched. Most cases sit in tables that a loop runs
// through. Failures of Graphviz are produced by shell scripts named dot in a folder that takes the
// place of PATH. The tests on interrupted reads use a script with a very long loop, and the one
// for Ctrl-C starts regioncat itself, because it has to act while the program is still running.
// Scratch files are written before the runs that use them, and the scratch folder before those.
extern char** environ;

namespace {

// One row of a table of refusals, used by the general test and by the one on outputs that would
// replace a file. `exitCode` is 2 where the command line asks for something that cannot be done,
// and 1 where a file or another program fails. `environment` holds "NAME=value" entries and is
// empty in most rows.
struct ErrorCase {
    const char* what;
    std::vector<std::string> arguments;
    int exitCode;
    std::string message;  // a part of the one line on stderr
    std::vector<std::string> environment;
};

TEST(RegioncatErrors, EachGivesItsExitCodeAndOneLineNamingTheCause) {
    mkdir(kScratch.c_str(), 0755);
    // The closing brace is missing, so Gmsh's own parser is what fails.
    WriteFile(Scratch("syntax-error.geo"), "Point(1) = {0, 0, 0\n");
    WriteFile(Scratch("not-step.step"), "this is not ISO 10303-21\n");
    WriteFile(Scratch("not-brep.brep"), "junk\n");
    WriteFile(Scratch("not-mesh.msh"), "$MeshFormat\n2.2 0 8\n$EndMeshFormat\n$Nodes\nmany\n");
    WriteFile(Scratch("notes.txt"), "Point(1) = {0, 0, 0};\n");
    // The tag is 2^29. Its region id would be 4 × 536870912 + 0 = 2147483648, one more than the
    // largest 32-bit id, 2147483647.
    WriteFile(Scratch("huge-tag.geo"), "Point(536870912) = {0, 0, 0};\n");
    // Exit ends the program that runs the script, here Gmsh in the middle of reading, so the
    // refusal must come from a process that outlives it.
    WriteFile(Scratch("exits.geo"), "Point(1) = {0, 0, 0};\nExit;\n");
    WriteFile(Scratch("empty.msh"), "");
    WriteFile(Scratch("empty.step"), "");
    // The name ends in .geo, so the format is accepted and the refusal is about the folder. It
    // serves again below as an --svg path that cannot be written.
    mkdir(Scratch("folder.geo").c_str(), 0755);
    const std::string boxes = kModels + "/two-boxes.geo";
    // Checked before Gmsh runs: given this model, Gmsh would fail with another message.
    const std::string unread = Scratch("syntax-error.geo");

    // Several rows sit right beside a limit: a width of 39 where 40 is the least, region
    // 2147483648 where 2147483647 is the most, and --max-nodes 44 for a model of 45 regions. Rows
    // that use `unread` also show the order of the checks: the options are refused before the
    // broken model is, since the message is about the option.
    const ErrorCase cases[] = {
        {"missing file", {Scratch("missing.geo")}, 1, Scratch("missing.geo") + ": No such file or directory", {}},
        {"a folder", {Scratch("folder.geo")}, 1, Scratch("folder.geo") + ": not a regular file", {}},
        {"unknown format", {Scratch("notes.txt")}, 1, Scratch("notes.txt") + ": unknown format", {}},
        {"geo Gmsh refuses", {Scratch("syntax-error.geo")}, 1, "syntax-error.geo: Gmsh cannot read it: ", {}},
        {"STEP Gmsh refuses", {Scratch("not-step.step")}, 1, "not-step.step: Gmsh cannot read it: ", {}},
        {"mesh file Gmsh refuses", {Scratch("not-mesh.msh")}, 1, "not-mesh.msh: Gmsh cannot read it: ", {}},
        {"BREP with no shape", {Scratch("not-brep.brep")}, 1, "not-brep.brep: Gmsh finds no shape in it", {}},
        {"script that ends Gmsh", {Scratch("exits.geo")}, 1, "exits.geo: Gmsh ended the program while reading it", {}},
        {"tag beyond a 32-bit id",
         {Scratch("huge-tag.geo")},
         1,
         Scratch("huge-tag.geo") + ": entity (0, 536870912) has no region id",
         {}},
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
        {"no file", {}, 2, "no file given: name a model file or a catalog document", {}},
        {"two files", {boxes, "t2.geo"}, 2, "one file at a time: given " + boxes + " and t2.geo", {}},
        {"a value after a flag", {"--json=1", boxes}, 2, "--json takes no value: given --json=1", {}},
        {"no value at the end", {boxes, "--width"}, 2, "--width needs a value after it", {}},
        {"an empty --svg", {"--svg=", boxes}, 2, "--svg needs a file name", {}},
        {"--svg twice",
         {"--svg", "a.svg", "--svg", "b.svg", boxes},
         2,
         "--svg given 2 times (a.svg, b.svg): give it once",
         {}},
        {"unknown option", {"--frobnicate", boxes}, 2, "unknown option --frobnicate", {}},
        {"unknown option with a value", {"--frobnicate=3", boxes}, 2, "unknown option --frobnicate=3", {}},
        {"--json with --dot",
         {"--json", "--dot", boxes},
         2,
         "--json and --dot each replace the table: give one of them",
         {}},
        {"--width too narrow",
         {"--width", "39", unread},
         2,
         "--width 39: not allowed (a whole number from 40 to 100000)",
         {}},
        {"--width 0", {"--width", "0", unread}, 2, "--width 0: not allowed", {}},
        {"--layout-timeout without --svg",
         {"--dot", "--layout-timeout", "5", unread},
         2,
         "--layout-timeout limits how long dot may draw --svg: give --svg FILE",
         {}},
        {"--layout-timeout 0",
         {"--svg", Scratch("unused.svg"), "--layout-timeout", "0", unread},
         2,
         "--layout-timeout 0: not allowed (seconds above 0, at most 86400, such as 30 or 0.5)",
         {}},
        {"--layout-timeout not a number",
         {"--svg", Scratch("unused.svg"), "--layout-timeout", "soon", unread},
         2,
         "--layout-timeout soon: not allowed",
         {}},
        {"--timeout with a catalog document",
         {"--timeout", "5", kExpected + "/two-boxes.json"},
         2,
         "--timeout limits how long Gmsh may read a model: a catalog document is read without it",
         {}},
        {"--width with --json", {"--width", "80", "--json", unread}, 2, "--width sets the table's width", {}},
        {"--depth without --region", {"--dot", "--depth", "2", unread}, 2, "--depth counts steps from a region", {}},
        {"--dimension without a picture",
         {"--dimension", "1", unread},
         2,
         "shape a picture or the page: give --dot, --svg FILE or --html FILE",
         {}},
        {"--dimension beyond 3",
         {"--dot", "--dimension", "1,4", unread},
         2,
         "--dimension 1,4: not allowed (dimensions 0 to 3, several as 1,2)",
         {}},
        {"--max-nodes 0", {"--dot", "--max-nodes", "0", unread}, 2, "--max-nodes 0: not allowed", {}},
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
        // Three checks make up "one line": the prefix stands at the very start, the cause appears
        // somewhere after it, and there is exactly one newline. Output from Gmsh or its kernel
        // that slipped through would break the first or the last.
        EXPECT_EQ(run.err.rfind("regioncat: ", 0), 0u) << run.err;
        EXPECT_NE(run.err.find(error.message), std::string::npos) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }
}

// Each number an option takes, refused in our words when it is empty, negative, a fraction, too
// large for any integer type, not a number, or given twice; --dimension's list alike.
TEST(RegioncatErrors, EveryOptionValueIsCheckedInOurWords) {
    // One option with what is needed to test its value. `context` holds the options it depends on:
    // --depth without --region would be refused for that reason, and the value would not be looked
    // at. `allowed` is the range as the message words it, and `valid` is a value that is accepted,
    // for the test of giving the option twice.
    struct NumberOption {
        std::string name;
        std::vector<std::string> context;  // what the option needs beside it
        std::string allowed;
        std::string valid;
    };
    // The exact messages below name the option and not this file, so the values must be checked
    // before the model is opened.
    const std::string unread = kModels + "/never-read.geo";
    const NumberOption options[] = {
        {"--depth", {"--dot", "--region", "1"}, "a whole number from 0 to 2147483647", "1"},
        {"--max-nodes", {"--dot"}, "a whole number from 1 to 2147483647", "10"},
        {"--width", {}, "a whole number from 40 to 100000", "80"},
        {"--layout-timeout",
         {"--svg", Scratch("unused.svg")},
         "seconds above 0, at most 86400, such as 30 or 0.5",
         "5"},
        {"--dimension", {"--dot"}, "dimensions 0 to 3, several as 1,2", "1"},
        {"--timeout", {}, "seconds above 0, at most 86400, such as 30 or 0.5", "5"},
    };
    // One more than the largest unsigned 64-bit integer, 18446744073709551615, so that a parser
    // which wraps round would read it as 0.
    const std::string huge = "18446744073709551616";  // 2^64
    for (const NumberOption& option : options) {
        // The last two are forms that C's number functions can accept, a hexadecimal number and a
        // leading plus sign. They have to be refused like the rest.
        for (const std::string& value : {std::string(""), std::string("-1"), std::string("1.5"), huge,
                                         std::string("ten"), std::string("0x10"), std::string("+5")}) {
            const bool seconds = option.name == "--layout-timeout" || option.name == "--timeout";
            if (seconds && value == "1.5") continue;  // seconds may be a fraction
            SCOPED_TRACE(option.name + " " + value);
            std::vector<std::string> arguments = option.context;
            // The value is a word of its own after the option, so "-1" must be taken as the value
            // and not as another option.
            arguments.insert(arguments.end(), {option.name, value, unread});
            ProgramRun run = RunRegioncat(arguments);
            EXPECT_EQ(run.exitCode, 2);
            // For an empty value and --width this gives "regioncat: --width : no value given (a
            // whole number from 40 to 100000) (see regioncat --help)". The text is compared whole,
            // so a library's own wording cannot slip in.
            EXPECT_EQ(run.err, "regioncat: " + option.name + " " + value + ": " +
                                   (value.empty() ? "no value given" : "not allowed") + " (" + option.allowed +
                                   ") (see regioncat --help)\n");
        }
        if (option.name == "--dimension") continue;  // a list: each use adds to it
        SCOPED_TRACE(option.name + " twice");
        std::vector<std::string> arguments = option.context;
        // One use has the value as the next word and the other has it after "=", so both spellings
        // must count as the same option.
        arguments.insert(arguments.end(), {option.name, option.valid, option.name + "=" + option.valid, unread});
        ProgramRun run = RunRegioncat(arguments);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.err, "regioncat: " + option.name + " given 2 times (" + option.valid + ", " + option.valid +
                               "): give it once (see regioncat --help)\n");
    }
    // --region is tested apart because its message has a wording of its own, without the range.
    for (const std::string& value : {std::string("1.5"), std::string("+1")}) {
        ProgramRun run = RunRegioncat({"--region", value, unread});
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.err.rfind("regioncat: --region " + value + ": not a region id", 0), 0u) << run.err;
    }
}

// Each use of --dimension takes one list: the model file after it stays the file.
TEST(RegioncatCommandLine, ADimensionListEndsAtItsWord) {
    ProgramRun one = RunOnTwoBoxes({"--dot", "--dimension", "2"});
    ASSERT_EQ(one.exitCode, 0) << one.err;
    // Both spellings of the option in one run, with the dimensions in the opposite order to the
    // list below. The uses add up, and their order makes no difference to the picture.
    ProgramRun both = RunOnTwoBoxes({"--dot", "--dimension", "3", "--dimension=2"});
    ASSERT_EQ(both.exitCode, 0) << both.err;
    EXPECT_EQ(both.out, RunOnTwoBoxes({"--dot", "--dimension", "2,3"}).out);
    // Shows that the first use was not simply replaced by the second, which would have drawn
    // dimension 2 alone.
    EXPECT_NE(both.out, one.out);
}

// An output is refused, and nothing written, when it is an input or another output of the run, by
// name, through a link or as a hard link of it.
TEST(RegioncatErrors, AnOutputNeverReplacesAnInputOrAnotherOutput) {
    const std::string folder = Scratch("outputs-apart");
    mkdir(kScratch.c_str(), 0755);
    mkdir(folder.c_str(), 0755);
    const std::string model = folder + "/same.geo";
    const std::string modelText = ReadFile(kModels + "/two-boxes.geo");
    // The runs name copies as both input and output, so a run that did replace its input would hit
    // the copy and not the shipped model.
    WriteFile(model, modelText);
    const std::string document = folder + "/m.json";
    const std::string documentText = ReadFile(kExpected + "/two-boxes.json");
    WriteFile(document, documentText);
    // symlink and link fail when the name exists, so the links of an earlier run have to go first.
    unlink((folder + "/link.svg").c_str());
    unlink((folder + "/hard.html").c_str());
    // The target is relative, and a relative target is looked up from the folder that holds the
    // link, not from the working folder.
    symlink("same.geo", (folder + "/link.svg").c_str());
    // A hard link is a second name for the same file, with no path that leads from one to the
    // other. Comparing resolved paths would miss it; the device and inode numbers are what the two
    // names share.
    link(model.c_str(), (folder + "/hard.html").c_str());
    const std::string fresh = folder + "/fresh.svg";
    // Neither output of the last case exists yet, so there is no inode to compare. The two paths
    // differ as text, one going through "..", and are equal once resolved.
    unlink(fresh.c_str());
    const ErrorCase cases[] = {
        {"--svg onto the model",
         {"--svg", model, model},
         2,
         "--svg " + model + " would replace the model file " + model,
         {}},
        {"--html onto the document",
         {"--html", document, document},
         2,
         "--html " + document + " would replace the catalog document " + document,
         {}},
        {"--svg through a link to the model",
         {"--svg", folder + "/link.svg", model},
         2,
         "--svg " + folder + "/link.svg would replace the model file " + model,
         {}},
        {"--html a hard link of the model",
         {"--html", folder + "/hard.html", model},
         2,
         "--html " + folder + "/hard.html would replace the model file " + model,
         {}},
        {"two outputs, one new file",
         {"--svg", fresh, "--html", folder + "/../outputs-apart/fresh.svg", model},
         2,
         "--html " + folder + "/../outputs-apart/fresh.svg would replace --svg " + fresh,
         {}},
    };
    for (const ErrorCase& error : cases) {
        SCOPED_TRACE(error.what);
        ProgramRun run = RunRegioncat(error.arguments);
        EXPECT_EQ(run.exitCode, error.exitCode);
        EXPECT_EQ(run.err, "regioncat: " + error.message +
                               ": they are the same file; write the output elsewhere (see regioncat --help)\n");
    }
    // The refusal has to come before an output is opened, as opening a file for writing would
    // already have emptied it.
    EXPECT_EQ(ReadFile(model), modelText);
    EXPECT_EQ(ReadFile(document), documentText);
    struct stat status;
    EXPECT_NE(stat(fresh.c_str(), &status), 0) << "nothing written";
}

// The names in `folder`, sorted, "." and ".." among them.
std::vector<std::string> FilesIn(const std::string& folder) {
    // A folder that cannot be opened gives an empty list, without even "." and "..", so the
    // comparisons with an exact list fail in that case.
    std::vector<std::string> files;
    if (DIR* listing = opendir(folder.c_str())) {
        while (dirent* entry = readdir(listing)) files.push_back(entry->d_name);
        closedir(listing);
    }
    // readdir gives names in no fixed order; sorting makes the list comparable.
    std::sort(files.begin(), files.end());
    return files;
}

// A scratch folder `name` holding a dot that is the shell script `script`, for PATH to find.
std::string DotStandInFolder(const std::string& name, const std::string& script) {
    // The scratch folder must exist already, as mkdir makes only the last level; the tests create
    // it before they call this.
    const std::string folder = Scratch(name);
    mkdir(folder.c_str(), 0755);
    WriteFile(folder + "/dot", script);
    // Without the execute permission the search through PATH would not start the script.
    chmod((folder + "/dot").c_str(), 0755);
    return folder;
}

// A dot that records its arguments and fails, as a layout that runs out of memory would.
std::string FailingDotFolder() {
    // "$0" is the path of the script, so the record lands beside it as dot.arguments. The line on
    // stderr and the status 3 both have to come back in regioncat's message.
    return DotStandInFolder(
        "failing-dot",
        "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.arguments\"\necho 'Error: cannot lay out' >&2\nexit 3\n");
}

TEST(RegioncatErrors, AFailedPictureLeavesItsFileAndStdoutAsTheyWere) {
    mkdir(kScratch.c_str(), 0755);
    const std::string folder = FailingDotFolder();
    const std::string kept = folder + "/kept.svg";
    WriteFile(kept, "the previous picture\n");
    ProgramRun run = RunRegioncat({"--json", "--svg", kept, kModels + "/two-boxes.geo"}, {"PATH=" + folder});
    EXPECT_EQ(run.exitCode, 1);
    // --json was asked for as well, so an empty stdout means that the document is held back until
    // the picture has succeeded.
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err,
              "regioncat: cannot draw " + kept + ": Graphviz's dot failed with exit status 3: Error: cannot lay out\n");
    EXPECT_EQ(ReadFile(kept), "the previous picture\n");
    // The format is the one argument, so the script is never told where the picture goes, and the
    // old file cannot be harmed by it.
    EXPECT_EQ(ReadFile(folder + "/dot.arguments"), "-Tsvg\n") << "the output path reaches no program";
    // The whole listing is compared, so a temporary file under any name would be noticed. The
    // script's own record, dot.arguments, belongs in it.
    EXPECT_EQ(FilesIn(folder), (std::vector<std::string>{".", "..", "dot", "dot.arguments", "kept.svg"}))
        << "no temporary file left";
}

// A dot that never finishes: it records its process id, then sleeps in that same process.
std::string SleepingDotFolder() {
    // "$$" is the id of the shell, and exec keeps that id for the program that takes the shell's
    // place. The id in dot.pid is therefore that of the very process regioncat started.
    return DotStandInFolder("sleeping-dot", "#!/bin/sh\necho $$ > \"$0.pid\"\nexec sleep 60\n");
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
    // The limit appears in the message as it was given, 0.5 s, with both ways out: a smaller
    // picture or a higher limit.
    EXPECT_EQ(run.err,
              "regioncat: cannot draw " + kept +
                  ": Graphviz's dot did not finish within the layout time limit of 0.5 s (--layout-timeout); "
                  "draw less with --region ID [--depth K] or --dimension D[,D...], or raise --layout-timeout\n");
    EXPECT_EQ(ReadFile(kept), "the previous picture\n");
    const pid_t dot = static_cast<pid_t>(std::stol(ReadFile(folder + "/dot.pid")));
    // Signal 0 is not delivered; kill just reports whether the process exists. A zombie still
    // counts as existing, so this holds once the process has ended and its exit status has been
    // collected.
    EXPECT_NE(kill(dot, 0), 0) << "dot still runs";
    EXPECT_EQ(FilesIn(folder), (std::vector<std::string>{".", "..", "dot", "dot.pid", "kept.svg"}))
        << "no temporary file left";
}

// A dot that crashes, as Graphviz did on a picture of 68,921 regions.
TEST(RegioncatErrors, ACrashOfDotIsACleanError) {
    mkdir(kScratch.c_str(), 0755);
    // The script sends the signal to its own shell, so regioncat sees a death by signal and not an
    // exit status. With the core size at 0 the crash leaves no core file behind.
    const std::string folder = DotStandInFolder("crashing-dot", "#!/bin/sh\nulimit -c 0\nkill -SEGV $$\n");
    const std::string kept = folder + "/kept.svg";
    WriteFile(kept, "the previous picture\n");
    ProgramRun run = RunRegioncat({"--json", "--svg", kept, kModels + "/two-boxes.geo"}, {"PATH=" + folder});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "regioncat: cannot draw " + kept + ": Graphviz's dot failed with signal 11\n");
    EXPECT_EQ(ReadFile(kept), "the previous picture\n");
    EXPECT_EQ(FilesIn(folder), (std::vector<std::string>{".", "..", "dot", "kept.svg"})) << "no temporary file left";
}

// A script that loops for hours.
std::string LoopingModel() {
    mkdir(kScratch.c_str(), 0755);
    const std::string path = Scratch("loops.geo");
    // The two loops make 100000 × 100000 = 10^10 rounds, far more than Gmsh gets through before
    // the limits used in these tests.
    WriteFile(path, "For i In {1:100000}\nFor j In {1:100000}\nx = i;\nEndFor\nEndFor\n");
    return path;
}

TEST(RegioncatErrors, AReadPastItsTimeLimitIsStoppedAndWritesNothing) {
    const std::string model = LoopingModel();
    const std::string kept = Scratch("kept-while-reading.svg");
    WriteFile(kept, "the previous picture\n");
    // The limit covers Gmsh's reading, so the run ends before there is a catalog to print or draw,
    // and the old picture must survive.
    ProgramRun run = RunRegioncat({"--svg", kept, "--timeout", "0.5", model});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "regioncat: " + model +
                           ": Gmsh did not finish reading it within the time limit of 0.5 s (--timeout); raise "
                           "--timeout for a model this large, or look for a loop in the script\n");
    EXPECT_EQ(ReadFile(kept), "the previous picture\n");
}

// The process whose parent is `parent`, or 0 when there is none.
pid_t ChildOf(pid_t parent) {
    // Looks through /proc, so it works on Linux only. When `parent` has several children, the last
    // one listed is returned.
    pid_t found = 0;
    if (DIR* processes = opendir("/proc")) {
        while (dirent* entry = readdir(processes)) {
            std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
            std::string line;
            // Entries that are no process have no stat file that can be read as a line, and a
            // process may end between the listing and the opening. Both are passed over here.
            if (!std::getline(stat, line) || line.rfind(')') == std::string::npos) continue;
            // The line reads "id (name) state parent ...", and the name may itself hold spaces and
            // parentheses. Starting after the last ")" avoids that: from "812 (my (x) job) S 790
            // ..." the rest is "S 790 ...", so the state is S and the parent 790.
            std::istringstream fields(line.substr(line.rfind(')') + 2));
            char state = 0;
            pid_t parentOfEntry = 0;
            fields >> state >> parentOfEntry;
            // The folder's name is the process id. /proc/self has a stat file as well but a name
            // that is no number, so `parent` must not be the parent of this test program itself.
            if (parentOfEntry == parent) found = static_cast<pid_t>(std::stol(entry->d_name));
        }
        closedir(processes);
    }
    return found;
}

// Whether `process` has ended (a zombie has: only its exit status is left to collect).
bool HasEnded(pid_t process) {
    std::ifstream stat("/proc/" + std::to_string(process) + "/stat");
    std::string line;
    // No line to read means that the process is gone altogether. Otherwise the state is the one
    // character two places after the last ")", and Z marks a zombie.
    return !std::getline(stat, line) || line.substr(line.rfind(')') + 2, 1) == "Z";
}

// Ctrl-C sends SIGINT to the terminal's foreground process group: regioncat and its reading child.
TEST(RegioncatErrors, CtrlCEndsAReadAtOnce) {
    const std::string model = LoopingModel();
    // argv takes pointers to characters that may be changed, so the program and the path are held
    // in strings that are not const and that outlive the spawn.
    std::string program = REGIONCAT_PROGRAM;
    std::string path = model;
    char* argv[] = {program.data(), path.data(), nullptr};
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Group 0 asks for a new process group whose id is the child's own. The signal below can then
    // reach regioncat and its reading child without ending this test program too.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t regioncat = 0;
    // Started directly, as RunRegioncat hands back a finished run and this test needs the process
    // while it is reading.
    ASSERT_EQ(posix_spawn(&regioncat, program.c_str(), &actions, &attributes, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    pid_t reader = 0;
    // Up to 500 tries 10 ms apart, so about 5 seconds for the reading child to appear.
    for (int attempt = 0; attempt < 500 && reader == 0; ++attempt) {
        usleep(10000);
        reader = ChildOf(regioncat);
    }
    // An EXPECT, so that the test goes on to end regioncat and collect it even when no child was
    // found.
    EXPECT_NE(reader, 0) << "no reading child";
    usleep(200000);  // Gmsh is inside the loop by now
    // A negative id sends the signal to the whole group, as the terminal does for Ctrl-C.
    kill(-regioncat, SIGINT);
    int status = 0;
    ASSERT_EQ(waitpid(regioncat, &status, 0), regioncat);
    // regioncat must die of the signal itself. An ordinary exit, even with a status that is not 0,
    // would not tell a calling shell that the user interrupted it.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;
    bool ended = false;
    for (int attempt = 0; attempt < 500 && !ended; ++attempt) {
        // The reader is a child of regioncat and not of this program, so waitpid cannot be used on
        // it and /proc is asked, again for about 5 seconds. With no reader found there is nothing
        // to wait for; the test has failed above already.
        ended = reader == 0 || HasEnded(reader);
        if (!ended) usleep(10000);
    }
    EXPECT_TRUE(ended) << "Gmsh still reads";
}

TEST(RegioncatErrors, AnUnreadableFileIsNamed) {
    // Permissions do not stop root from reading, so the refusal could not be produced.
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
    // Samples of the text that help has to contain: options, the names of the two schemas and the
    // rule on empty files. Their order and the rest of the text are left free.
    for (const char* promised :
         {"--region", "--depth", "--dimension", "--max-nodes", "--width", "--layout-timeout", "bounded regions",
          "regioncat.schema.json", "catalog.schema.json", "A file of 0 bytes is refused, whatever its format"}) {
        EXPECT_NE(help.out.find(promised), std::string::npos) << promised;
    }
    // Compared with the spaces around it, which ties the form of the list to its column in the
    // help.
    EXPECT_NE(help.out.find("  --dimension D[,D...]   "), std::string::npos) << "no \"...\" after the list's form";
    ProgramRun version = RunRegioncat({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    // REGIONCAT_VERSION has to be a string literal, since the compiler joins it with its
    // neighbours into one string.
    EXPECT_EQ(version.out, "regioncat " REGIONCAT_VERSION "\n");
}

}  // namespace
