// regioncatalog-conformance LIBRARY: checks an implementation of the region catalog clause by
// clause. Each group of checks runs in a child process of its own with a time limit, so that a crash
// or a hang fails its group, named, and never the run.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Checks.h"
#include "KitObjects.h"

#if defined(_WIN32)
#  include <thread>

#  include <windows.h>
#else
#  include <dlfcn.h>
#  include <poll.h>
#  include <signal.h>
#  include <sys/wait.h>
#  include <unistd.h>
#endif

namespace Kvr {
namespace Conformance {
namespace {

// What the command line asks for. RunGroup depends on library, only, level and runGroup; the other
// fields matter to the parent alone.
struct Options {
    std::string library;
    std::string only;
    Level level = Level::Contract;
    bool list = false;
    bool json = false;
    std::string junit;
    int timeoutSeconds = 20;
    std::string runGroup;  // set in a child: the group it runs
};

// One check's outcome as the parent holds it. The default status stands until the output of the
// check's group has been read; Run then replaces it, by the reported line or by how the child
// ended.
struct CheckResult {
    std::string status = "crashed";  // pass, fail, crashed, timed out
    std::string expected;
    std::string got;
};

// Decides whether a check takes part. Level::Sound adds its clauses to those of the contract and
// does not replace them. The pattern is a plain, case-sensitive substring of the check's name, its
// clause's id or its group, and one match is enough. Every check must name a clause that
// FindClause knows, since the result is dereferenced at once.
bool Selected(const Options& options, const Check& check) {
    const Clause* clause = FindClause(check.clause);
    if (clause->level == Level::Sound && options.level == Level::Contract) return false;
    if (options.only.empty()) return true;
    for (const std::string& name : {std::string(check.name), std::string(clause->id), std::string(clause->group)})
        if (name.find(options.only) != std::string::npos) return true;
    return false;
}

// Tabs separate the fields and newlines end the records of the child's output, so neither may
// occur inside a text. "a\tb\nc" becomes "a b c".
std::string OneLine(std::string text) {
    std::replace(text.begin(), text.end(), '\t', ' ');
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}

// ---- The child: load the library, run one group, one line per check on `out`. ----

#if defined(_WIN32)
void* LoadLibraryByPath(const std::string& path, std::string& error) {
    HMODULE module = LoadLibraryA(path.c_str());
    if (!module) error = "LoadLibrary failed, error " + std::to_string(GetLastError());
    return reinterpret_cast<void*>(module);
}
void* FindExport(void* library, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}
#else
void* LoadLibraryByPath(const std::string& path, std::string& error) {
    // RTLD_NOW resolves the library's undefined symbols here, so that an unresolved one is a load
    // error with a message and not a crash in the middle of a check. RTLD_LOCAL keeps its symbols
    // from resolving references in libraries loaded later.
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) error = dlerror();
    return library;
}
void* FindExport(void* library, const char* name) { return dlsym(library, name); }
#endif

// Answers 0 once the group's selected checks have run, whether or not they passed, and 3 when the
// library does not load. A failed check shows only in its output line; RunChild takes other exit
// codes for a crash, so a new code here must be added there on both platforms.
int RunGroup(const Options& options, std::FILE* out) {
    std::string error;
    void* library = LoadLibraryByPath(options.library, error);
    if (!library) {
        std::fprintf(out, "load\t%s\n", OneLine(error).c_str());
        return 3;
    }
    Exports exports;
// Expands once for each entry of the list: looks the export up by its name and casts it to the
// declared type of the function. One that is not found stays null and is noted in missing, so the
// group still runs and only the checks that need it stop, through CheckContext::Need.
#define RC_KIT_EXPORT(name)                                                            \
  exports.name = reinterpret_cast<decltype(exports.name)>(FindExport(library, #name)); \
  if (!exports.name) exports.missing.push_back(#name);
#include "ExportList.inc"
#undef RC_KIT_EXPORT
    for (const Check& check : Checks()) {
        // Selection has to agree with the parent's: a check that the parent expects and the child
        // skips has no output line and would be reported as crashed.
        if (FindClause(check.clause)->group != options.runGroup || !Selected(options, check)) continue;
        CheckContext context(exports);
        // An exception that leaves a check becomes its difference, and the loop goes on to the
        // next check. CheckStopped needs no action, as its difference is already recorded.
        // TreeFault does not derive from std::exception, so it has a handler of its own. Expect
        // keeps the first difference, so an exception that follows a recorded one does not replace
        // it.
        try {
            check.run(context);
        } catch (const CheckStopped&) {
        } catch (const TreeFault& fault) {
            context.Expect(false, "no exception",
                           "the tree's exception from " + std::to_string(fault.node) + "." + fault.call);
        } catch (const std::exception& unexpected) {
            context.Expect(false, "no exception", std::string("exception: ") + unexpected.what());
        } catch (...) {
            context.Expect(false, "no exception", "an exception of unknown type");
        }
        // One record: name, status, expected, got. A passing check leaves the last two empty.
        std::fprintf(out, "%s\t%s\t%s\t%s\n", check.name, context.failed ? "fail" : "pass",
                     OneLine(context.firstExpected).c_str(), OneLine(context.firstGot).c_str());
        // Flushed after each check, because a crash in the next one would lose whatever is still
        // in the stdio buffer, and finished checks would then count as crashed.
        std::fflush(out);
    }
    return 0;
}

// ---- The parent: one child per group, its lines read back. ----

struct ChildOutcome {
    // What the child wrote until it ended or was stopped. It is kept after a crash or a timeout
    // too, so that the checks finished before it keep their results.
    std::string text;
    std::string ending;  // "", "crashed: ..." or "timed out"
};

#if defined(_WIN32)
std::string Quoted(const std::string& argument) { return "\"" + argument + "\""; }

// Starts this same program again with --run-group, and the child's Run then goes straight to
// RunGroup with stdout as the pipe. Only the options that choose the checks are handed on; the
// time limit is enforced here and the reports are written by the parent.
ChildOutcome RunChild(const Options& options, const std::string& group) {
    char self[MAX_PATH];
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    std::string command =
        Quoted(self) + " --run-group " + group + " --level " + (options.level == Level::Sound ? "sound" : "contract");
    if (!options.only.empty()) command += " --only " + Quoted(options.only);
    command += " " + Quoted(options.library);
    // The TRUE makes both pipe handles inheritable, which the write end must be for the child to
    // use it as its stdout.
    SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    CreatePipe(&readEnd, &writeEnd, &inherit, 0);
    // The read end belongs to the parent alone, so it is taken out of the inheritance again.
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION process{};
    ChildOutcome outcome;
    // CreateProcessA takes the command line as a non-const pointer, so it gets a writable copy
    // with its own terminating null.
    std::vector<char> line(command.begin(), command.end());
    line.push_back('\0');
    // No error dialog for a crashing child: it must end, and be reported.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) {
        CloseHandle(readEnd);
        CloseHandle(writeEnd);
        outcome.ending = "crashed: the child could not start";
        return outcome;
    }
    // While the parent held a write end of its own, the pipe would not break when the child ends,
    // and PeekNamedPipe would go on reporting it as merely empty.
    CloseHandle(writeEnd);
    // Read while the child runs, so that it never blocks on a full pipe; stop at its end or the limit.
    const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(options.timeoutSeconds) * 1000;
    bool ended = false;
    for (;;) {
        // Looks before reading, because ReadFile on an empty pipe blocks, and a silent, hanging
        // child would then keep the loop from reaching the deadline.
        DWORD available = 0;
        if (!PeekNamedPipe(readEnd, nullptr, 0, nullptr, &available, nullptr)) break;  // the child closed it
        if (available > 0) {
            char buffer[4096];
            DWORD got = 0;
            if (!ReadFile(readEnd, buffer, std::min<DWORD>(available, sizeof(buffer)), &got, nullptr)) break;
            outcome.text.append(buffer, got);
            continue;
        }
        if (ended) break;
        // The wait of up to 10 ms also paces the loop while the child is silent.
        if (WaitForSingleObject(process.hProcess, 10) == WAIT_OBJECT_0) {
            ended = true;  // one more look for what it wrote last
        } else if (GetTickCount64() >= deadline) {
            // TerminateProcess only starts the termination, so the wait after it makes sure that
            // the child is gone before the next group starts.
            TerminateProcess(process.hProcess, 1);
            WaitForSingleObject(process.hProcess, INFINITE);
            outcome.ending = "timed out";
            break;
        }
    }
    if (outcome.ending.empty()) {
        WaitForSingleObject(process.hProcess, INFINITE);
        DWORD code = 0;
        GetExitCodeProcess(process.hProcess, &code);
        // Code 3 is RunGroup's load failure, which the child reports in a line of its own. Other
        // nonzero codes are shown in hexadecimal, the usual form of Windows exception codes: an
        // access violation reads 0xC0000005.
        if (code != 0 && code != 3) {
            char hex[16];
            std::snprintf(hex, sizeof(hex), "0x%08lX", static_cast<unsigned long>(code));
            outcome.ending = std::string("crashed: exit code ") + hex;
        }
    }
    CloseHandle(readEnd);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    return outcome;
}
#else
// Forks and calls RunGroup directly in the child, with no second command line to build or parse.
// The parent collects the output until end of file or the deadline, and then reaps the child to
// learn how it ended.
ChildOutcome RunChild(const Options& options, const std::string& group) {
    ChildOutcome outcome;
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
        outcome.ending = "crashed: no pipe";
        return outcome;
    }
    // Output still buffered at the fork would exist in both processes, and a flush in the child
    // could write it a second time.
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        Options childOptions = options;
        childOptions.runGroup = group;
        std::FILE* out = fdopen(pipeEnds[1], "w");
        const int code = RunGroup(childOptions, out);
        std::fclose(out);
        // _exit skips the exit handlers and static destructors that the child inherited from the
        // parent, and the fclose before it has already written out the results.
        _exit(code);
    }
    // As long as the parent keeps this write end open, read never reports end of file, and every
    // group would run into its time limit.
    close(pipeEnds[1]);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(options.timeoutSeconds);
    bool timedOut = false;
    for (;;) {
        // Worked out anew on each pass, so that the limit covers the whole group and not each
        // single read: 5 s into a limit of 20 s, poll waits at most 15000 ms.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            timedOut = true;
            break;
        }
        pollfd readable{pipeEnds[0], POLLIN, 0};
        // No data in time (0) and an error such as an interrupting signal (-1) both go back to the
        // check of the time left.
        if (poll(&readable, 1, static_cast<int>(left.count())) <= 0) continue;
        char buffer[4096];
        const ssize_t got = read(pipeEnds[0], buffer, sizeof(buffer));
        // 0 is end of file: no process holds the write end any longer.
        if (got <= 0) break;
        outcome.text.append(buffer, static_cast<std::size_t>(got));
    }
    close(pipeEnds[0]);
    // SIGKILL can be neither caught nor ignored, so the waitpid below returns even for a child
    // that hangs.
    if (timedOut) kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    if (timedOut) {
        outcome.ending = "timed out";
    } else if (WIFSIGNALED(status)) {
        outcome.ending = std::string("crashed: signal ") + std::to_string(WTERMSIG(status)) + " (" +
                         strsignal(WTERMSIG(status)) + ")";
    } else if (WEXITSTATUS(status) != 0 && WEXITSTATUS(status) != 3) {
        outcome.ending = "crashed: exit status " + std::to_string(WEXITSTATUS(status));
    }
    return outcome;
}
#endif

// ---- Reports ----

struct ClauseResult {
    // Points into the list behind Clauses(), and the checks below point into Checks(); both lists
    // must stay in place for the whole run.
    const Clause* clause;
    std::vector<std::pair<const Check*, CheckResult>> checks;
    // The status of the first check that did not pass, whatever follows it: pass, fail, crashed
    // gives fail.
    std::string status = "pass";
    std::string check;  // the first check that did not pass
    std::string expected;
    std::string got;
};

std::string JsonText(const std::string& text) {
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof(escaped), "\\u%04x", c);
            quoted += escaped;
        } else {
            quoted += c;
        }
    }
    return quoted + "\"";
}

