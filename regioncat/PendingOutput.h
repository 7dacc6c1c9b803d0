// An output file written beside its path and renamed onto it only when complete, so that a failure
// leaves the path as it was: the SVG picture and the explorer page.
#pragma once

#include <string>
#include <string_view>

class PendingOutput {
public:
    // Makes the temporary file in `path`'s folder, so that the rename is atomic. Throws OutputError
    // naming `path`.
    explicit PendingOutput(const std::string& path);
    // Removes the temporary file unless it was committed.
    ~PendingOutput();
    PendingOutput(const PendingOutput&) = delete;
    PendingOutput& operator=(const PendingOutput&) = delete;

    int Descriptor() const { return descriptor; }
    // Appends `text` to the file. Throws OutputError naming the path.
    void Write(std::string_view text);
    // Closes the file and renames it onto the path. Throws OutputError naming the path.
    void Commit();

private:
    std::string target;
    std::string temporary;
    int descriptor;
};
