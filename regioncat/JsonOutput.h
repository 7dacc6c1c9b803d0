// The JSON documents of --json, described by regioncat.schema.json, written as they are produced.
#pragma once

#include <string>
#include <vector>

#include "CatalogRegions.h"
#include "JsonWriter.h"

// {"file", "regions": [region...], "counts": {"0": n, ...}}, regions in catalog order.
void WriteCatalogJson(JsonWriter& out, const std::string& file, const std::vector<CatalogRegion>& regions);

// {"file", "region": region, "boundingRegions": [region...], "boundedRegions": [region...]}.
void WriteNeighbourhoodJson(JsonWriter& out, const std::string& file, const RegionNeighbourhood& neighbourhood);
