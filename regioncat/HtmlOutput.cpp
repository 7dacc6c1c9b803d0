// The explorer page: the build's page template with the settings and the JSON document put in as
// script data, written next to its destination and renamed into place.
#include "HtmlOutput.h"

#include "ExplorerPage.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string_view>

namespace {

// Inside a <script> element only text starting with '<' can end it early ("</script") or change how
// it is read ("<!--"). JSON has '<' only inside strings, where \u003c is the same character.
void WriteScriptData(std::ostream& out, std::string_view json) {
    std::size_t start = 0;
    for (std::size_t found = json.find('<'); found != std::string_view::npos; found = json.find('<', start)) {
        out << json.substr(start, found - start) << "\\u003c";
        start = found + 1;
    }
    out << json.substr(start);
}

// Takes errno before the partial file is removed.
[[noreturn]] void FailWriting(const std::string& path, const std::string& partial) {
    std::runtime_error error("cannot write " + path + ": " + std::strerror(errno));
    std::remove(partial.c_str());
    throw error;
}

}  // namespace

void WriteHtml(const std::string& jsonDocument, const ExplorerSettings& settings, const std::string& path) {
    const std::string partial = path + ".partial";
    {
        std::ofstream file(partial, std::ios::binary | std::ios::trunc);
        if (!file) FailWriting(path, partial);
        file << kExplorerPage.beforeSettings;
        WriteScriptData(file, nlohmann::json{{"maxNodes", settings.maxNodes}}.dump());
        file << kExplorerPage.beforeModel;
        WriteScriptData(file, jsonDocument);
        file << kExplorerPage.afterModel;
        file.close();
        if (!file) FailWriting(path, partial);
    }
    if (std::rename(partial.c_str(), path.c_str()) != 0) FailWriting(path, partial);
}
