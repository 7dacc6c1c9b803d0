// The counting replacement of the global operator new and delete. Each block carries its requested
// size in a header in front of it, so that a free knows what it returns; the header adds 16 bytes
// to every block. The counters are plain integers: the benchmarks run on one thread.
#include "CountingAllocator.h"

#include <cstddef>
#include <cstdlib>
#include <new>

namespace rcbench {
namespace {

constexpr std::size_t kHeaderSize = alignof(std::max_align_t);
static_assert(kHeaderSize >= sizeof(std::size_t), "the header holds the block's size");

HeapCounts counts{0, 0, 0};

void* Allocate(std::size_t size) {
    void* block = std::malloc(size + kHeaderSize);
    if (block == nullptr) throw std::bad_alloc();
    *static_cast<std::size_t*>(block) = size;
    ++counts.allocations;
    counts.liveBytes += static_cast<std::int64_t>(size);
    if (counts.liveBytes > counts.peakBytes) counts.peakBytes = counts.liveBytes;
    return static_cast<char*>(block) + kHeaderSize;
}

void Release(void* memory) noexcept {
    if (memory == nullptr) return;
    void* block = static_cast<char*>(memory) - kHeaderSize;
    counts.liveBytes -= static_cast<std::int64_t>(*static_cast<std::size_t*>(block));
    std::free(block);
}

}  // namespace

HeapCounts CurrentHeapCounts() { return counts; }

void ResetPeakBytes() { counts.peakBytes = counts.liveBytes; }

}  // namespace rcbench

// The library's own news and deletes resolve to these too: the program's definitions come first in
// the dynamic symbol search. The nothrow forms of the standard library call these.
void* operator new(std::size_t size) { return rcbench::Allocate(size); }
void* operator new[](std::size_t size) { return rcbench::Allocate(size); }
void operator delete(void* memory) noexcept { rcbench::Release(memory); }
void operator delete[](void* memory) noexcept { rcbench::Release(memory); }
void operator delete(void* memory, std::size_t) noexcept { rcbench::Release(memory); }
void operator delete[](void* memory, std::size_t) noexcept { rcbench::Release(memory); }
