// Progress of the slow steps on stderr, shown only when stderr is a terminal: a pipe or a log file
// gets nothing. The line never shares the terminal with the output: see ClearForOutput.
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
    // Forgets the step under way, as ended: a child process that shares the terminal took it over
    // (its copy of this object went on drawing) and ended it.
    void EndedElsewhere();
    // Called before anything goes to stdout. When stdout is the terminal that shows the progress, the
    // open line is cleared and the rest of the step draws nothing, so the output starts on a line of
    // its own and no progress lands inside it.
    void ClearForOutput();

private:
    // Writes `text` from the start of the line and clears the rest of it.
    void Draw(const std::string& text);

    bool shown;
    bool sharesTerminalWithStdout;
    bool running = false;
    bool drawing = false;  // the step's line is open on the terminal
    std::string step;
    std::chrono::steady_clock::time_point started;
};
