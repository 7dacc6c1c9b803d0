// Progress on stderr, rewritten in place on one line per step.
#include "Progress.h"

#include <cstdio>
#include <unistd.h>

Progress::Progress() : shown(isatty(STDERR_FILENO) == 1) {}

void Progress::Begin(const std::string& name) {
    step = name;
    started = std::chrono::steady_clock::now();
    running = true;
    if (shown) std::fprintf(stderr, "regioncat: %s...", step.c_str());
}

void Progress::Advance(std::size_t done, std::size_t total) {
    // Every 4096th item: a terminal redrawn for each of 70,000 entities would cost more than the work.
    if (!shown || (done % 4096 != 0 && done != total)) return;
    std::fprintf(stderr, "\rregioncat: %s... %zu/%zu", step.c_str(), done, total);
}

void Progress::End() {
    running = false;
    if (!shown) return;
    std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
    std::fprintf(stderr, "\rregioncat: %s: %.2f s\033[K\n", step.c_str(), took.count());
}

void Progress::Interrupt() {
    if (shown && running) std::fputc('\n', stderr);
    running = false;
}