// Escapes text for a double-quoted attribute. XML 1.0 allows most control characters not even as
// references, so those below 0x20 become spaces.
std::string XmlText(const std::string& text) {
    std::string escaped;
    for (char c : text) {
        switch (c) {
            case '&':
                escaped += "&amp;";
                break;
            case '<':
                escaped += "&lt;";
                break;
            case '>':
                escaped += "&gt;";
                break;
            case '"':
                escaped += "&quot;";
                break;
            default:
                escaped += static_cast<unsigned char>(c) < 0x20 ? ' ' : c;
        }
    }
    return escaped;
}

const char* LevelName(Level level) { return level == Level::Sound ? "sound" : "contract"; }

// Prints a line for each clause, and below one that did not pass its first differing check. The
// status column is 9 wide, the length of "timed out".
void PrintTable(const std::vector<ClauseResult>& results) {
    std::map<std::string, int> counts;
    for (const ClauseResult& result : results) {
        ++counts[result.status];
        std::printf("%-6s %-9s %s%s\n", result.clause->id, result.status.c_str(), result.clause->rule,
                    result.clause->level == Level::Sound ? " [sound]" : "");
        if (result.status != "pass")
            std::printf("       %s: expected %s; got %s\n", result.check.c_str(), result.expected.c_str(),
                        result.got.c_str());
    }
    // Indexing the map with a status that no clause has adds it with the count 0, so each of the
    // four can be printed without a lookup first.
    std::printf("%zu clauses: %d pass, %d fail, %d crashed, %d timed out\n", results.size(), counts["pass"],
                counts["fail"], counts["crashed"], counts["timed out"]);
}

