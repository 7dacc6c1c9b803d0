// A reading of catalog documents that builds no DOM, for the documents that are valid: one pass over
// the text checks each value against the schema compiled from catalog.schema.json and fills the
// CatalogDocument as it goes. It only ever accepts. On anything it is not sure of (a violation, a
// duplicate key, a NUL, a number that is not a plain integer, deep nesting, a link that does not
// resolve, bad JSON) it answers nothing, and the reader with its DOM reads the document again for
// its verdict and message, so that every refusal stays that reader's.
#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "CatalogDocument.h"

struct OnePassSchema;

// `schema` (JSON Schema text) compiled for the pass, or null when the pass cannot check it: a keyword
// other than type, properties, required, additionalProperties, items, $ref into $defs, minimum,
// maximum, minLength and annotations, or no members that a catalog document's regions are read from.
std::shared_ptr<const OnePassSchema> CompileOnePassSchema(std::string_view schema);

// The built-in schema compiled once; null when the pass cannot check it.
const OnePassSchema* BuiltInOnePassSchema();

// The document of `text`, read in one pass, or nothing when the pass is not sure that it is valid.
std::optional<CatalogDocument> ReadInOnePass(const OnePassSchema& schema, std::string_view text);
