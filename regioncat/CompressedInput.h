// Inputs compressed with gzip, as Debian ships Gmsh's samples: known by a name ending in .gz, read as
// the name before it says (t1.geo.gz as a .geo script, m.json.gz as a catalog document).
#pragma once

#include <string>

// Whether `path` ends in .gz, in any case.
inline bool IsCompressed(const std::string& path) {
    const std::string::size_type size = path.size();
    return size > 3 && path[size - 3] == '.' && (path[size - 2] | 0x20) == 'g' && (path[size - 1] | 0x20) == 'z';
}

// The name that says what `path` holds: `path` without its .gz, or `path` itself.
inline std::string InnerName(const std::string& path) {
    return IsCompressed(path) ? path.substr(0, path.size() - 3) : path;
}

// Decompresses the gzip file `path` into the open file `descriptor`. Throws ModelReadError naming
// `path`: a file that is no gzip, one cut short or broken, one that holds nothing, or a build of
// regioncat without zlib.
void DecompressInto(const std::string& path, int descriptor);

// The decompressed content of the gzip file `path`. Throws ModelReadError as DecompressInto does.
std::string DecompressedText(const std::string& path);
