// A regioncat built without zlib (the Windows build: Debian has no zlib for MinGW) refuses
// compressed inputs, naming what to do instead.
#include "CompressedInput.h"
#include "ModelEntities.h"

namespace {

[[noreturn]] void Refuse(const std::string& path) {
    throw ModelReadError(path +
                         ": compressed, and this regioncat is built without zlib: decompress it first (gzip -dk)");
}

}  // namespace

void DecompressInto(const std::string& path, int) { Refuse(path); }

std::string DecompressedText(const std::string& path) { Refuse(path); }
