// A catalog document's regions as entities, for regioncat's outputs.
#include "DocumentModel.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "CatalogDocument.h"
#include "CompressedInput.h"
#include "Progress.h"

// Recognises catalog documents by file name and turns a document's parallel arrays into one entity
// per region. The name is tested without regard to case and without opening the file.
bool IsCatalogDocument(const std::string& compressedOrNot) {
    const std::string path = InnerName(compressedOrNot);
    const std::string kExtension = ".json";
    // Without this check, a shorter name would put the start of the comparison before the string's
    // beginning.
    if (path.size() < kExtension.size()) return false;
    return std::equal(
        kExtension.begin(), kExtension.end(), path.end() - kExtension.size(),
        [](char wanted, char given) { return std::tolower(static_cast<unsigned char>(given)) == wanted; });
}

CatalogSource ReadCatalogDocument(const std::string& path, Progress& progress) {
    progress.Begin("reading and checking " + path);
    CatalogDocument document;
    try {
        if (IsCompressed(path)) {
            CheckCatalogDocumentFile(path);
            document = ReadCatalogDocumentText(DecompressedText(path), path);
        } else {
            document = ReadCatalogDocumentFile(path);
        }
    } catch (const DocumentError& error) {
        // Callers thus meet a document's faults as the same error type as a model's; other
        // exceptions pass through unchanged.
        throw ModelReadError(error.what());
    }
    progress.End();
    CatalogSource source;
    source.ids = std::move(document.ids);
    // Sized from source.ids, because document.ids has just been moved from.
    source.entities.resize(source.ids.size());
    for (std::size_t i = 0; i < source.entities.size(); ++i) {
        ModelEntity& entity = source.entities[i];
        entity.dimension = document.dimensions[i];
        entity.tag = document.tags[i];
        entity.name = std::move(document.entityNames[i]);
        for (DocumentGroup& group : document.groups[i])
            entity.physicalGroups.push_back({group.tag, std::move(group.name)});
        // Region i's boundary is the slice between two neighbouring offsets, so there must be one
        // more offset than regions: offsets 0, 2, 5 give region 1 the indices at positions 2, 3
        // and 4.
        entity.boundary.assign(
            document.boundIndices.begin() + static_cast<std::ptrdiff_t>(document.boundOffsets[i]),
            document.boundIndices.begin() + static_cast<std::ptrdiff_t>(document.boundOffsets[i + 1]));
    }
    return source;
}
