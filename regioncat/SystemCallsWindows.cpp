// The system calls of SystemCalls.h on Windows. Paths are in the ANSI code page, as main's argv
// gives them.
#include <algorithm>
#include <cctype>
#include <cerrno>

#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include "SystemCalls.h"

std::size_t StdoutTerminalWidth() {
    CONSOLE_SCREEN_BUFFER_INFO console;
    if (!GetConsoleScreenBufferInfo(GetStdHandle(STD_OUTPUT_HANDLE), &console)) return 0;
    return static_cast<std::size_t>(console.srWindow.Right - console.srWindow.Left + 1);
}

// Windows paths are compared without case, as its file systems name files.
std::string FileKey(const std::string& path) {
    HANDLE file = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        BY_HANDLE_FILE_INFORMATION information;
        bool known = GetFileInformationByHandle(file, &information) != 0;
        CloseHandle(file);
        if (known) {
            return "file " + std::to_string(information.dwVolumeSerialNumber) + ":" +
                   std::to_string((static_cast<unsigned long long>(information.nFileIndexHigh) << 32) |
                                  information.nFileIndexLow);
        }
    }
    char full[MAX_PATH];
    DWORD length = GetFullPathNameA(path.c_str(), MAX_PATH, full, nullptr);
    std::string key = length > 0 && length < MAX_PATH ? std::string(full, length) : path;
    std::transform(key.begin(), key.end(), key.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return "path " + key;
}

int CreateUniqueFile(std::string& pattern) {
    // _mktemp_s only names the file; O_EXCL makes it, or fails when another took the name first.
    const std::string unnamed = pattern;
    for (int attempt = 0; attempt < 100; ++attempt) {
        pattern = unnamed;
        if (_mktemp_s(pattern.data(), pattern.size() + 1) != 0) return -1;
        int descriptor =
            _open(pattern.c_str(), _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
        if (descriptor >= 0 || errno != EEXIST) return descriptor;
    }
    errno = EEXIST;
    return -1;
}

bool RenameOnto(const std::string& from, const std::string& to) {
    if (MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
    errno = GetLastError() == ERROR_ACCESS_DENIED ? EACCES : EIO;
    return false;
}

// Windows folders have no execute permission to check: only the read-only attribute says no.
bool FolderIsWritable(const std::string& folder) { return _access(folder.c_str(), 2) == 0; }

// Any regular file may be run: Windows has no execute permission to check either.
bool IsProgramFile(const std::string& path) {
    struct stat status;
    return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}
