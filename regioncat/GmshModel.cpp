// Reading a model with Gmsh: the file checked first (Gmsh 4.8 "opens" a missing file without an
// error), then every Gmsh call in a child process, inside one session whose stdout is redirected,
// every Gmsh error caught. The child is what a time limit can stop: Gmsh's calls cannot be
// interrupted, and a script may loop for ever.
#include "GmshModel.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <gmsh.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "CompressedInput.h"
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

// What the reading child sends its parent: one kind byte, then the entities or Gmsh's message.
enum RecordKind : char { kEntitiesRecord = 'M', kRefusalRecord = 'G', kExitRecord = 'X' };

void WriteAll(int descriptor, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t written = write(descriptor, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) return;  // the parent is gone: nobody is left to tell
        done += static_cast<std::size_t>(written);
    }
}

// A .geo script's `Exit` makes Gmsh call exit(), which would end the read with no entities. While a
// model is read, an exit handler tells the parent instead.
class ExitDuringReadGuard {
public:
    explicit ExitDuringReadGuard(int channel) {
        static const bool registered = std::atexit(ReportExit) == 0;
        (void)registered;
        reportTo = channel;
    }
    ~ExitDuringReadGuard() { reportTo = -1; }
    ExitDuringReadGuard(const ExitDuringReadGuard&) = delete;
    ExitDuringReadGuard& operator=(const ExitDuringReadGuard&) = delete;

private:
    static void ReportExit() {
        if (reportTo < 0) return;
        WriteAll(reportTo, std::string(1, kExitRecord));
        std::_Exit(1);
    }
    static inline int reportTo = -1;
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

// The entities as bytes, for the one reader of them: the parent, the same program on the same machine.
class RecordWriter {
public:
    explicit RecordWriter(RecordKind kind) : bytes(1, kind) {}
    void Number(int64_t value) { bytes.append(reinterpret_cast<const char*>(&value), sizeof value); }
    void Text(const std::string& text) {
        Number(static_cast<int64_t>(text.size()));
        bytes += text;
    }
    const std::string& Bytes() const { return bytes; }

private:
    std::string bytes;
};

class RecordReader {
public:
    explicit RecordReader(const std::string& bytes) : bytes(bytes), at(1) {}
    int64_t Number() {
        int64_t value = 0;
        Take(sizeof value);
        std::memcpy(&value, bytes.data() + at - sizeof value, sizeof value);
        return value;
    }
    std::size_t Count() {
        int64_t count = Number();
        if (count < 0 || static_cast<uint64_t>(count) > bytes.size()) throw std::runtime_error("a broken record");
        return static_cast<std::size_t>(count);
    }
    std::string Text() {
        std::size_t size = Count();
        Take(size);
        return bytes.substr(at - size, size);
    }
    bool AtEnd() const { return at == bytes.size(); }

private:
    void Take(std::size_t size) {
        if (bytes.size() - at < size) throw std::runtime_error("a broken record");
        at += size;
    }
    const std::string& bytes;
    std::size_t at;
};

std::string EntitiesRecord(const ModelEntities& entities) {
    RecordWriter record(kEntitiesRecord);
    record.Number(static_cast<int64_t>(entities.size()));
    for (const ModelEntity& entity : entities) {
        record.Number(entity.dimension);
        record.Number(*entity.tag);
        record.Text(entity.name);
        record.Number(static_cast<int64_t>(entity.physicalGroups.size()));
        for (const PhysicalGroup& group : entity.physicalGroups) {
            record.Number(group.tag);
            record.Text(group.name);
        }
        record.Number(static_cast<int64_t>(entity.boundary.size()));
        for (std::size_t index : entity.boundary) record.Number(static_cast<int64_t>(index));
    }
    return record.Bytes();
}

ModelEntities EntitiesOf(const std::string& bytes) {
    RecordReader record(bytes);
    ModelEntities entities(record.Count());
    for (ModelEntity& entity : entities) {
        entity.dimension = static_cast<int>(record.Number());
        entity.tag = static_cast<int>(record.Number());
        entity.name = record.Text();
        entity.physicalGroups.resize(record.Count());
        for (PhysicalGroup& group : entity.physicalGroups) {
            group.tag = static_cast<int>(record.Number());
            group.name = record.Text();
        }
        entity.boundary.resize(record.Count());
        for (std::size_t& index : entity.boundary) {
            index = record.Count();
            if (index >= entities.size()) throw std::runtime_error("a broken record");
        }
    }
    if (!record.AtEnd()) throw std::runtime_error("a broken record");
    return entities;
}

// The child's whole life: Gmsh reads the model, the entities or Gmsh's refusal go to `channel`.
// Gmsh's own state never reaches the parent, so a read that is stopped leaves nothing behind. The
// child goes on with the parent's step of `progress` and ends it.
[[noreturn]] void ReadInChild(const std::string& path, bool verbose, int channel, Progress& progress) {
    // Ends with the parent, however the parent ends (Ctrl-C reaches both; a kill, the parent alone).
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    std::string record;
    try {
        StdoutRedirect redirect(verbose);
        ExitDuringReadGuard exitGuard(channel);
        GmshSession session(verbose);
        gmsh::open(path);
        progress.End();
        record = EntitiesRecord(ReadEntities(progress));
    } catch (const std::string& message) {  // how the Gmsh API reports its errors
        RecordWriter refusal(kRefusalRecord);
        refusal.Text(message);
        record = refusal.Bytes();
    } catch (const std::exception& error) {
        RecordWriter refusal(kRefusalRecord);
        refusal.Text(error.what());
        record = refusal.Bytes();
    } catch (...) {
        RecordWriter refusal(kRefusalRecord);
        refusal.Text("unknown error");
        record = refusal.Bytes();
    }
    WriteAll(channel, record);
    std::_Exit(0);
}

std::string SecondsText(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", seconds);
    return text;
}

// Everything the child sends until it closes its end, or nothing when `timeout` passes first: the
// child is then killed and reaped.
std::optional<std::string> ReceiveWithin(pid_t child, int channel, double timeout) {
    const auto deadline =
        std::chrono::steady_clock::now() +
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(timeout));
    std::string received;
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            kill(child, SIGKILL);
            return std::nullopt;
        }
        pollfd waiting{channel, POLLIN, 0};
        int ready = poll(&waiting, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno != EINTR)
            throw std::runtime_error(std::string("cannot wait for Gmsh: ") + std::strerror(errno));
        if (ready <= 0) continue;
        char buffer[65536];
        ssize_t n = read(channel, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return received;
        received.append(buffer, static_cast<std::size_t>(n));
    }
}

