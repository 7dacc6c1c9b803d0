// The JSON documents of --json, described by regioncat.schema.json.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "CatalogRegions.h"

// {"file", "regions": [region...], "counts": {"0": n, ...}}, regions in catalog order.
nlohmann::ordered_json CatalogJson(const std::string& file, const std::vector<CatalogRegion>& regions);

// {"file", "region": region, "boundingRegions": [region...], "boundedRegions": [region...]}.
nlohmann::ordered_json NeighbourhoodJson(const std::string& file, const RegionNeighbourhood& neighbourhood);

// The document as text. Names that are not UTF-8 (a CAD file's own encoding) get U+FFFD in place of
// their bad bytes instead of failing the output.
std::string JsonText(const nlohmann::ordered_json& document);
