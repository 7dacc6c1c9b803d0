// A model file's entities as Gmsh reads them: each entity's (dimension, tag), boundary, name and
// physical groups, gathered in one pass so that Gmsh runs only while its console output is kept off
// stdout.
#pragma once

#include <string>

#include "ModelEntities.h"

class Progress;

// Reads the model with Gmsh, meshing nothing, in a child process that is stopped once `timeout`
// seconds have passed. Gmsh's messages go to stderr when `verbose`, else nowhere. Throws
// ModelReadError for a missing, unreadable or empty (0 bytes) file, a format Gmsh is not asked to
// read (all before Gmsh runs), a file Gmsh refuses, and a read that ends Gmsh or runs past `timeout`.
ModelEntities ReadModelEntities(const std::string& path, bool verbose, double timeout, Progress& progress);

// The default of --timeout, in seconds: reading, not meshing, the largest models takes a minute at
// most, and a script that loops is stopped.
constexpr double kDefaultReadTimeout = 300;
