// A model file's entities as Gmsh reads them: each entity's (dimension, tag), boundary, name and
// physical groups, gathered in one pass so that Gmsh runs only while its console output is kept off
// stdout.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

class Progress;

struct PhysicalGroup {
    int tag;
    std::string name;  // empty when the group has none
};

struct ModelEntity {
    int dimension;
    int tag;
    std::string name;  // Gmsh's entity name, empty when it has none
    std::vector<PhysicalGroup> physicalGroups;
    // Indices into the model's entities, in the order Gmsh lists the boundary, each once.
    std::vector<std::size_t> boundary;
};

// The entities in Gmsh's order: by dimension, then as Gmsh lists them.
using ModelEntities = std::vector<ModelEntity>;

// The model cannot be read; what() names the file and the reason in one line.
class ModelReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads the model with Gmsh, meshing nothing. Gmsh's messages go to stderr when `verbose`, else
// nowhere. Throws ModelReadError for a missing, unreadable or empty (0 bytes) file, a format Gmsh is
// not asked to read, or a file Gmsh refuses; all but the last before Gmsh runs.
ModelEntities ReadModelEntities(const std::string& path, bool verbose, Progress& progress);
