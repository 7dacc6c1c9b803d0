// Counts of the program's heap use: this program replaces the global operator new and delete, so
// every allocation of the library and of the caller passes through the counters.
#pragma once

#include <cstdint>

namespace rcbench {

struct HeapCounts {
    std::uint64_t allocations;  // blocks allocated so far
    std::int64_t liveBytes;     // bytes requested and not yet freed
};

HeapCounts CurrentHeapCounts();

}  // namespace rcbench
