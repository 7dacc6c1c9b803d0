// The clauses of the contract, the checks that test them, and the exports they call, found by name
// alone in the library under test.
#pragma once

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include <regioncatalog/regioncatalog.h>

namespace Kvr {
namespace Conformance {

enum class Level { Contract, Sound };

/// One rule of docs/contract.md.
struct Clause {
    const char* id;
    const char* group;  // the group whose child process runs its checks
    Level level;
    const char* rule;
};

/// The 22 exports, each null when the library lacks it.
struct Exports {
#define RC_KIT_EXPORT(name) decltype(&::name) name = nullptr;
#include "ExportList.inc"
#undef RC_KIT_EXPORT
    /// Names of the exports the library lacks.
    std::vector<std::string> missing;
};

/// Thrown by a check that cannot go on: the first difference, already recorded.
struct CheckStopped {};

/// What one check found: nothing, or its first difference.
class CheckContext {
public:
    explicit CheckContext(const Exports& exports) : exports(exports) {}
    /// Records the first difference; later ones are dropped. Answers `same`.
    bool Expect(bool same, const std::string& expected, const std::string& got) {
        if (!same && !failed) {
            failed = true;
            firstExpected = expected;
            firstGot = got;
        }
        return same;
    }
    template <class T, class U>
    bool Equal(const T& expected, const U& got, const std::string& what) {
        return Expect(expected == got, what + " " + Text(expected), what + " " + Text(got));
    }
    /// As Expect, but stops the check on a difference.
    void Require(bool same, const std::string& expected, const std::string& got) {
        if (!Expect(same, expected, got)) throw CheckStopped{};
    }
    /// The export, or a stop with the difference "export present".
    template <class F>
    F Need(F function, const char* name) {
        Require(function != nullptr, std::string("export ") + name, "none");
        return function;
    }
    template <class T>
    static std::string Text(const T& value) {
        std::ostringstream out;
        out << value;
        return out.str();
    }
    static std::string Text(const std::vector<std::string>& values);
    static std::string Text(const std::vector<int>& values);
    static std::string Text(const void* pointer) { return pointer ? "a pointer" : "null"; }
    static std::string Text(std::nullptr_t) { return "null"; }
    static std::string Text(bool value) { return value ? "true" : "false"; }

    const Exports& exports;
    bool failed = false;
    std::string firstExpected;
    std::string firstGot;
};

struct Check {
    const char* name;
    const char* clause;
    void (*run)(CheckContext&);
};

const std::vector<Clause>& Clauses();
const std::vector<Check>& Checks();
const Clause* FindClause(const std::string& id);

}  // namespace Conformance
}  // namespace Kvr

#define RC_KIT_CALL(context, name) (context).Need((context).exports.name, #name)