// Ids, groups and check names are printed as they are, unlike the other texts, so the tables
// behind Clauses() and Checks() must keep quotes, backslashes and control characters out of them.
void PrintJson(const Options& options, const std::vector<ClauseResult>& results, bool passed) {
    std::printf("{\"library\": %s, \"level\": \"%s\", \"passed\": %s, \"clauses\": [",
                JsonText(options.library).c_str(), LevelName(options.level), passed ? "true" : "false");
    for (std::size_t i = 0; i < results.size(); ++i) {
        const ClauseResult& result = results[i];
        std::printf(
            "%s\n  {\"id\": \"%s\", \"group\": \"%s\", \"level\": \"%s\", \"rule\": %s, \"status\": \"%s\", "
            "\"checks\": [",
            i ? "," : "", result.clause->id, result.clause->group, LevelName(result.clause->level),
            JsonText(result.clause->rule).c_str(), result.status.c_str());
        for (std::size_t j = 0; j < result.checks.size(); ++j) {
            const auto& [check, outcome] = result.checks[j];
            std::printf("%s{\"name\": \"%s\", \"status\": \"%s\"", j ? ", " : "", check->name, outcome.status.c_str());
            if (outcome.status != "pass")
                std::printf(", \"expected\": %s, \"got\": %s", JsonText(outcome.expected).c_str(),
                            JsonText(outcome.got).c_str());
            std::printf("}");
        }
        std::printf("]}");
    }
    std::printf("\n]}\n");
}

