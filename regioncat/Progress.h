// Progress of the slow steps on stderr, shown only when stderr is a terminal: a pipe or a log file
// gets nothing.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>

class Progress {
public:
    Progress();

    // Starts a step and shows its name.
    void Begin(const std::string& step);
    // Shows how far the step is; cheap enough to call for every item.
    void Advance(std::size_t done, std::size_t total);
    // Ends the step with the time it took.
    void End();
    // Ends the line of a step that failed, so that the error message starts on a line of its own.
    void Interrupt();

private:
    bool shown;
    bool running = false;
    std::string step;
    std::chrono::steady_clock::time_point started;
};
