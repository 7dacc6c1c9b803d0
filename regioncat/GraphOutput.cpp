// DOT text and its SVG layout through Graphviz's dot program, talked to over two pipes.
#include "GraphOutput.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <poll.h>
#include <stdexcept>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// A DOT quoted string's content: quotes and backslashes escaped, line breaks as \n.
std::string Quoted(const std::string& text) {
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (c == '\n') {
            quoted += "\\n";
        } else {
            quoted += c;
        }
    }
    return quoted + '"';
}

std::string KindOf(uint64_t dimension) {
    static const char* const kinds[] = {"point", "curve", "surface", "volume"};
    return dimension < 4 ? kinds[dimension] : "dimension " + std::to_string(dimension);
}

const char* ShapeOf(uint64_t dimension) {
    static const char* const shapes[] = {"circle", "ellipse", "box", "box3d"};
    return dimension < 4 ? shapes[dimension] : "octagon";
}

std::runtime_error SystemError(const std::string& what) {
    return std::runtime_error(what + ": " + std::strerror(errno));
}

class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd(fd) {}
    ~Descriptor() { Close(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return fd; }
    void Reset(int newFd) {
        if (fd >= 0) close(fd);
        fd = newFd;
    }
    void Close() { Reset(-1); }

private:
    int fd;
};

// Both ends close on exec: the child gets only the copies it is given as stdin and stdout.
struct Pipe {
    Pipe() {
        int ends[2];
        if (pipe2(ends, O_CLOEXEC) != 0) throw SystemError("cannot make a pipe for dot");
        read.Reset(ends[0]);
        write.Reset(ends[1]);
    }
    Descriptor read;
    Descriptor write;
};

// SIGPIPE ignored while it lives: a dot that ends early makes the write fail with EPIPE instead of
// ending regioncat.
class IgnoreSigpipe {
public:
    IgnoreSigpipe() {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGPIPE, &ignore, &saved);
    }
    ~IgnoreSigpipe() { sigaction(SIGPIPE, &saved, nullptr); }
    IgnoreSigpipe(const IgnoreSigpipe&) = delete;
    IgnoreSigpipe& operator=(const IgnoreSigpipe&) = delete;

private:
    struct sigaction saved;
};

// Runs `dot -Tsvg`, feeding it `input` and collecting its stdout, both at once so that neither side
// waits on a full pipe.
std::string RunDot(const std::string& input) {
    Pipe toDot;
    Pipe fromDot;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toDot.read.Get(), STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fromDot.write.Get(), STDOUT_FILENO);
    char program[] = "dot";
    char format[] = "-Tsvg";
    char* arguments[] = {program, format, nullptr};
    pid_t child = 0;
    int spawned = posix_spawnp(&child, program, &actions, nullptr, arguments, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) throw std::runtime_error(std::string("cannot start Graphviz's dot: ") + std::strerror(spawned));
    toDot.read.Close();
    fromDot.write.Close();

    IgnoreSigpipe ignoreSigpipe;
    std::string output;
    std::size_t written = 0;
    bool writeFailed = false;
    if (input.empty()) toDot.write.Close();
    while (fromDot.read.Get() >= 0) {
        pollfd watched[2] = {{fromDot.read.Get(), POLLIN, 0}, {toDot.write.Get(), POLLOUT, 0}};
        int count = toDot.write.Get() >= 0 ? 2 : 1;
        if (poll(watched, count, -1) < 0) {
            if (errno == EINTR) continue;
            throw SystemError("cannot talk to dot");
        }
        if (count == 2 && watched[1].revents != 0) {
            ssize_t n = write(toDot.write.Get(), input.data() + written, input.size() - written);
            if (n < 0 && errno != EINTR && errno != EAGAIN) writeFailed = true;
            if (n > 0) written += static_cast<std::size_t>(n);
            if (writeFailed || written == input.size()) toDot.write.Close();
        }
        if (watched[0].revents != 0) {
            char buffer[65536];
            ssize_t n = read(fromDot.read.Get(), buffer, sizeof buffer);
            if (n > 0) {
                output.append(buffer, static_cast<std::size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                fromDot.read.Close();
            }
        }
    }
    toDot.write.Close();

    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) throw SystemError("cannot wait for dot");
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || writeFailed) {
        throw std::runtime_error("Graphviz's dot failed" +
                                 (WIFEXITED(status) ? " with exit status " + std::to_string(WEXITSTATUS(status)) : std::string()));
    }
    return output;
}

}  // namespace

std::string DotGraph(const std::vector<CatalogRegion>& regions) {
    std::map<int64_t, const CatalogRegion*> shown;
    std::map<uint64_t, std::vector<const CatalogRegion*>> byDimension;
    for (const CatalogRegion& region : regions) {
        shown.emplace(region.id, &region);
        byDimension[region.dimension].push_back(&region);
    }

    std::string dot = "digraph regions {\n  node [fontname=\"Helvetica\", fontsize=10];\n";
    // Highest dimension first, so that volumes stand at the top and points at the bottom.
    for (auto rank = byDimension.rbegin(); rank != byDimension.rend(); ++rank) {
        dot += "  subgraph dimension" + std::to_string(rank->first) + " {\n    rank=same;\n";
        for (const CatalogRegion* region : rank->second) {
            std::string label = region->name + "\n" + KindOf(region->dimension) + " " + std::to_string(region->entity->tag);
            if (!region->entity->name.empty()) label += "\n" + region->entity->name;
            dot += "    " + Quoted(region->name) + " [label=" + Quoted(label) + ", shape=" + ShapeOf(region->dimension) + "];\n";
        }
        dot += "  }\n";
    }
    for (const CatalogRegion& region : regions) {
        for (int64_t bound : region.bounds) {
            auto target = shown.find(bound);
            if (target != shown.end()) dot += "  " + Quoted(region.name) + " -> " + Quoted(target->second->name) + ";\n";
        }
    }
    return dot + "}\n";
}

void WriteSvg(const std::string& dot, const std::string& path) {
    std::string svg = RunDot(dot);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) throw SystemError("cannot write " + path);
    file << svg;
    file.close();
    if (!file) throw SystemError("cannot write " + path);
}
