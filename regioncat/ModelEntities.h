// What regioncat knows of each region beside the catalog: the entity of a model that Gmsh reads, or
// the region of a catalog document. One form for both, so that every output shows either alike.
#pragma once

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

struct PhysicalGroup {
    int tag;
    std::string name;  // empty when the group has none
};

struct ModelEntity {
    int dimension;
    std::optional<int> tag;  // always for a model's entity; a catalog document may give none
    std::string name;        // the entity's own name, empty when it has none
    std::vector<PhysicalGroup> physicalGroups;
    // Indices into the entities, in the boundary's order: for a model each once, for a document as
    // the document lists them.
    std::vector<std::size_t> boundary;
};

// A model's entities in Gmsh's order (by dimension, then as Gmsh lists them), or a document's
// regions in its order.
using ModelEntities = std::vector<ModelEntity>;

// The model or document cannot be read; what() names the file and the reason in one line.
class ModelReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The tag as the table and the pictures show it: empty when there is none.
inline std::string TagText(const ModelEntity& entity) { return entity.tag ? std::to_string(*entity.tag) : ""; }
