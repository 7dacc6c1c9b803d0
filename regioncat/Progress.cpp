// Progress on stderr, rewritten in place on one line per step.
#include "Progress.h"

#include <cstdio>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Each step is drawn on one stderr line that stays open between calls. Begin opens it when stderr
// is a terminal, and without an open line Advance and End write nothing. Interrupt leaves the line
// with a line break, EndedElsewhere without writing, and ClearForOutput by erasing it.
bool SameTerminal(int first, int second) {
    struct stat a;
    struct stat b;
    // Compares the terminal device itself, so two descriptors opened separately on one terminal
    // still match.
    return isatty(first) == 1 && isatty(second) == 1 && fstat(first, &a) == 0 && fstat(second, &b) == 0 &&
           a.st_rdev == b.st_rdev;
}

}  // namespace

Progress::Progress()
    : shown(isatty(STDERR_FILENO) == 1), sharesTerminalWithStdout(SameTerminal(STDERR_FILENO, STDOUT_FILENO)) {}

void Progress::Draw(const std::string& text) {
    // The escape erases what a longer earlier text would leave behind the new one.
    std::fprintf(stderr, "\r%s\033[K", text.c_str());
    drawing = true;
}

void Progress::Begin(const std::string& name) {
    step = name;
    started = std::chrono::steady_clock::now();
    running = true;
    if (shown) Draw("regioncat: " + step + "...");
}

// With a total of 10,000 it draws at 4096, 8192 and 10,000.
void Progress::Advance(std::size_t done, std::size_t total) {
    // Every 4096th item: a terminal redrawn for each of 70,000 entities would cost more than the work.
    if (!drawing || (done % 4096 != 0 && done != total)) return;
    Draw("regioncat: " + step + "... " + std::to_string(done) + "/" + std::to_string(total));
}

void Progress::End() {
    running = false;
    if (!drawing) return;
    std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
    char time[32];
    std::snprintf(time, sizeof time, ": %.2f s", took.count());
    Draw("regioncat: " + step + time);
    std::fputc('\n', stderr);
    drawing = false;
}

void Progress::Interrupt() {
    if (drawing) std::fputc('\n', stderr);
    running = false;
    drawing = false;
}

void Progress::EndedElsewhere() {
    running = false;
    drawing = false;
}

void Progress::ClearForOutput() {
    if (!drawing || !sharesTerminalWithStdout) return;
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
    // Keeps Advance and End silent until the next Begin.
    drawing = false;
}
