// Catalog documents (catalog.schema.json): a catalog written by any producer, read into the form a
// model's entities take, so that every output of regioncat shows a document as it shows a model.
#pragma once

#include <string>

#include "ModelCatalog.h"

class Progress;

// A catalog document is known by its name: a file ending in .json, or .json.gz, in any case.
bool IsCatalogDocument(const std::string& path);

// Reads, validates and resolves the document at `path`; nothing is built before all of it is
// checked. Throws ModelReadError, in one line: the path, the JSON pointer of the first bad value
// (in quotes, "" being the whole document) and why. Checked in this order: the file (missing,
// unreadable, 0 bytes), the JSON itself, the schema, then the links: an id listed twice (or with two
// dimensions), a name that is not the id as text, a group of another dimension than its region's,
// a bounding id that is no region of the document.
CatalogSource ReadCatalogDocument(const std::string& path, Progress& progress);

// The document's JSON Schema as built into regioncat (catalog.schema.json).
extern const char kCatalogSchema[];
