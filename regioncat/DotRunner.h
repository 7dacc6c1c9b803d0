// Graphviz's dot, found on PATH and run on a picture's DOT text to write its SVG. Finding it and the
// errors are DotRunner.cpp's; running it differs by platform, in DotRunnerPosix.cpp and
// DotRunnerWindows.cpp.
#pragma once

#include <string>

#include "InputChecks.h"

// The path of Graphviz's dot on PATH (empty entries of PATH skipped). Throws OutputError when there is
// none, so that --svg fails before any model is read.
std::string FindDotProgram();

// Lays `dot` out as SVG with the program `dotProgram`, run without a shell, its input and output
// temporary files: the SVG is written next to `path` and renamed onto it, so `path` reaches no
// program, and a failure leaves it as it was. Throws OutputError when dot fails (naming its first
// line of complaint), when it runs longer than `layoutTimeout` seconds (it is then killed and reaped),
// or when the file cannot be written.
void WriteSvg(const std::string& dot, const std::string& path, const std::string& dotProgram, double layoutTimeout);

// The default of --layout-timeout, in seconds.
constexpr double kDefaultLayoutTimeout = 60;

// ---- What the platform's runner holds and uses ----

// How dot stands on this platform's PATH: the separator between PATH's folders, the folders searched
// when there is no PATH, the separator between a folder and a file name, dot's file name, and the
// package to install for it.
struct DotOnPath {
    char pathSeparator;
    const char* withoutPath;
    char folderSeparator;
    const char* fileName;
    const char* package;
};
extern const DotOnPath kDotOnPath;

// The error of a layout that ran past `layoutTimeout` seconds: it names the limit and how to draw less.
OutputError LayoutTimedOut(const std::string& path, double layoutTimeout);

// The error of a run of dot that failed: `ending` says how ("with exit status 3"), `complaint` is the
// first line it wrote to stderr, or "".
OutputError DotFailed(const std::string& path, const std::string& ending, const std::string& complaint);