// Writes a test case for each check, not for each clause, so the counts here can exceed the number
// of clauses in the other reports.
bool WriteJunit(const std::string& path, const std::vector<ClauseResult>& results) {
    int failures = 0, errors = 0, tests = 0;
    // Gathered in memory first, because the opening testsuite tag carries the totals, which are
    // known only after the loop.
    std::ostringstream cases;
    for (const ClauseResult& result : results) {
        for (const auto& [check, outcome] : result.checks) {
            ++tests;
            cases << "    <testcase classname=\"" << result.clause->group << "\" name=\"" << result.clause->id << " "
                  << check->name << "\">\n";
            const std::string message = XmlText("expected " + outcome.expected + "; got " + outcome.got);
            // A failure is a difference that the check reported, an unexpected exception included;
            // an error is a check without a result, after a crash or a timeout.
            if (outcome.status == "fail") {
                ++failures;
                cases << "      <failure message=\"" << message << "\"/>\n";
            } else if (outcome.status != "pass") {
                ++errors;
                cases << "      <error message=\"" << XmlText(outcome.status + ": " + outcome.got) << "\"/>\n";
            }
            cases << "    </testcase>\n";
        }
    }
    std::ofstream out(path);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites>\n  <testsuite name=\"regioncatalog-conformance\" "
           "tests=\""
        << tests << "\" failures=\"" << failures << "\" errors=\"" << errors << "\">\n"
        << cases.str() << "  </testsuite>\n</testsuites>\n";
    // False also when the file could not be opened, since the stream then ignores the writes and
    // stays in its failed state.
    return static_cast<bool>(out);
}

