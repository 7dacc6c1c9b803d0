// A regioncat built without Gmsh (the Windows build, or a build where libgmsh is not found) reads
// catalog documents alone: any other file is refused, naming why.
#include "GmshModel.h"

ModelEntities ReadModelEntities(const std::string& path, bool, double, Progress&) {
    throw ModelReadError(path +
                         ": not a catalog document (.json): this regioncat is built without Gmsh and reads catalog "
                         "documents alone");
}
