// Counts of the program's heap use: this program replaces the global operator new and delete, so
// every allocation of the library and of the caller passes through the counters.
#pragma once

#include <cstdint>

namespace rcbench {

struct HeapCounts {
    std::uint64_t allocations;  // blocks allocated so far
    std::int64_t liveBytes;     // bytes requested and not yet freed
    std::int64_t peakBytes;     // the most liveBytes has been since the last ResetPeakBytes
};

HeapCounts CurrentHeapCounts();

// Starts a new peak from the bytes live now.
void ResetPeakBytes();

}  // namespace rcbench
