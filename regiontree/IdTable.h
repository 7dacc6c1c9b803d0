// A table of values found by a 32-bit id, each id at most once, that only grows: the tree's index
// of its nodes, and the bulk call's index of the ids new to the tree.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>
#include <vector>

namespace Kvr {
namespace TreeBuilder {

// Values found by a 32-bit id, each id at most once: open addressing with linear probing over the
// values themselves, `KeyOf` reading a value's id. Nothing is ever erased.
template <class Value, class KeyOf>
class IdTable {
public:
    IdTable(Value empty, KeyOf keyOf) : empty(empty), keyOf(keyOf) {}

    // The value of `id`, or the empty value.
    Value Find(std::int32_t id) const noexcept {
        if (slots.empty()) return empty;
        const std::size_t mask = slots.size() - 1;
        for (std::size_t slot = SlotOf(id, mask);; slot = (slot + 1) & mask) {
            if (slots[slot] == empty || keyOf(slots[slot]) == id) return slots[slot];
        }
    }
    // Makes room for `total` values in all; throws std::bad_alloc, changing nothing.
    void Reserve(std::size_t total) {
        std::size_t length = slots.empty() ? 16 : slots.size();
        while (Crowded(total, length)) {
            if (length > std::numeric_limits<std::size_t>::max() / 2 / sizeof(Value)) throw std::bad_alloc();
            length *= 2;
        }
        if (length == slots.size()) return;
        std::vector<Value> grown(length, empty);
        for (const Value& value : slots) {
            if (value != empty) Place(grown, value);
        }
        slots.swap(grown);
    }
    // Inserts a value whose id is not present yet, in room made by Reserve.
    void Insert(Value value) noexcept {
        Place(slots, value);
        ++size;
    }
    std::size_t Size() const { return size; }

private:
    // Fibonacci hashing: consecutive ids, the common case, spread over the whole table.
    static std::size_t SlotOf(std::int32_t id, std::size_t mask) {
        const std::uint64_t spread = std::uint64_t(std::uint32_t(id)) * UINT64_C(0x9E3779B97F4A7C15);
        return std::size_t(spread >> 32) & mask;
    }
    // Linear probing stays short up to three quarters full.
    static bool Crowded(std::size_t size, std::size_t length) { return size > length / 4 * 3; }
    void Place(std::vector<Value>& table, Value value) const noexcept {
        const std::size_t mask = table.size() - 1;
        std::size_t slot = SlotOf(keyOf(value), mask);
        while (table[slot] != empty) slot = (slot + 1) & mask;
        table[slot] = value;
    }

    std::vector<Value> slots;  // a power of two in length, or empty
    std::size_t size = 0;
    Value empty;
    KeyOf keyOf;
};

}  // namespace TreeBuilder
}  // namespace Kvr
