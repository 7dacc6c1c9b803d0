// Graphviz's dot on POSIX systems: found as dot on PATH, started with posix_spawn (no shell), reading
// its input from a temporary file and writing the SVG into the pending output, so that the output
// path reaches no program.
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "DotRunner.h"
#include "PendingOutput.h"

extern char** environ;

const DotOnPath kDotOnPath{':', "/usr/bin:/bin", '/', "dot", "graphviz"};

namespace {

OutputError SystemError(const std::string& what) { return OutputError(what + ": " + std::strerror(errno)); }

struct CloseFile {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, CloseFile>;

// An unnamed temporary file that a child can inherit as one of its standard streams.
File TemporaryFile() {
    File file(std::tmpfile());
    if (!file) throw SystemError("cannot make a temporary file for dot");
    fcntl(fileno(file.get()), F_SETFD, FD_CLOEXEC);
    return file;
}

// The first line that dot wrote to its stderr, or "".
std::string FirstLine(std::FILE* file) {
    std::rewind(file);
    char line[512] = "";
    if (std::fgets(line, sizeof line, file) == nullptr) return "";
    std::string text = line;
    text.erase(text.find_last_not_of("\r\n") + 1);
    return text;
}

// Waits for `child` to end, at most `seconds`: past them it is killed and reaped, and the answer is
// false. Polls: dot's run is seconds long, and a signal handler for SIGCHLD would be the program's.
bool WaitWithin(pid_t child, double seconds, int& status) {
    const auto started = std::chrono::steady_clock::now();
    for (;;) {
        pid_t ended = waitpid(child, &status, WNOHANG);
        if (ended == child) return true;
        if (ended < 0 && errno != EINTR) throw SystemError("cannot wait for dot");
        if (std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count() >= seconds) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(child, SIGKILL);
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {}
    return false;
}

}  // namespace

void WriteSvg(const std::string& dot, const std::string& path, const std::string& dotProgram, double layoutTimeout) {
    File input = TemporaryFile();
    if (std::fwrite(dot.data(), 1, dot.size(), input.get()) != dot.size() || std::fflush(input.get()) != 0) {
        throw SystemError("cannot write dot's input");
    }
    std::rewind(input.get());
    File complaints = TemporaryFile();
    PendingOutput output(path);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fileno(input.get()), STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output.Descriptor(), STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fileno(complaints.get()), STDERR_FILENO);
    std::string program = dotProgram;
    char format[] = "-Tsvg";
    char* arguments[] = {program.data(), format, nullptr};
    pid_t child = 0;
    int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, arguments, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) throw OutputError("cannot start Graphviz's dot (" + program + "): " + std::strerror(spawned));
    int status = 0;
    if (!WaitWithin(child, layoutTimeout, status)) throw LayoutTimedOut(path, layoutTimeout);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::string complaint = FirstLine(complaints.get());
        throw DotFailed(path,
                        WIFEXITED(status) ? "with exit status " + std::to_string(WEXITSTATUS(status))
                                          : "with signal " + std::to_string(WTERMSIG(status)),
                        complaint);
    }
    output.Commit();
}
