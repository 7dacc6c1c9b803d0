// A model file's entities as Gmsh reads them: each entity's (dimension, tag), boundary, name and
// physical groups, gathered in one pass so that Gmsh runs only while its console output is kept off
// stdout.
#pragma once

#include <string>

#include "ModelEntities.h"

class Progress;

// Reads the model with Gmsh, meshing nothing. Gmsh's messages go to stderr when `verbose`, else
// nowhere. Throws ModelReadError for a missing, unreadable or empty (0 bytes) file, a format Gmsh is
// not asked to read, or a file Gmsh refuses; all but the last before Gmsh runs.
ModelEntities ReadModelEntities(const std::string& path, bool verbose, Progress& progress);
