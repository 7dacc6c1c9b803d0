// Decompressing with zlib, which reads a file of several gzip members as one, as gzip -d does.
#include "CompressedInput.h"

#include <cerrno>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include "ModelEntities.h"

namespace {

struct CloseGzip {
    void operator()(gzFile_s* file) const { gzclose(file); }
};

// Calls `take` with each decompressed chunk of `path`, in order.
template <typename Take>
void Decompress(const std::string& path, Take take) {
    // zlib reads a file without gzip's header as it is: a .gz that is none is refused instead.
    unsigned char magic[2] = {0, 0};
    int raw = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (raw < 0) throw ModelReadError(path + ": " + std::strerror(errno));
    ssize_t got = read(raw, magic, sizeof magic);
    close(raw);
    if (got != 2 || magic[0] != 0x1f || magic[1] != 0x8b) {
        throw ModelReadError(path + ": not gzip-compressed, though its name ends in .gz");
    }
    std::unique_ptr<gzFile_s, CloseGzip> file(gzopen(path.c_str(), "rb"));
    if (!file) throw ModelReadError(path + ": " + std::strerror(errno));
    std::size_t total = 0;
    for (;;) {
        char buffer[65536];
        int n = gzread(file.get(), buffer, sizeof buffer);
        if (n < 0) {
            int code = 0;
            std::string reason = gzerror(file.get(), &code);
            if (code == Z_ERRNO) reason = std::strerror(errno);
            if (reason.rfind(path + ": ", 0) == 0) reason.erase(0, path.size() + 2);
            throw ModelReadError(path + ": cannot decompress it: " + reason);
        }
        if (n == 0) break;
        take(buffer, static_cast<std::size_t>(n));
        total += static_cast<std::size_t>(n);
    }
    // gzread answers 0 on a stream cut short too; only gzerror tells it from the end.
    int code = Z_OK;
    std::string reason = gzerror(file.get(), &code);
    if (reason.rfind(path + ": ", 0) == 0) reason.erase(0, path.size() + 2);  // zlib names the file too
    if (code != Z_OK) throw ModelReadError(path + ": cannot decompress it: " + reason);
    if (total == 0) throw ModelReadError(path + ": empty once decompressed (0 bytes)");
}

}  // namespace

void DecompressInto(const std::string& path, int descriptor) {
    Decompress(path, [&](const char* bytes, std::size_t size) {
        while (size > 0) {
            ssize_t written = write(descriptor, bytes, size);
            if (written < 0 && errno == EINTR) continue;
            if (written < 0) throw ModelReadError(path + ": cannot decompress it: " + std::strerror(errno));
            bytes += written;
            size -= static_cast<std::size_t>(written);
        }
    });
}

std::string DecompressedText(const std::string& path) {
    std::string text;
    Decompress(path, [&](const char* bytes, std::size_t size) { text.append(bytes, size); });
    return text;
}
