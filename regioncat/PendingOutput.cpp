// An output file written beside its path and renamed onto it when complete.
#include "PendingOutput.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "InputChecks.h"
#include "SystemCalls.h"

namespace {

// Text goes into a uniquely named file in the target's folder, and Commit closes that file before
// renaming it. Two members record what is left to undo: the descriptor is -1 once closed, and the
// temporary name is empty once renamed. The destructor reads both, so a failed Commit still
// removes the file.
OutputError SystemError(const std::string& what) { return OutputError(what + ": " + std::strerror(errno)); }

}  // namespace

PendingOutput::PendingOutput(const std::string& path) : target(path) {
    std::string::size_type slash = path.find_last_of('/');
    // "out/a.svg" gives "out/.regioncat-XXXXXX"; a bare "a.svg" gives a name in the current
    // folder.
    temporary = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + ".regioncat-XXXXXX";
    descriptor = CreateUniqueFile(temporary);
    if (descriptor < 0) throw SystemError("cannot write " + target);
}

PendingOutput::~PendingOutput() {
    if (descriptor >= 0) close(descriptor);
    if (!temporary.empty()) unlink(temporary.c_str());
}

void PendingOutput::Write(std::string_view text) {
    while (!text.empty()) {
        ssize_t written = write(descriptor, text.data(), text.size());
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) throw SystemError("cannot write " + target);
        // One write may take only part of the text; the loop sends the rest.
        text.remove_prefix(static_cast<std::size_t>(written));
    }
}

void PendingOutput::Commit() {
    int closed = close(descriptor);
    // Reset before the check, so that the destructor cannot close the number again when this
    // throws.
    descriptor = -1;
    if (closed != 0 || !RenameOnto(temporary, target)) throw SystemError("cannot write " + target);
    temporary.clear();
}
