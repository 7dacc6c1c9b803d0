// Graphviz's dot on Windows: found as dot.exe on PATH, run with CreateProcess (no shell, no command
// interpreter), reading its input from a temporary file and writing the SVG into the pending output,
// so that the output path reaches no program.
#include <algorithm>
#include <memory>

#include <windows.h>
#include <io.h>

#include "DotRunner.h"
#include "PendingOutput.h"

const DotOnPath kDotOnPath{';', "", '\\', "dot.exe", "Graphviz"};

namespace {

OutputError WindowsError(const std::string& what) {
    return OutputError(what + ": Windows error " + std::to_string(GetLastError()));
}

struct CloseHandleOf {
    void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using Handle = std::unique_ptr<void, CloseHandleOf>;

// A temporary file that dot inherits as one of its standard streams, deleted when closed.
Handle InheritableTemporaryFile() {
    char folder[MAX_PATH + 1];
    char name[MAX_PATH + 1];
    if (GetTempPathA(sizeof folder, folder) == 0 || GetTempFileNameA(folder, "rcd", 0, name) == 0)
        throw WindowsError("cannot make a temporary file for dot");
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE file =
        CreateFileA(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    &inherited, CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE) throw WindowsError("cannot make a temporary file for dot");
    return Handle(file);
}

void WriteAll(HANDLE file, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        DWORD written = 0;
        DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(text.size() - done, 1 << 20));
        if (!WriteFile(file, text.data() + done, chunk, &written, nullptr))
            throw WindowsError("cannot write dot's input");
        done += written;
    }
    SetFilePointer(file, 0, nullptr, FILE_BEGIN);
}

// The first line that dot wrote to its stderr, or "".
std::string FirstLine(HANDLE file) {
    SetFilePointer(file, 0, nullptr, FILE_BEGIN);
    char text[512];
    DWORD read = 0;
    if (!ReadFile(file, text, sizeof text, &read, nullptr)) return "";
    std::string line(text, read);
    return line.substr(0, line.find_first_of("\r\n"));
}

}  // namespace

void WriteSvg(const std::string& dot, const std::string& path, const std::string& dotProgram, double layoutTimeout) {
    Handle input = InheritableTemporaryFile();
    WriteAll(input.get(), dot);
    Handle complaints = InheritableTemporaryFile();
    PendingOutput output(path);
    HANDLE svg = nullptr;
    if (!DuplicateHandle(GetCurrentProcess(), reinterpret_cast<HANDLE>(_get_osfhandle(output.Descriptor())),
                         GetCurrentProcess(), &svg, 0, TRUE, DUPLICATE_SAME_ACCESS)) {
        throw WindowsError("cannot write " + path);
    }
    Handle svgCopy(svg);

    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input.get();
    startup.hStdOutput = svg;
    startup.hStdError = complaints.get();
    // Windows file names hold no quotes, so quoting the program is enough.
    std::string commandLine = "\"" + dotProgram + "\" -Tsvg";
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(dotProgram.c_str(), commandLine.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                        nullptr, &startup, &process)) {
        throw WindowsError("cannot start Graphviz's dot (" + dotProgram + ")");
    }
    Handle thread(process.hThread);
    Handle child(process.hProcess);
    DWORD status = 1;
    // INFINITE is the largest DWORD: a longer limit waits one millisecond less than that.
    const double milliseconds = layoutTimeout * 1000.0;
    DWORD waited =
        WaitForSingleObject(child.get(), milliseconds < INFINITE ? static_cast<DWORD>(milliseconds) : INFINITE - 1);
    if (waited == WAIT_TIMEOUT) {
        TerminateProcess(child.get(), 1);
        WaitForSingleObject(child.get(), INFINITE);
        throw LayoutTimedOut(path, layoutTimeout);
    }
    if (waited != WAIT_OBJECT_0 || !GetExitCodeProcess(child.get(), &status)) throw WindowsError("cannot wait for dot");
    if (status != 0) {
        std::string complaint = FirstLine(complaints.get());
        throw DotFailed(path, "with exit status " + std::to_string(status), complaint);
    }
    svgCopy.reset();
    output.Commit();
}
