// The system calls of SystemCalls.h on POSIX systems.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "SystemCalls.h"

// Answers questions about the terminal and about files through POSIX calls, with no state kept
// between them. Failure comes back as a value: 0, -1, false or, in FileKey, a key made from the
// path as given.
std::size_t StdoutTerminalWidth() {
    winsize size{};
    if (isatty(STDOUT_FILENO) != 1 || ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0) return 0;
    return size.ws_col;
}

std::string FileKey(const std::string& path) {
    struct stat status;
    // stat follows symbolic links, so a link and its target get one key.
    if (stat(path.c_str(), &status) == 0) {
        return "file " + std::to_string(status.st_dev) + ":" + std::to_string(status.st_ino);
    }
    std::string::size_type slash = path.find_last_of('/');
    // "a" gives "." and "/a" gives "/", where the plain prefix would be empty.
    std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    char resolved[PATH_MAX];
    if (realpath(folder.c_str(), resolved) == nullptr) return "path " + path;
    return "path " + std::string(resolved) + "/" + name;
}

int CreateUniqueFile(std::string& pattern) {
    int descriptor = mkostemp(pattern.data(), O_CLOEXEC);
    if (descriptor < 0) return -1;
    // mkostemp makes the file readable by its owner alone.
    mode_t mask = umask(0);
    // The umask can only be read by setting it, so it is put back at once.
    umask(mask);
    // A umask of 022 gives 0644.
    fchmod(descriptor, 0666 & ~mask);
    return descriptor;
}

bool RenameOnto(const std::string& from, const std::string& to) { return std::rename(from.c_str(), to.c_str()) == 0; }

// Adding an entry to a folder takes both write and search permission.
bool FolderIsWritable(const std::string& folder) { return access(folder.c_str(), W_OK | X_OK) == 0; }

bool IsProgramFile(const std::string& path) {
    struct stat status;
    // Folders carry execute bits too, hence the regular file test.
    return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) && access(path.c_str(), X_OK) == 0;
}
