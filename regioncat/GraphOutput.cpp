// DOT text, and its SVG layout by Graphviz's dot program reading and writing files (on Windows, in
// GraphOutputWindows.cpp).
#include "GraphOutput.h"

#include "InputChecks.h"
#include "PendingOutput.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <stdexcept>
#include <sys/stat.h>

#if !defined(_WIN32)
#  include <fcntl.h>
#  include <spawn.h>
#  include <sys/wait.h>
#  include <unistd.h>

extern char** environ;
#endif

namespace {

// A DOT quoted string: quotes and backslashes escaped, line breaks as \n.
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

// A long entity name (a CAD file's assembly path) shows its last parts in a node; the table and the
// JSON give it whole.
std::string ShortName(const std::string& name) {
    constexpr std::size_t kLongest = 32;
    if (name.size() <= kLongest) return name;
    std::size_t cut = name.find('/', name.size() - kLongest);
    if (cut == std::string::npos) cut = name.size() - kLongest;
    while (cut < name.size() && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) ++cut;  // whole characters
    return "\u2026" + name.substr(cut);
}

std::string LabelOf(const CatalogRegion& region) {
    std::string label = region.name + "\n" + KindOf(region.dimension);
    if (region.entity->tag) label += " " + TagText(*region.entity);
    if (!region.entity->name.empty()) label += "\n" + ShortName(region.entity->name);
    for (const PhysicalGroup& group : region.entity->physicalGroups) {
        label += "\ngroup " + std::to_string(group.tag);
        if (!group.name.empty()) label += " " + group.name;
    }
    return label;
}

#if !defined(_WIN32)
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
#endif

}  // namespace

std::string DotGraph(const std::vector<const CatalogRegion*>& regions) {
    std::map<int64_t, const CatalogRegion*> shown;
    std::map<uint64_t, std::vector<const CatalogRegion*>> byDimension;
    for (const CatalogRegion* region : regions) {
        shown.emplace(region->id, region);
        byDimension[region->dimension].push_back(region);
    }
    // The links that cross the rows of a dimension widen the picture more than its nodes do: with
    // about 0.75 sqrt(n) regions a row, t5's 185 entities come out about three times as wide as high.
    const std::size_t perRow = std::max<std::size_t>(
        8, static_cast<std::size_t>(std::ceil(0.75 * std::sqrt(static_cast<double>(regions.size())))));

    std::string dot = "digraph regions {\n  nodesep=0.1;\n  node [fontname=\"Helvetica\", fontsize=10];\n";
    // The rows hang on a chain of invisible nodes, one per row, highest dimension first.
    std::string rowChain;
    std::size_t row = 0;
    for (auto rank = byDimension.rbegin(); rank != byDimension.rend(); ++rank) {
        const std::vector<const CatalogRegion*>& members = rank->second;
        std::size_t rows = (members.size() + perRow - 1) / perRow;
        for (std::size_t first = 0; first < members.size(); first += (members.size() + rows - 1) / rows, ++row) {
            std::string anchor = "row" + std::to_string(row);
            dot += "  { rank=same; " + anchor + " [style=invis, shape=point, width=0];\n";
            std::size_t last = std::min(members.size(), first + (members.size() + rows - 1) / rows);
            for (std::size_t i = first; i < last; ++i) {
                const CatalogRegion& region = *members[i];
                dot += "    " + Quoted(region.name) + " [label=" + Quoted(LabelOf(region)) +
                       ", shape=" + ShapeOf(region.dimension) +
                       (region.entity->physicalGroups.empty() ? "" : ", style=filled, fillcolor=\"#e8eef8\"") + "];\n";
            }
            dot += "  }\n";
            rowChain += (rowChain.empty() ? "  " : " -> ") + anchor;
        }
    }
    if (row > 1) dot += rowChain + " [style=invis];\n";
    for (const CatalogRegion* region : regions) {
        for (int64_t bounding : region->bounding) {
            auto target = shown.find(bounding);
            if (target != shown.end())
                dot += "  " + Quoted(region->name) + " -> " + Quoted(target->second->name) + ";\n";
        }
    }
    return dot + "}\n";
}

#if !defined(_WIN32)
std::string FindDotProgram() {
    const char* path = std::getenv("PATH");
    std::string folders = path != nullptr ? path : "/usr/bin:/bin";
    std::string::size_type start = 0;
    while (start <= folders.size()) {
        std::string::size_type end = std::min(folders.find(':', start), folders.size());
        std::string folder = folders.substr(start, end - start);
        start = end + 1;
        if (folder.empty()) continue;
        std::string program = folder + "/dot";
        struct stat status;
        if (stat(program.c_str(), &status) == 0 && S_ISREG(status.st_mode) && access(program.c_str(), X_OK) == 0)
            return program;
    }
    throw OutputError("cannot start Graphviz's dot: no dot on PATH (install graphviz)");
}

void WriteSvg(const std::string& dot, const std::string& path, const std::string& dotProgram) {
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
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) throw SystemError("cannot wait for dot");
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::string complaint = FirstLine(complaints.get());
        throw OutputError("cannot draw " + path + ": Graphviz's dot failed" +
                          (WIFEXITED(status) ? " with exit status " + std::to_string(WEXITSTATUS(status))
                                             : " with signal " + std::to_string(WTERMSIG(status))) +
                          (complaint.empty() ? "" : ": " + complaint));
    }
    output.Commit();
}
#endif
