// Positions of regions by address, for resolving bounding regions to rows: open addressing over a
// power of two of slots, at most two thirds full, the address mixed by a multiplicative hash so that
// regions laid out at regular strides still spread over the slots.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include <regioncatalog/RegionInterfaces.h>

namespace Kvr {
namespace RegionArrays {

class PositionsByAddress {
public:
    using IRegion = Kvr::DataInterfaces::IRegion;

    explicit PositionsByAddress(std::size_t count) {
        unsigned bits = 4;
        while ((std::size_t{1} << bits) < count + count / 2) ++bits;
        shift = 64 - bits;
        mask = (std::size_t{1} << bits) - 1;
        slots.reset(new Slot[mask + 1]());
    }

    // Adds `region` at `position` unless it is there already: a repeated region keeps its first row.
    void Add(const IRegion* region, std::size_t position) {
        std::size_t slot = SlotOf(region);
        while (slots[slot].region != nullptr) {
            if (slots[slot].region == region) return;
            slot = (slot + 1) & mask;
        }
        slots[slot] = Slot{region, static_cast<std::int64_t>(position)};
    }

    // Fetches the slot where the search for `region` begins.
    void Prefetch(const IRegion* region) const { __builtin_prefetch(&slots[SlotOf(region)]); }

    // The position of `region`, or -1 when it was never added.
    std::int64_t Find(const IRegion* region) const {
        for (std::size_t slot = SlotOf(region);; slot = (slot + 1) & mask) {
            const Slot& entry = slots[slot];
            if (entry.region == region) return entry.position;
            if (entry.region == nullptr) return -1;
        }
    }

private:
    struct Slot {
        const IRegion* region;  // null: empty
        std::int64_t position;
    };

    std::size_t SlotOf(const IRegion* region) const {
        const auto address = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(region));
        return static_cast<std::size_t>((address * 0x9E3779B97F4A7C15ull) >> shift);
    }

    std::unique_ptr<Slot[]> slots;
    std::size_t mask = 0;
    unsigned shift = 0;
};

}  // namespace RegionArrays
}  // namespace Kvr