// Lists every clause, whatever --level and --only say. A clause without a check has an empty
// fourth field, so the number of columns stays the same.
void PrintList() {
    for (const Clause& clause : Clauses()) {
        std::string names;
        for (const Check& check : Checks())
            if (check.clause == std::string(clause.id)) names += (names.empty() ? "" : ",") + std::string(check.name);
        std::printf("%s\t%s\t%s\t%s\t%s\n", clause.id, LevelName(clause.level), clause.group, names.c_str(),
                    clause.rule);
    }
}

const char* const kUsage =
    "Usage: regioncatalog-conformance [OPTION]... LIBRARY\n"
    "Checks the region catalog library LIBRARY (a path, as dlopen or LoadLibrary takes it) against its\n"
    "contract, clause by clause, each group of checks in a child process of its own.\n"
    "\n"
    "  --level contract|sound  the contract's clauses (the default), or those and the soundness clauses\n"
    "  --only PATTERN          only the clauses whose id, group or check name contains PATTERN\n"
    "  --json                  the report as JSON (regioncatalog-conformance.schema.json) on stdout\n"
    "  --junit FILE            the report also as JUnit XML in FILE\n"
    "  --timeout SECONDS       the time limit of each group (20)\n"
    "  --list                  the clauses: id, level, group, checks, rule, tab-separated\n"
    "  --help, --version       this text, the version\n"
    "\n"
    "Exit status: 0 when every clause of the level passes, 1 when one does not, 2 on a usage error or a\n"
    "library that cannot be loaded.\n";

int Usage() {
    std::fputs(kUsage, stderr);
    return 2;
}