// The path of the decompressed model while it exists, for the handlers of the signals that end
// regioncat: they remove it before the signal does its work. A fixed buffer: a handler may not
// allocate.
char decompressedPath[4096] = "";

void RemoveDecompressedAndEnd(int signal) {
    if (decompressedPath[0] != '\0') unlink(decompressedPath);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// A compressed model decompressed for Gmsh, which picks its reader by the file's extension, into a
// file named as the inner name ends. A .geo is decompressed beside the original, so that the files it
// includes are found where it lies; any other format, or a .geo in a folder that cannot be written
// (Debian's samples), into the temporary folder. Removed when done, also on Ctrl-C.
class DecompressedModel {
public:
    DecompressedModel(const std::string& path, const std::string& extension) {
        std::string::size_type slash = path.find_last_of('/');
        std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
        if (extension != ".geo" || access(folder.c_str(), W_OK | X_OK) != 0) {
            const char* temporary = std::getenv("TMPDIR");
            folder = temporary != nullptr && *temporary != '\0' ? temporary : "/tmp";
        }
        std::string name = folder + "/.regioncat-XXXXXX" + extension;
        if (name.size() >= sizeof decompressedPath)
            throw ModelReadError(path + ": cannot decompress it: path too long");
        int descriptor = mkostemps(name.data(), static_cast<int>(extension.size()), O_CLOEXEC);
        if (descriptor < 0) {
            throw ModelReadError(path + ": cannot decompress it into " + folder + ": " + std::strerror(errno));
        }
        std::memcpy(decompressedPath, name.c_str(), name.size() + 1);
        for (int signal : kEndingSignals) previous.push_back(std::signal(signal, RemoveDecompressedAndEnd));
        try {
            DecompressInto(path, descriptor);
        } catch (...) {
            close(descriptor);
            Remove();
            throw;
        }
        if (close(descriptor) != 0) {
            int error = errno;
            Remove();
            throw ModelReadError(path + ": cannot decompress it: " + std::strerror(error));
        }
        decompressed = name;
    }
    ~DecompressedModel() { Remove(); }
    DecompressedModel(const DecompressedModel&) = delete;
    DecompressedModel& operator=(const DecompressedModel&) = delete;

    const std::string& Path() const { return decompressed; }

private:
    static constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP};

    void Remove() {
        if (decompressedPath[0] == '\0') return;
        unlink(decompressedPath);
        decompressedPath[0] = '\0';
        for (std::size_t i = 0; i < previous.size(); ++i) std::signal(kEndingSignals[i], previous[i]);
        previous.clear();
    }

    std::string decompressed;
    std::vector<void (*)(int)> previous;
};

