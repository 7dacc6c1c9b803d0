// The one reader of catalog documents (catalog.schema.json), for regioncat and the Python package
// alike: a document read, checked against the built-in schema and its links resolved, so that both
// give every document the same verdict and every refusal the same message.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

struct DocumentGroup {
    int32_t tag;
    std::string name;  // empty when the group has none
};

inline bool operator==(const DocumentGroup& left, const DocumentGroup& right) {
    return left.tag == right.tag && left.name == right.name;
}

// Each region of a document, in the document's order; every link resolved to a region's position.
struct CatalogDocument {
    std::vector<int32_t> ids;
    std::vector<int> dimensions;
    std::vector<std::optional<int32_t>> tags;
    std::vector<std::string> entityNames;  // empty when the region has none
    std::vector<std::vector<DocumentGroup>> groups;
    // Region i is bounded by the regions at boundIndices[boundOffsets[i]] up to boundOffsets[i + 1],
    // in the document's order, a repeated id as often as it is listed.
    std::vector<std::size_t> boundOffsets;
    std::vector<std::size_t> boundIndices;
    // The positions of the regions that have "data" other than null, which the reader leaves as it is
    // written: a reader that keeps it reads it from the text.
    std::vector<std::size_t> withData;
};

inline bool operator==(const CatalogDocument& left, const CatalogDocument& right) {
    return left.ids == right.ids && left.dimensions == right.dimensions && left.tags == right.tags &&
           left.entityNames == right.entityNames && left.groups == right.groups &&
           left.boundOffsets == right.boundOffsets && left.boundIndices == right.boundIndices &&
           left.withData == right.withData;
}

// A refusal, in one line: where (the path, or the name given to a text), the JSON pointer of the first
// bad value in quotes ("" being the whole document) and why.
class DocumentError : public std::runtime_error {
public:
    // A file that cannot be read (with its errno, 0 when none applies) is told from a bad document.
    DocumentError(const std::string& message, bool fileProblem, int error)
        : std::runtime_error(message), fileProblem(fileProblem), error(error) {}

    bool FileProblem() const { return fileProblem; }
    int Errno() const { return error; }

private:
    bool fileProblem;
    int error;
};

// Reads the document at `path`, refusing at once anything that is not a regular file. Checked in
// this order: the file (missing, unreadable, not regular, 0 bytes), the JSON itself, the schema, then
// the links: an id listed twice (or with two dimensions), a name that is not the id as text, a group
// of another dimension than its region's, a bounding id that is no region of the document. Throws
// DocumentError; nothing is kept of a refused document.
CatalogDocument ReadCatalogDocumentFile(const std::string& path);

// The file checks of ReadCatalogDocumentFile alone, for a reader of its own (one that decompresses).
void CheckCatalogDocumentFile(const std::string& path);

// The same checks on a document's UTF-8 text; `source` names it in messages. A valid document is read
// in one pass without a DOM where that pass is sure of it (OnePassReader.h), any other by
// ReadCatalogDocumentTextWithDom.
CatalogDocument ReadCatalogDocumentText(std::string_view text, const std::string& source);

// The reader that parses the document whole, checks it with the schema validator and gives every
// verdict and message; for a valid document, the same CatalogDocument as the one pass.
CatalogDocument ReadCatalogDocumentTextWithDom(std::string_view text, const std::string& source);

// The document's JSON Schema as built in (catalog.schema.json).
extern const char kCatalogSchema[];
