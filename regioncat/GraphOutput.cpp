// DOT text, and its SVG layout by Graphviz's dot program reading and writing files (on Windows, in
// GraphOutputWindows.cpp).
#include "GraphOutput.h"

#include "InputChecks.h"
#include "PendingOutput.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <stdexcept>
#include <thread>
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

// Above this many regions dot's own layout takes too long: t5's 185 regions take 0.4 s, a grid of 343
// 7 s, the 768 of as1-tu-203.stp 8 minutes, nearly all of it placing the long edges between rows.
constexpr std::size_t kLargestRankedGraph = 200;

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
#endif

}  // namespace

namespace {

// dot's own layout: ranks by dimension, rows held apart by an invisible chain, edges routed as splines.
std::string RankedGraph(const std::vector<const CatalogRegion*>& regions) {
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

// Display columns: UTF-8 continuation bytes take none.
std::size_t DisplayWidth(const std::string& text) {
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// A node's size in points, estimated from its label as dot draws it (Helvetica 10, at most about 6 pt
// a character, 12 pt a line, and dot's own margins and smallest sizes).
std::pair<double, double> NodeSize(const CatalogRegion& region) {
    std::string label = LabelOf(region);
    std::size_t lines = 1 + static_cast<std::size_t>(std::count(label.begin(), label.end(), '\n'));
    std::size_t widest = 0;
    for (std::size_t start = 0; start <= label.size();) {
        std::size_t end = std::min(label.find('\n', start), label.size());
        widest = std::max(widest, DisplayWidth(label.substr(start, end - start)));
        start = end + 1;
    }
    double width = std::max(54.0, 6.0 * static_cast<double>(widest) + 16);
    double height = std::max(36.0, 12.0 * static_cast<double>(lines) + 10);
    if (region.dimension == 0) width = height = std::max(width, height) * 1.1;  // a circle around the label
    return {width + 4, height + 4};                                             // box3d's depth
}

// Rows laid out by regioncat, drawn by Graphviz at fixed positions (neato with every node pinned, edges
// as straight lines): linear in the regions, where dot's own layout takes minutes above a few hundred.
// Dimensions stand one below the other, volumes at the top. Within a dimension the regions are ordered
// by the mean place of the regions they are linked to (a few sweeps down and up), so links run mostly
// downwards; a dimension wider than the picture is dealt over several rows in turn, each region at its
// place along the whole width. Nodes are opaque and edges drawn first, so an edge never hides a label.
std::string PositionedGraph(const std::vector<const CatalogRegion*>& regions) {
    std::map<uint64_t, std::vector<const CatalogRegion*>, std::greater<>> byDimension;
    for (const CatalogRegion* region : regions) byDimension[region->dimension].push_back(region);
    std::vector<std::vector<const CatalogRegion*>> layers;
    for (auto& [dimension, members] : byDimension) layers.push_back(std::move(members));
    std::map<int64_t, std::pair<std::size_t, double>> placeOf;  // by id: the layer, the place along it (0 to 1)
    auto place = [&](std::size_t layer) {
        const std::vector<const CatalogRegion*>& members = layers[layer];
        for (std::size_t i = 0; i < members.size(); ++i)
            placeOf[members[i]->id] = {layer, (static_cast<double>(i) + 0.5) / static_cast<double>(members.size())};
    };
    for (std::size_t layer = 0; layer < layers.size(); ++layer) place(layer);
    // Orders `layer` by the mean place of its links into the layers on one side of it.
    auto order = [&](std::size_t layer, bool fromAbove) {
        std::vector<std::pair<double, const CatalogRegion*>> keyed;
        for (const CatalogRegion* region : layers[layer]) {
            double sum = 0;
            std::size_t count = 0;
            for (const std::vector<int64_t>* links : {&region->bounding, &region->bounded}) {
                for (int64_t linked : *links) {
                    auto found = placeOf.find(linked);
                    if (found != placeOf.end() && (found->second.first < layer) == fromAbove &&
                        found->second.first != layer) {
                        sum += found->second.second;
                        ++count;
                    }
                }
            }
            keyed.emplace_back(count == 0 ? placeOf[region->id].second : sum / static_cast<double>(count), region);
        }
        std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (std::size_t i = 0; i < keyed.size(); ++i) layers[layer][i] = keyed[i].second;
        place(layer);
    };
    for (int sweep = 0; sweep < 4; ++sweep) {
        for (std::size_t layer = 1; layer < layers.size(); ++layer) order(layer, true);
        for (std::size_t layer = layers.size() - 1; layer-- > 0;) order(layer, false);
    }

    constexpr double kAcross = 12;                 // points between nodes of a row
    constexpr double kRowGap = 24;                 // between the rows of a dimension
    constexpr double kDimensionGap = 60;           // between dimensions, where most links run
    constexpr double kAspect = 2;                  // the picture aimed at: twice as wide as high
    std::vector<std::pair<double, double>> cells;  // per layer: a node's room across, a row's height
    double area = 0;
    for (const std::vector<const CatalogRegion*>& members : layers) {
        double across = 0;
        double height = 0;
        for (const CatalogRegion* region : members) {
            auto [width, nodeHeight] = NodeSize(*region);
            across = std::max(across, width + kAcross);
            height = std::max(height, nodeHeight);
        }
        cells.emplace_back(across, height);
        area += static_cast<double>(members.size()) * across * (height + kRowGap);
    }
    double width = std::sqrt(kAspect * area);
    for (std::size_t layer = 0; layer < layers.size(); ++layer) width = std::max(width, cells[layer].first);

    std::vector<std::size_t> rows;
    double height = 0;
    for (std::size_t layer = 0; layer < layers.size(); ++layer) {
        auto [across, rowHeight] = cells[layer];
        rows.push_back(std::max<std::size_t>(
            1, static_cast<std::size_t>(std::ceil(static_cast<double>(layers[layer].size()) * across / width))));
        height += static_cast<double>(rows.back()) * (rowHeight + kRowGap) + (layer == 0 ? 0 : kDimensionGap);
    }

    std::string dot =
        "digraph regions {\n  layout=neato; inputscale=72; splines=line; outputorder=edgesfirst;\n"
        "  node [fontname=\"Helvetica\", fontsize=10, style=filled, fillcolor=white];\n";
    std::map<int64_t, const CatalogRegion*> shown;
    double top = height;  // Graphviz's y grows upwards
    for (std::size_t layer = 0; layer < layers.size(); ++layer) {
        const std::vector<const CatalogRegion*>& members = layers[layer];
        double rowHeight = cells[layer].second + kRowGap;
        for (std::size_t i = 0; i < members.size(); ++i) {
            const CatalogRegion& region = *members[i];
            shown.emplace(region.id, &region);
            char pos[64];
            std::snprintf(pos, sizeof pos, "%.1f,%.1f!",
                          (static_cast<double>(i) + 0.5) * width / static_cast<double>(members.size()),
                          top - (static_cast<double>(i % rows[layer]) + 0.5) * rowHeight);
            dot += "  " + Quoted(region.name) + " [label=" + Quoted(LabelOf(region)) +
                   ", shape=" + ShapeOf(region.dimension) +
                   (region.entity->physicalGroups.empty() ? "" : ", fillcolor=\"#e8eef8\"") + ", pos=\"" + pos +
                   "\"];\n";
        }
        top -= static_cast<double>(rows[layer]) * rowHeight + kDimensionGap;
    }
    for (const CatalogRegion* region : regions) {
        for (int64_t bounding : region->bounding) {
            auto target = shown.find(bounding);
            if (target != shown.end())
                dot += "  " + Quoted(region->name) + " -> " + Quoted(target->second->name) + ";\n";
        }
    }
    return dot + "}\n";
}

}  // namespace

std::string DotGraph(const std::vector<const CatalogRegion*>& regions) {
    return regions.size() <= kLargestRankedGraph ? RankedGraph(regions) : PositionedGraph(regions);
}

OutputError LayoutTimedOut(const std::string& path, double layoutTimeout) {
    char limit[32];
    std::snprintf(limit, sizeof limit, "%g", layoutTimeout);
    return OutputError("cannot draw " + path + ": Graphviz's dot did not finish within the layout time limit of " +
                       limit + " s (--layout-timeout); draw less with --region ID [--depth K] or --dimension " +
                       "D[,D...], or raise --layout-timeout");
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
        throw OutputError("cannot draw " + path + ": Graphviz's dot failed" +
                          (WIFEXITED(status) ? " with exit status " + std::to_string(WEXITSTATUS(status))
                                             : " with signal " + std::to_string(WTERMSIG(status))) +
                          (complaint.empty() ? "" : ": " + complaint));
    }
    output.Commit();
}
#endif
