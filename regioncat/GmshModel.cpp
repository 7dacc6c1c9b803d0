// Reading a model with Gmsh: the file checked first (Gmsh 4.8 "opens" a missing file without an
// error), every Gmsh call inside one session whose stdout is redirected, every Gmsh error caught.
#include "GmshModel.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <optional>
#include <utility>

#include <fcntl.h>
#include <gmsh.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Progress.h"

namespace {

// The formats Gmsh is asked to read, by extension. Gmsh would run any other file as a .geo script.
const char* const kModelExtensions[] = {".geo", ".msh", ".step", ".stp", ".brep", ".brp", ".iges", ".igs"};
// The formats the OCC kernel reads: it says nothing when it finds no shape in such a file.
const char* const kCadExtensions[] = {".step", ".stp", ".brep", ".brp", ".iges", ".igs"};

std::string LowerCaseExtension(const std::string& path) {
    std::string::size_type slash = path.find_last_of('/');
    std::string::size_type dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    std::string extension = path.substr(dot);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

template <std::size_t N>
bool IsOneOf(const std::string& extension, const char* const (&list)[N]) {
    return std::find(std::begin(list), std::end(list), extension) != std::end(list);
}

void CheckReadableFile(const std::string& path) {
    struct stat status;
    if (stat(path.c_str(), &status) != 0) throw ModelReadError(path + ": " + std::strerror(errno));
    if (!S_ISREG(status.st_mode)) throw ModelReadError(path + ": not a regular file");
    // One rule for every format: Gmsh would read an empty .geo or .msh as an empty model, and refuse
    // an empty CAD file.
    if (status.st_size == 0) throw ModelReadError(path + ": empty file (0 bytes)");
    int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) throw ModelReadError(path + ": " + std::strerror(errno));
    close(descriptor);
}

// Points fd 1 at stderr (verbose) or /dev/null while it lives: Gmsh prints its messages to stdout
// and the OCC kernel writes its STEP errors straight to fd 1.
class StdoutRedirect {
public:
    explicit StdoutRedirect(bool toStderr) {
        Flush();
        saved = dup(STDOUT_FILENO);
        int target = toStderr ? dup(STDERR_FILENO) : open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved < 0 || target < 0 || dup2(target, STDOUT_FILENO) < 0) {
            int error = errno;
            if (target >= 0) close(target);
            if (saved >= 0) close(saved);
            throw std::runtime_error(std::string("cannot redirect Gmsh's output: ") + std::strerror(error));
        }
        close(target);
    }
    ~StdoutRedirect() {
        Flush();
        dup2(saved, STDOUT_FILENO);
        close(saved);
    }
    StdoutRedirect(const StdoutRedirect&) = delete;
    StdoutRedirect& operator=(const StdoutRedirect&) = delete;

private:
    // What Gmsh or the kernel buffered belongs to the redirected target, not to ours.
    static void Flush() {
        std::cout.flush();
        std::fflush(stdout);
    }
    int saved;
};

// A .geo script's `Exit` makes Gmsh call exit(), which would end regioncat with status 0 and no
// output. While a model is read, an exit handler turns that into a failure naming the file.
class ExitDuringReadGuard {
public:
    explicit ExitDuringReadGuard(const std::string& path) {
        static const bool registered = std::atexit(ReportExit) == 0;
        (void)registered;
        reading = &path;
    }
    ~ExitDuringReadGuard() { reading = nullptr; }
    ExitDuringReadGuard(const ExitDuringReadGuard&) = delete;
    ExitDuringReadGuard& operator=(const ExitDuringReadGuard&) = delete;

private:
    static void ReportExit() {
        if (reading == nullptr) return;
        // On a terminal the progress line of the read is still open.
        std::fprintf(stderr, "%sregioncat: %s: Gmsh ended the program while reading it (an Exit in the script?)\n",
                     isatty(STDERR_FILENO) == 1 ? "\n" : "", reading->c_str());
        std::_Exit(1);
    }
    static inline const std::string* reading = nullptr;
};

