// The explorer page: the build's page template with the settings and the JSON document put in as
// script data, the document written straight into the file as it is produced.
#include "HtmlOutput.h"

#include <string_view>

#include <nlohmann/json.hpp>

#include "ExplorerPage.h"
#include "JsonOutput.h"
#include "PendingOutput.h"

namespace {

// Inside a <script> element only text starting with '<' can end it early ("</script") or change how
// it is read ("<!--"). JSON has '<' only inside strings, where \u003c is the same character.
void WriteScriptData(PendingOutput& out, std::string_view json) {
    for (std::size_t found = json.find('<'); found != std::string_view::npos; found = json.find('<')) {
        out.Write(json.substr(0, found));
        out.Write("\\u003c");
        json.remove_prefix(found + 1);
    }
    out.Write(json);
}

std::string SettingsJson(const ExplorerSettings& settings) {
    nlohmann::json json{{"maxNodes", settings.maxNodes}};
    if (settings.region) json["region"] = *settings.region;
    if (settings.depth) json["depth"] = *settings.depth;
    if (!settings.dimensions.empty()) json["dimensions"] = settings.dimensions;
    return json.dump();
}

}  // namespace

bool ExplorerPageBuilt() { return !kExplorerPage.beforeSettings.empty(); }

const char kExplorerPageMissing[] =
    "--html: this regioncat was built without its explorer page, whose graph library npm could not install; "
    "install Node.js and npm, then configure and build regioncat again (configure runs npm ci in the build tree)";

namespace {

void WritePage(const std::string& file, const std::vector<CatalogRegion>& regions, const ExplorerSettings& settings,
               std::string_view diffData, const std::string& path) {
    PendingOutput out(path);
    out.Write(kExplorerPage.beforeSettings);
    WriteScriptData(out, SettingsJson(settings));
    out.Write(kExplorerPage.beforeModel);
    JsonWriter model([&out](std::string_view text) { out.Write(text); }, JsonWriter::Layout::kIndented, true);
    WriteCatalogJson(model, file, regions);
    model.Finish();
    out.Write(kExplorerPage.beforeDiff);
    WriteScriptData(out, diffData);
    out.Write(kExplorerPage.afterDiff);
    out.Commit();
}

}  // namespace

void WriteHtml(const std::string& file, const std::vector<CatalogRegion>& regions, const ExplorerSettings& settings,
               const std::string& path) {
    WritePage(file, regions, settings, "null", path);
}

void WriteDiffHtml(const std::string& title, const std::vector<CatalogRegion>& regions,
                   const ExplorerSettings& settings, const std::string& diffData, const std::string& path) {
    WritePage(title, regions, settings, diffData, path);
}
