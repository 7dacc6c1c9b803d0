// Storage whose elements never move, filled in two steps: room is reserved (the only step that can
// fail), then elements are constructed in it (which cannot).
#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <vector>

namespace Kvr {
namespace TreeBuilder {

// Storage that never moves what it holds. Reserve is the only step that allocates, so a caller
// reserves everything first and then constructs without any chance of failure.
template <class T>
class StablePool {
public:
    StablePool() = default;
    StablePool(const StablePool&) = delete;
    StablePool& operator=(const StablePool&) = delete;
    ~StablePool();

    // Makes room for `extra` more elements; throws std::bad_alloc, changing nothing.
    void Reserve(std::size_t extra);
    // Constructs the next element in room made by Reserve.
    template <class... Arguments>
    T* Emplace(Arguments... arguments) noexcept;

private:
    struct Chunk {
        T* storage;
        std::size_t capacity;
        std::size_t used;
    };
    static constexpr std::size_t kFirstChunk = 64;
    static constexpr std::size_t kLargestGrowth = std::size_t(1) << 16;
    std::vector<Chunk> chunks;
    std::size_t current = 0;  // the chunk being filled; every later one is empty
};

template <class T>
StablePool<T>::~StablePool() {
    std::allocator<T> allocator;
    for (Chunk& chunk : chunks) {
        for (std::size_t i = 0; i < chunk.used; ++i) chunk.storage[i].~T();
        allocator.deallocate(chunk.storage, chunk.capacity);
    }
}

template <class T>
void StablePool<T>::Reserve(std::size_t extra) {
    std::size_t room = 0;
    std::size_t held = 0;
    for (std::size_t i = 0; i < chunks.size(); ++i) {
        held += chunks[i].capacity;
        if (i >= current) room += chunks[i].capacity - chunks[i].used;
    }
    if (room >= extra) return;
    std::size_t growth = held < kFirstChunk ? kFirstChunk : held;
    if (growth > kLargestGrowth) growth = kLargestGrowth;
    const std::size_t capacity = extra - room > growth ? extra - room : growth;
    chunks.reserve(chunks.size() + 1);
    T* storage = std::allocator<T>().allocate(capacity);
    chunks.push_back(Chunk{storage, capacity, 0});
}

template <class T>
template <class... Arguments>
T* StablePool<T>::Emplace(Arguments... arguments) noexcept {
    while (chunks[current].used == chunks[current].capacity) ++current;
    Chunk& chunk = chunks[current];
    return new (chunk.storage + chunk.used++) T{arguments...};
}

}  // namespace TreeBuilder
}  // namespace Kvr
