// regioncat started with posix_spawn, its stdout and stderr read through pipes or pseudo-terminals
// until both close.
#include "RegioncatRuns.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

// Runs the program under test and hands back its exit code and what it wrote. RunRegioncat opens
// one stream each for stdout and stderr, spawns the child on them, reads both until they close and
// then collects the exit status. The other functions build on its result or read and write the
// files that the tests use.
extern char** environ;

namespace {

const std::string kProgram = REGIONCAT_PROGRAM;
const std::string kSamples = GMSH_SAMPLES_DIR;
const std::string kJsonDocuments = JSON_DOCUMENTS_DIR;

// Both ends close on exec: the child gets only the copy it is given.
void OpenStream(int ends[2], bool terminal) {
    if (terminal) {
        winsize size{};
        size.ws_row = 24;
        // A fixed size, so a table fitted to the terminal wraps the same way wherever the tests
        // run.
        size.ws_col = 50;
        // Fills the ends in the order of pipe2: ends[0] is read here and ends[1] is what the child
        // writes to.
        EXPECT_EQ(openpty(&ends[0], &ends[1], nullptr, nullptr, &size), 0);
        fcntl(ends[0], F_SETFD, FD_CLOEXEC);
        fcntl(ends[1], F_SETFD, FD_CLOEXEC);
    } else {
        EXPECT_EQ(pipe2(ends, O_CLOEXEC), 0);
    }
}

}  // namespace

ProgramRun RunRegioncat(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
                        Terminal terminal) {
    // The pointers in argv lead into these strings, so the list must be complete before they are
    // taken.
    std::vector<std::string> words{kProgram};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    // The caller's variables go first because glibc's getenv returns the first match, so they win
    // over inherited ones of the same name.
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
    // The copies made by dup2 do not close on exec, unlike the ends they come from.
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], STDERR_FILENO);
    pid_t child = 0;
    int spawned = posix_spawn(&child, kProgram.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // While the parent holds a writing end open, its reads would never see the end of the stream
    // and the loop below would not finish.
    close(outPipe[1]);
    close(errPipe[1]);
    EXPECT_EQ(spawned, 0) << std::strerror(spawned);

    ProgramRun run{-1, "", ""};
    // Both streams are watched at once. Reading one to its end first could hang, with the child
    // blocked on the other once that is full.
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
                // poll passes over negative descriptors, and the loop ends when both are -1.
                open[i].fd = -1;
            }
        }
    }
    int status = 0;
    // The exit code stays -1 when the spawn failed or a signal ended the child.
    if (spawned == 0 && waitpid(child, &status, 0) == child && WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    return run;
}

ProgramRun RunOnTwoBoxes(std::vector<std::string> arguments) {
    arguments.push_back(kModels + "/two-boxes.geo");
    return RunRegioncat(arguments);
}

// A file that cannot be opened reads as an empty string.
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

nlohmann::json KeptJson(const ProgramRun& run) {
    // Counts over the whole process, so a test that keeps several documents gets a file for each:
    // the third, from test Json/0 of suite Runs, is Runs.Json_0.3.json.
    static int kept = 0;
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(test->test_suite_name()) + "." + test->name() + "." + std::to_string(++kept);
    for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.') c = '_';
    }
    mkdir(kJsonDocuments.c_str(), 0755);
    WriteFile(kJsonDocuments + "/" + name + ".json", run.out);
    // Parsed after the file is written, so text that is no JSON and makes this throw is still
    // there to look at.
    return nlohmann::json::parse(run.out);
}

std::string SamplePath(const std::string& name) { return kSamples + "/" + name; }

std::string Scratch(const std::string& name) { return kScratch + "/" + name; }
