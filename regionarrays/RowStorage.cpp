#include "RowStorage.h"

#include <cstdint>
#include <new>

#ifdef __linux__
#  include <sys/mman.h>
#endif

namespace Kvr {
namespace RegionArrays {

namespace {

#ifdef __linux__
constexpr std::size_t kHugePage = std::size_t{2} << 20;

// A mapping aligned on a huge page, whose pages the system may make huge ones; null when none is
// to be had.
void* MapHugePages(std::size_t bytes) {
    const std::size_t span = bytes + kHugePage;
    void* mapped = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return nullptr;
    char* const start = static_cast<char*>(mapped);
    const auto address = reinterpret_cast<std::uintptr_t>(start);
    char* const aligned = start + ((kHugePage - address % kHugePage) % kHugePage);
    if (aligned > start) munmap(start, static_cast<std::size_t>(aligned - start));
    char* const end = start + span;
    if (aligned + bytes < end) munmap(aligned + bytes, static_cast<std::size_t>(end - (aligned + bytes)));
    // Advice only: without huge pages the mapping still serves.
    madvise(aligned, bytes, MADV_HUGEPAGE);
    return aligned;
}
#endif

}  // namespace

void* RowStorage::Allocate(std::size_t bytes) {
    Release();
#ifdef __linux__
    if (bytes >= kHugePage) {
        // The rounding and the alignment slack below must not wrap around.
        if (bytes > SIZE_MAX - 2 * kHugePage) throw std::bad_alloc();
        const std::size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
        data = MapHugePages(rounded);
        if (data == nullptr) throw std::bad_alloc();
        mappedBytes = rounded;
        return data;
    }
#endif
    data = ::operator new(bytes);
    return data;
}

void RowStorage::Release() noexcept {
#ifdef __linux__
    if (mappedBytes != 0) {
        munmap(data, mappedBytes);
        data = nullptr;
        mappedBytes = 0;
        return;
    }
#endif
    ::operator delete(data);
    data = nullptr;
}

}  // namespace RegionArrays
}  // namespace Kvr
