// Storage for rows of arrays that are written whole before they are read: never zeroed by us, and,
// when large, mapped on its own in pages of 2 MiB where the system gives them. A read of a large
// catalog otherwise writes tens of megabytes of fresh pages that the heap had handed back after the
// last read, and takes a page fault every 4 KiB, which costs more than reading the catalog.
#pragma once

#include <cstddef>

namespace Kvr {
namespace RegionArrays {

class RowStorage {
public:
    RowStorage() = default;
    RowStorage(const RowStorage&) = delete;
    RowStorage& operator=(const RowStorage&) = delete;
    ~RowStorage() { Release(); }

    // Frees what it held and takes `bytes`; throws std::bad_alloc when they cannot be had.
    void* Allocate(std::size_t bytes);
    void Release() noexcept;

private:
    void* data = nullptr;
    std::size_t mappedBytes = 0;  // 0: from the heap
};

}  // namespace RegionArrays
}  // namespace Kvr
