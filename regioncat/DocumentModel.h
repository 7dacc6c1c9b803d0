// Catalog documents as regioncat reads them: the one document reader's regions (documents/) in the
// form a model's entities take, so that every output of regioncat shows a document as it shows a model.
#pragma once

#include <string>

#include "ModelCatalog.h"

class Progress;

// A catalog document is known by its name: a file ending in .json, or .json.gz, in any case.
bool IsCatalogDocument(const std::string& path);

// Reads, validates and resolves the document at `path` (ReadCatalogDocumentFile, a .json.gz
// decompressed first); nothing is built before all of it is checked. Throws ModelReadError with the
// reader's message.
CatalogSource ReadCatalogDocument(const std::string& path, Progress& progress);