class GmshSession {
public:
    explicit GmshSession(bool verbose) {
        // No user configuration files: the same file reads the same everywhere.
        gmsh::initialize(0, nullptr, false);
        gmsh::option::setNumber("General.Terminal", verbose ? 1 : 0);
    }
    ~GmshSession() {
        try {
            gmsh::finalize();
        } catch (...) {
            // Nothing is left to read from a session that fails to close.
        }
    }
    GmshSession(const GmshSession&) = delete;
    GmshSession& operator=(const GmshSession&) = delete;
};

// Appends each entity of `boundary` once, keeping Gmsh's order; `seenBy[i]` holds the number of the
// last entity whose boundary held entity i, so no per-entity set is needed.
void AppendDistinct(const gmsh::vectorpair& boundary, const std::map<std::pair<int, int>, std::size_t>& indexOf,
                    std::size_t entity, std::vector<std::size_t>& seenBy, std::vector<std::size_t>& out) {
    for (const std::pair<int, int>& dimTag : boundary) {
        auto found = indexOf.find(dimTag);
        if (found == indexOf.end()) {
            throw std::runtime_error("entity (" + std::to_string(dimTag.first) + ", " + std::to_string(dimTag.second) +
                                     ") is in a boundary but not in the model");
        }
        if (seenBy[found->second] == entity + 1) continue;
        seenBy[found->second] = entity + 1;
        out.push_back(found->second);
    }
}

ModelEntities ReadEntities(Progress& progress) {
    gmsh::vectorpair dimTags;
    gmsh::model::getEntities(dimTags);
    std::map<std::pair<int, int>, std::size_t> indexOf;
    for (std::size_t i = 0; i < dimTags.size(); ++i) indexOf.emplace(dimTags[i], i);

    progress.Begin("reading " + std::to_string(dimTags.size()) + " entities");
    ModelEntities entities(dimTags.size());
    std::vector<std::size_t> seenBy(dimTags.size(), 0);
    std::map<std::pair<int, int>, std::string> groupNames;
    gmsh::vectorpair boundary;
    std::vector<int> groupTags;
    for (std::size_t i = 0; i < dimTags.size(); ++i) {
        ModelEntity& entity = entities[i];
        entity.dimension = dimTags[i].first;
        entity.tag = dimTags[i].second;
        gmsh::model::getEntityName(entity.dimension, dimTags[i].second, entity.name);
        gmsh::model::getPhysicalGroupsForEntity(entity.dimension, dimTags[i].second, groupTags);
        for (int groupTag : groupTags) {
            auto named = groupNames.find({entity.dimension, groupTag});
            if (named == groupNames.end()) {
                std::string name;
                gmsh::model::getPhysicalName(entity.dimension, groupTag, name);
                named = groupNames.emplace(std::make_pair(entity.dimension, groupTag), name).first;
            }
            entity.physicalGroups.push_back({groupTag, named->second});
        }
        gmsh::model::getBoundary({dimTags[i]}, boundary, false, false, false);
        AppendDistinct(boundary, indexOf, i, seenBy, entity.boundary);
        progress.Advance(i + 1, dimTags.size());
    }
    progress.End();
    return entities;
}

}  // namespace

ModelEntities ReadModelEntities(const std::string& path, bool verbose, Progress& progress) {
    CheckReadableFile(path);
    std::string extension = LowerCaseExtension(path);
    if (!IsOneOf(extension, kModelExtensions)) {
        throw ModelReadError(path +
                             ": unknown format (regioncat reads .geo, .msh, .step, .stp, .brep, .brp, .iges, .igs)");
    }

    ModelEntities entities;
    std::optional<std::string> refusal;
    {
        StdoutRedirect redirect(verbose);
        ExitDuringReadGuard exitGuard(path);
        try {
            GmshSession session(verbose);
            progress.Begin("reading " + path + " with Gmsh");
            gmsh::open(path);
            progress.End();
            entities = ReadEntities(progress);
        } catch (const std::string& message) {  // how the Gmsh API reports its errors
            refusal = message;
        } catch (const std::exception& error) {
            refusal = error.what();
        } catch (...) {
            refusal = "unknown error";
        }
    }
    if (refusal)
        throw ModelReadError(path + ": Gmsh cannot read it: " + (refusal->empty() ? "no reason given" : *refusal));
    if (entities.empty() && IsOneOf(extension, kCadExtensions))
        throw ModelReadError(path + ": Gmsh finds no shape in it");
    return entities;
}
