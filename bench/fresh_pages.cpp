// What a first write to fresh memory costs, as the arrays call pays it for its rows: 256 MiB mapped,
// written once a page and unmapped, in 4 KiB pages and with huge pages advised, each straight after
// the last unmapping and after a pause. On a virtual machine that hands freed memory back to its
// host, a pause lets the freed huge pages go back, and the host must supply them again.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <initializer_list>

#include <sys/mman.h>
#include <unistd.h>

namespace {

constexpr std::size_t kBytes = std::size_t{256} << 20;
constexpr std::size_t kHugePage = std::size_t{2} << 20;

double MillisecondsToWrite(bool hugePages) {
    const auto start = std::chrono::steady_clock::now();
    void* mapped = mmap(nullptr, kBytes + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return -1;
    const auto address = reinterpret_cast<std::uintptr_t>(mapped);
    auto* const aligned = reinterpret_cast<volatile char*>((address + kHugePage - 1) / kHugePage * kHugePage);
    if (hugePages) madvise(const_cast<char*>(aligned), kBytes, MADV_HUGEPAGE);
    for (std::size_t offset = 0; offset < kBytes; offset += 4096) aligned[offset] = 1;
    const auto end = std::chrono::steady_clock::now();
    munmap(mapped, kBytes + kHugePage);
    return std::chrono::duration<double, std::milli>(end - start).count();
}

}  // namespace

int main() {
    constexpr int kRuns = 5;
    for (const bool hugePages : {false, true}) {
        for (const unsigned pause : {0u, 3u}) {
            MillisecondsToWrite(hugePages);
            std::printf("%-16s %s:", hugePages ? "huge pages" : "4 KiB pages", pause ? "after 3 s" : "at once  ");
            for (int run = 0; run < kRuns; ++run) {
                if (pause) sleep(pause);
                std::printf(" %7.1f", MillisecondsToWrite(hugePages));
            }
            std::printf("  ms per 256 MiB\n");
        }
    }
    return 0;
}