// Serves as parent and as child. Arguments are handled from left to right, so --help or --version
// ends the run only if nothing before it was a usage error.
int Run(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        // An option that needs a value matches its branch only if another argument follows. A
        // trailing "--junit" thus falls through to the usage error, as does a second library.
        const bool hasValue = i + 1 < argc;
        if (argument == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (argument == "--version") {
            std::printf("regioncatalog-conformance %s\n", REGIONCATALOG_VERSION);
            return 0;
        } else if (argument == "--list") {
            options.list = true;
        } else if (argument == "--json") {
            options.json = true;
        } else if (argument == "--junit" && hasValue) {
            options.junit = argv[++i];
        } else if (argument == "--only" && hasValue) {
            options.only = argv[++i];
        } else if (argument == "--timeout" && hasValue) {
            // atoi gives 0 for text that is not a number, so both "--timeout 0" and "--timeout x"
            // mean 1 second.
            options.timeoutSeconds = std::max(1, std::atoi(argv[++i]));
        } else if (argument == "--run-group" && hasValue) {
            options.runGroup = argv[++i];
        } else if (argument == "--level" && hasValue) {
            const std::string level = argv[++i];
            if (level != "contract" && level != "sound") return Usage();
            options.level = level == "sound" ? Level::Sound : Level::Contract;
        } else if (!argument.empty() && argument[0] != '-' && options.library.empty()) {
            options.library = argument;
        } else {
            return Usage();
        }
    }
    // Handled ahead of the test for a library, because listing the clauses needs none.
    if (options.list) {
        PrintList();
        return 0;
    }
    if (options.library.empty()) return Usage();
    if (!options.runGroup.empty()) return RunGroup(options, stdout);

    std::vector<ClauseResult> results;
    std::vector<std::string> groups;
    for (const Check& check : Checks()) {
        if (!Selected(options, check)) continue;
        const Clause* clause = FindClause(check.clause);
        // Groups run in the order in which their first selected check stands in Checks(), each
        // once.
        if (std::find(groups.begin(), groups.end(), clause->group) == groups.end()) groups.push_back(clause->group);
        // Clauses are compared by address, so FindClause must answer the same object each time for
        // an id. Results keep the order in which the checks first name their clauses.
        auto found =
            std::find_if(results.begin(), results.end(), [&](const ClauseResult& r) { return r.clause == clause; });
        if (found == results.end()) found = results.insert(results.end(), ClauseResult{clause, {}, "pass", "", "", ""});
        found->checks.push_back({&check, CheckResult{}});
    }
    // A pattern that matches nothing is an error, because an empty run would otherwise count as
    // passed: all_of is true for an empty list.
    if (results.empty()) {
        std::fprintf(stderr, "regioncatalog-conformance: no clause matches \"%s\"\n", options.only.c_str());
        return 2;
    }
    for (const std::string& group : groups) {
        const ChildOutcome outcome = RunChild(options, group);
        // Keyed by check name, so names must be unique within a group; of two lines with the same
        // name the later would stand for both checks.
        std::map<std::string, CheckResult> lines;
        std::istringstream text(outcome.text);
        std::string line;
        while (std::getline(text, line)) {
            std::vector<std::string> fields;
            std::istringstream split(line);
            std::string field;
            while (std::getline(split, field, '\t')) fields.push_back(field);
            // Each group would meet the same load error, so the first one ends the run, before any
            // report is printed.
            if (fields.size() >= 2 && fields[0] == "load") {
                std::fprintf(stderr, "regioncatalog-conformance: cannot load %s: %s\n", options.library.c_str(),
                             fields[1].c_str());
                return 2;
            }
            // getline yields no field after a trailing tab: the line of a passing check,
            // "name\tpass\t\t", splits into three fields. Filling up to four keeps the accesses
            // below in range.
            fields.resize(4);
            lines[fields[0]] = CheckResult{fields[1], fields[2], fields[3]};
        }
        for (ClauseResult& result : results) {
            if (result.clause->group != group) continue;
            for (auto& [check, outcome_] : result.checks) {
                // A check without a line did not finish. If the second of three checks crashes,
                // the first keeps its result, and the second and third both get the ending of the
                // group.
                const auto reported = lines.find(check->name);
                if (reported != lines.end()) {
                    outcome_ = reported->second;
                } else {
                    const bool timedOut = outcome.ending == "timed out";
                    outcome_.status = timedOut ? "timed out" : "crashed";
                    outcome_.expected = "the group " + group + " to end";
                    // The ending is empty when the child exited with an accepted code before all
                    // its checks had reported, for example because the library called exit(0).
                    outcome_.got = outcome.ending.empty() ? "crashed: no result" : outcome.ending;
                }
                // Only the first check that did not pass sets the clause's status and texts; later
                // ones stay visible in the JSON and JUnit reports.
                if (outcome_.status != "pass" && result.status == "pass") {
                    result.status = outcome_.status;
                    result.check = check->name;
                    result.expected = outcome_.expected;
                    result.got = outcome_.got;
                }
            }
        }
    }
    const bool passed =
        std::all_of(results.begin(), results.end(), [](const ClauseResult& r) { return r.status == "pass"; });
    if (options.json) {
        PrintJson(options, results, passed);
    } else {
        PrintTable(results);
    }
    // Comes after the report on stdout, so that is printed even if the file cannot be written. The
    // exit status is then 2, whether or not the clauses passed.
    if (!options.junit.empty() && !WriteJunit(options.junit, results)) {
        std::fprintf(stderr, "regioncatalog-conformance: cannot write %s\n", options.junit.c_str());
        return 2;
    }
    return passed ? 0 : 1;
}

}  // namespace
}  // namespace Conformance
}  // namespace Kvr

int main(int argc, char** argv) { return Kvr::Conformance::Run(argc, argv); }