// `message` with each mention of `from` written as `to`: Gmsh names the file it read.
std::string Renamed(std::string message, const std::string& from, const std::string& to) {
    for (std::string::size_type at = message.find(from); at != std::string::npos;
         at = message.find(from, at + to.size()))
        message.replace(at, from.size(), to);
    return message;
}

// Gmsh reads an included file as it is named: when the one it cannot open is there compressed, the
// user is told so.
std::string CompressedIncludeHint(const std::string& refusal) {
    const std::string kUnopened = "Unable to open file '";
    std::string::size_type start = refusal.find(kUnopened);
    if (start == std::string::npos) return "";
    start += kUnopened.size();
    std::string::size_type end = refusal.find('\'', start);
    if (end == std::string::npos) return "";
    struct stat status;
    if (stat((refusal.substr(start, end - start) + ".gz").c_str(), &status) != 0) return "";
    return " (it is there as " + refusal.substr(start, end - start) +
           ".gz: Gmsh reads included files as they are named; decompress it first with gzip -dk)";
}

}  // namespace

ModelEntities ReadModelEntities(const std::string& path, bool verbose, double timeout, Progress& progress) {
    CheckReadableFile(path);
    std::string extension = LowerCaseExtension(InnerName(path));
    if (!IsOneOf(extension, kModelExtensions)) {
        throw ModelReadError(path +
                             ": unknown format (regioncat reads .geo, .msh, .step, .stp, .brep, .brp, .iges, "
                             ".igs, each also gzip-compressed as .gz)");
    }
    std::optional<DecompressedModel> decompressed;
    if (IsCompressed(path)) decompressed.emplace(path, extension);
    const std::string& read = decompressed ? decompressed->Path() : path;

    progress.Begin("reading " + path + " with Gmsh");
    int channel[2];
    if (pipe2(channel, O_CLOEXEC) != 0) throw ModelReadError(path + ": cannot start Gmsh: " + std::strerror(errno));
    // What the parent buffered must not be written twice.
    std::cout.flush();
    std::fflush(nullptr);
    const pid_t parent = getpid();
    pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        if (getppid() != parent) std::_Exit(1);  // the parent ended before the death signal was set
        ReadInChild(read, verbose, channel[1], progress);
    }
    close(channel[1]);
    if (child < 0) {
        close(channel[0]);
        throw ModelReadError(path + ": cannot start Gmsh: " + std::strerror(errno));
    }
    std::optional<std::string> record;
    try {
        record = ReceiveWithin(child, channel[0], timeout);
    } catch (const std::exception&) {
        kill(child, SIGKILL);
        record = std::string();
    }
    close(channel[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {}
    if (!record) {
        throw ModelReadError(
            path + ": Gmsh did not finish reading it within the time limit of " + SecondsText(timeout) +
            " s (--timeout); raise --timeout for a model this large, or look for a loop in the script");
    }
    if (record->empty()) {
        throw ModelReadError(
            path + ": Gmsh stopped while reading it" +
            (WIFSIGNALED(status) ? " (signal " + std::to_string(WTERMSIG(status)) + ")" : std::string()));
    }
    if ((*record)[0] == kExitRecord) {
        throw ModelReadError(path + ": Gmsh ended the program while reading it (an Exit in the script?)");
    }
    if ((*record)[0] == kRefusalRecord) {
        std::string refusal = Renamed(RecordReader(*record).Text(), read, path);
        refusal += CompressedIncludeHint(refusal);
        throw ModelReadError(path + ": Gmsh cannot read it: " + (refusal.empty() ? "no reason given" : refusal));
    }
    progress.EndedElsewhere();
    ModelEntities entities;
    try {
        entities = EntitiesOf(*record);
    } catch (const std::runtime_error&) {
        throw ModelReadError(path + ": Gmsh stopped while reading it (what it sent was cut short)");
    }
    if (entities.empty() && IsOneOf(extension, kCadExtensions))
        throw ModelReadError(path + ": Gmsh finds no shape in it");
    return entities;
}
