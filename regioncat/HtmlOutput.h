// The explorer page of --html: one self-contained HTML file holding the model's JSON document.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "CatalogRegions.h"

// How the page opens, read by its script.
struct ExplorerSettings {
    std::size_t maxNodes;              // the whole model is drawn only up to this many regions, as pictures are
    std::optional<int32_t> region;     // selected when the page opens
    std::optional<unsigned> depth;     // the neighbourhood's depth; the page's own default when none
    std::vector<uint64_t> dimensions;  // the dimensions shown at first; all when empty
};

// Whether this build holds the page: it has none when configure could not install its graph library.
bool ExplorerPageBuilt();

// The one line that answers --html in a build without the page: how to get it.
extern const char kExplorerPageMissing[];

// Writes the page to `path`, with the catalog's JSON document (what --json prints for `file` and
// `regions`) inside it as data: beside `path`, then renamed onto it, so that a failure leaves `path`
// as it was. Throws OutputError when the file cannot be written.
void WriteHtml(const std::string& file, const std::vector<CatalogRegion>& regions, const ExplorerSettings& settings,
               const std::string& path);

// The page in diff mode: `regions` are both sides' regions in one catalog and `diffData` says what
// changed (DiffPage.h); `title` stands where a model's file name would. As WriteHtml otherwise.
void WriteDiffHtml(const std::string& title, const std::vector<CatalogRegion>& regions,
                   const ExplorerSettings& settings, const std::string& diffData, const std::string& path);
