// Graphviz's dot found on PATH, and the errors of its runs, the same on every platform.
#include "DotRunner.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "SystemCalls.h"

// Searches the folders of PATH in order and returns the first match, and words the errors that a
// run of dot can end in. The search uses the platform's separators and file name from kDotOnPath.
std::string FindDotProgram() {
    const char* path = std::getenv("PATH");
    std::string folders = path != nullptr ? path : kDotOnPath.withoutPath;
    std::string::size_type start = 0;
    while (start <= folders.size()) {
        // The minimum turns "no further separator" into the end of the string. For "/a:/b" the
        // folders end at 2 and 5, then start becomes 6, past the size, and the loop stops.
        std::string::size_type end = std::min(folders.find(kDotOnPath.pathSeparator, start), folders.size());
        std::string folder = folders.substr(start, end - start);
        start = end + 1;
        if (folder.empty()) continue;
        std::string program = folder + kDotOnPath.folderSeparator + kDotOnPath.fileName;
        if (IsProgramFile(program)) return program;
    }
    throw OutputError(std::string("cannot start Graphviz's dot: no ") + kDotOnPath.fileName + " on PATH (install " +
                      kDotOnPath.package + ")");
}

// Formats the limit with %g so that 60 reads "60" and 0.5 reads "0.5", without trailing zeros.
OutputError LayoutTimedOut(const std::string& path, double layoutTimeout) {
    char limit[32];
    std::snprintf(limit, sizeof limit, "%g", layoutTimeout);
    return OutputError("cannot draw " + path + ": Graphviz's dot did not finish within the layout time limit of " +
                       limit + " s (--layout-timeout); draw less with --region ID [--depth K] or --dimension " +
                       "D[,D...], or raise --layout-timeout");
}

// The colon before the complaint appears only when dot wrote one.
OutputError DotFailed(const std::string& path, const std::string& ending, const std::string& complaint) {
    return OutputError("cannot draw " + path + ": Graphviz's dot failed " + ending +
                       (complaint.empty() ? "" : ": " + complaint));
}
