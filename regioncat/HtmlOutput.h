// The explorer page of --html: one self-contained HTML file holding the model's JSON document.
#pragma once

#include <cstddef>
#include <string>

// The page's own settings, read by its script.
struct ExplorerSettings {
    std::size_t maxNodes;  // the whole model is drawn only up to this many regions, as pictures are
};

// Writes the page to `path`, with `jsonDocument` (the text of --json) inside it as data. Throws
// std::runtime_error when the file cannot be written.
void WriteHtml(const std::string& jsonDocument, const ExplorerSettings& settings, const std::string& path);
