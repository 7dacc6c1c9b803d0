// Running regioncat as a user runs it, for every section of its tests: the program with arguments
// and an environment of its own, its streams as pipes or a terminal, and the files the tests share.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

inline const std::string kModels = REGIONCAT_MODELS_DIR;
inline const std::string kExpected = REGIONCAT_EXPECTED_DIR;
inline const std::string kScratch = SCRATCH_DIR;

struct ProgramRun {
    int exitCode;
    std::string out;
    std::string err;
};

// Which stream of regioncat is a terminal; the others are pipes. A terminal stdout is 50 columns wide.
enum class Terminal { kNone, kStderr, kStdout };

// Runs regioncat with `arguments`, its environment ours plus `environment` ("NAME=value" each).
ProgramRun RunRegioncat(const std::vector<std::string>& arguments, const std::vector<std::string>& environment = {},
                        Terminal terminal = Terminal::kNone);

// Runs regioncat with `arguments` on the shipped model, two-boxes.geo.
ProgramRun RunOnTwoBoxes(std::vector<std::string> arguments);

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& text);

// The JSON document on a run's stdout, parsed, and kept for the schema check that runs after the
// tests (regioncat_json_schema), under the name of the test that got it.
nlohmann::json KeptJson(const ProgramRun& run);

// A sample of Gmsh's, as unpacked into the build folder.
std::string SamplePath(const std::string& name);

// A file of the tests' scratch folder, kScratch.
std::string Scratch(const std::string& name);
