// The calls of regioncat whose form differs between POSIX systems and Windows, each implemented in
// SystemCallsPosix.cpp and SystemCallsWindows.cpp.
#pragma once

#include <cstddef>
#include <string>

// The width of the terminal that stdout is, or 0 when stdout is no terminal.
std::size_t StdoutTerminalWidth();

// What tells files apart: for a file that exists its device and file number, shared by its hard
// links and by the links that point at it; for one that does not, its folder resolved (links and
// "..") and its name. Two paths name the same file when their keys are equal.
std::string FileKey(const std::string& path);

// Makes a new file from `pattern`, whose last six characters "XXXXXX" it replaces, as an ordinary
// new file would be made (permissions as the umask gives them). Answers its descriptor, or -1 with
// errno set.
int CreateUniqueFile(std::string& pattern);

// Renames `from` onto `to`, replacing a file there. False, errno set, on failure.
bool RenameOnto(const std::string& from, const std::string& to);

// Whether a file can be made in `folder`. False, errno set, when not.
bool FolderIsWritable(const std::string& folder);

// Whether `path` is a regular file that this process may run.
bool IsProgramFile(const std::string& path);
