// A catalog into flat arrays in three passes: the catalog's iterator walked for the regions alone,
// then each region read (the next ones fetched ahead, so that their cache misses overlap), then the
// bounding regions resolved to positions by identity, which also gives their ids without touching
// them, and the transpose counted out. The catalog's iterator and each region's bounding-region
// iterator are shared with every other holder, so each is put back where it stood, also when
// something throws.
#include "CatalogArrays.h"
#include "PositionsByAddress.h"

#include <algorithm>
#include <cstddef>
#include <limits>

#include "CompanionHandleCasts.h"
#include "StrictInfoQuery.h"

namespace Kvr {
namespace CatalogArrays {

using DataInterfaces::IIterator;
using DataInterfaces::IRegion;
using DataInterfaces::IRegionCatalog;
using DataInterfaces::IRegionInfo;

namespace {

using Companions::AsRegion;
using Companions::StrictInfoOf;
using Companions::ToHandle;

constexpr std::size_t kNotFound = std::numeric_limits<std::size_t>::max();

// Where a shared region iterator stands. Next(0) tells an iterator on an element from one on none
// without moving it, and without the exception that Current() throws on none.
struct StandingPlace {
    IRegion* region = nullptr;  // null: on no element
    bool stepped = true;        // false: a Reset left it on its first element, not yet stepped onto
};

// The catalog's iterator: at its end, or on an entry. On the first entry, Ready (after Reset) and
// Walking differ only in what the next step does, so one step tells them apart; the walk that
// follows resets it anyway.
StandingPlace CatalogPlaceOf(IIterator<IRegion>& iterator) {
    StandingPlace place;
    if (!iterator.Next(0)) return place;
    place.region = iterator.Current();
    place.stepped = !(iterator.Next(1) && iterator.Current() == place.region);
    return place;
}

// Puts an iterator back on `place`, given the position of its region in the walk when known.
void Restore(IIterator<IRegion>& iterator, const StandingPlace& place, std::size_t position, bool atEndAlready) {
    if (place.region == nullptr) {
        if (!atEndAlready) {
            while (iterator.Next(1)) {}
        }
        return;
    }
    iterator.Reset();
    if (!place.stepped) return;
    if (position != kNotFound) {
        iterator.Next(position + 1);
        return;
    }
    while (iterator.Next(1)) {
        if (iterator.Current() == place.region) return;
    }
}

}  // namespace

// The iterator goes back to its place, counted as the elements after it: a region may be listed
// twice, so the element it stood on would not tell.
void ReadBounds(IRegion& region, OwnedArrays& out) {
    // A question that throws fails the read instead of reading as "no info".
    IRegionInfo* info = StrictInfoOf(region);
    if (info == nullptr) return;
    IIterator<IRegion>& bounds = *info->GetBoundingRegions();
    std::size_t place = 0;  // the Next that puts it back after a Reset; 0: before the first
    if (bounds.Next(0)) {
        std::size_t after = 0;
        while (bounds.Next(1)) ++after;
        const std::size_t count = bounds.Count();
        place = count > after ? count - after : 0;
    }
    const auto putBack = [&] {
        bounds.Reset();
        if (place > 0) bounds.Next(place);
    };
    bounds.Reset();
    try {
        while (bounds.Next(1)) {
            out.boundIndices.push_back(static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(bounds.Current())));
        }
    } catch (...) {
        putBack();
        throw;
    }
    putBack();
}

namespace {

// A bounding region outside the catalog is asked for its id; one inside has it in `ids`. Each loop
// here and in CountAndTranspose reaches memory at positions it knows some links ahead (table slots,
// rows of `ids` and of the offsets), and fetches them that far ahead, so that the misses overlap
// instead of following one another: once the regions' addresses lie scattered, they land anywhere
// in arrays of megabytes.
void ResolveAndTranspose(OwnedArrays& out) {
    constexpr std::size_t kFetchAhead = 16;
    PositionsByAddress table(out.regions.size());
    for (std::size_t position = 0; position < out.regions.size(); ++position)
        table.Add(AsRegion(out.regions[position]), position);
    const std::size_t links = out.boundIndices.size();
    std::int64_t* const indices = out.boundIndices.data();
    const auto boundAt = [indices](std::size_t link) {
        return reinterpret_cast<IRegion*>(static_cast<std::intptr_t>(indices[link]));
    };
    out.boundIds.resize(links);
    for (std::size_t link = 0; link < links; ++link) {
        if (link + kFetchAhead < links) table.Prefetch(boundAt(link + kFetchAhead));
        IRegion* bound = boundAt(link);
        const std::int64_t position = table.Find(bound);
        if (position < 0) out.boundIds[link] = bound->Id();
        indices[link] = position;
    }
    CountAndTranspose(out);
}

}  // namespace

void CountAndTranspose(OwnedArrays& out) {
    constexpr std::size_t kFetchAhead = 16;
    const std::size_t links = out.boundIndices.size();
    const std::int64_t* const indices = out.boundIndices.data();
    for (std::size_t link = 0; link < links; ++link) {
        if (link + kFetchAhead < links && indices[link + kFetchAhead] >= 0)
            __builtin_prefetch(&out.ids[static_cast<std::size_t>(indices[link + kFetchAhead])]);
        const std::int64_t position = indices[link];
        if (position >= 0) out.boundIds[link] = out.ids[static_cast<std::size_t>(position)];
    }
    const std::size_t count = out.ids.size();
    out.boundedOffsets.resize(count + 1);
    out.boundedIndices.resize(links);
    out.boundedIndices.resize(
        Transpose(count, out.boundOffsets.data(), indices, out.boundedOffsets.data(), out.boundedIndices.data()));
}

// Each loop reaches rows of the offsets at positions it knows some links ahead, and fetches them
// that far ahead, so that the misses overlap instead of following one another.
std::size_t Transpose(std::size_t count, const std::int64_t* boundOffsets, const std::int64_t* boundIndices,
                      std::int64_t* boundedOffsets, std::int64_t* boundedIndices) {
    constexpr std::size_t kFetchAhead = 16;
    const auto links = static_cast<std::size_t>(boundOffsets[count]);
    std::int64_t* const offsets = boundedOffsets;
    std::fill(offsets, offsets + count + 1, std::int64_t{0});
    for (std::size_t link = 0; link < links; ++link) {
        if (link + kFetchAhead < links && boundIndices[link + kFetchAhead] >= 0)
            __builtin_prefetch(&offsets[boundIndices[link + kFetchAhead] + 1], 1);
        const std::int64_t position = boundIndices[link];
        if (position >= 0) ++offsets[static_cast<std::size_t>(position) + 1];
    }
    for (std::size_t region = 0; region < count; ++region) offsets[region + 1] += offsets[region];
    // Each row is filled through its start offset, which ends at the next row's start; shifting the
    // offsets by one restores the starts.
    for (std::size_t region = 0; region < count; ++region) {
        const auto last = static_cast<std::size_t>(boundOffsets[region + 1]);
        for (auto link = static_cast<std::size_t>(boundOffsets[region]); link < last; ++link) {
            if (link + kFetchAhead < links && boundIndices[link + kFetchAhead] >= 0)
                __builtin_prefetch(&offsets[boundIndices[link + kFetchAhead]], 1);
            const std::int64_t target = boundIndices[link];
            if (target < 0) continue;
            boundedIndices[offsets[static_cast<std::size_t>(target)]++] = static_cast<std::int64_t>(region);
        }
    }
    for (std::size_t region = count; region > 0; --region) offsets[region] = offsets[region - 1];
    offsets[0] = 0;
    return static_cast<std::size_t>(offsets[count]);
}

OwnedArrays::OwnedArrays() : RegionCatalogArrays{} {}

void OwnedArrays::Publish() {
    count = ids.size();
    boundCount = boundIds.size();
    boundedCount = boundedIndices.size();
    RegionCatalogArrays::ids = ids.data();
    RegionCatalogArrays::dimensions = dimensions.data();
    RegionCatalogArrays::boundOffsets = boundOffsets.data();
    RegionCatalogArrays::boundIds = boundIds.data();
    RegionCatalogArrays::boundIndices = boundIndices.data();
    RegionCatalogArrays::boundedOffsets = boundedOffsets.data();
    RegionCatalogArrays::boundedIndices = boundedIndices.data();
    RegionCatalogArrays::regions = regions.data();
}

void ReadCatalog(IRegionCatalog& catalog, OwnedArrays& out) {
    if (ReadLibraryCatalogInPlace(catalog, out)) return;
    IIterator<IRegion>& iterator = *catalog.GetRegions();
    const StandingPlace place = CatalogPlaceOf(iterator);
    std::size_t standingPosition = kNotFound;
    bool atEnd = false;
    try {
        out.regions.reserve(iterator.Count());
        iterator.Reset();
        while (iterator.Next(1)) {
            IRegion* region = iterator.Current();
            if (region == place.region && standingPosition == kNotFound) standingPosition = out.regions.size();
            out.regions.push_back(ToHandle(region));
        }
        atEnd = true;
    } catch (...) {
        try {
            Restore(iterator, place, standingPosition, atEnd);
        } catch (...) {
            // The first failure is the one to report; the iterator is as far as it got.
        }
        throw;
    }
    Restore(iterator, place, standingPosition, atEnd);

    const std::size_t count = out.regions.size();
    out.ids.resize(count);
    out.dimensions.resize(count);
    out.boundOffsets.resize(count + 1);
    out.boundOffsets[0] = 0;
    // A region of the library holds its info and bounding-region iterator inside it, some hundred
    // bytes on from its address: the region's first lines are fetched, not its first line alone.
    constexpr std::size_t kFetchAhead = 8;
    constexpr std::size_t kRegionBytes = 256;
    for (std::size_t position = 0; position < count; ++position) {
        if (position + kFetchAhead < count) {
            const char* ahead = reinterpret_cast<const char*>(out.regions[position + kFetchAhead]);
            for (std::size_t line = 0; line < kRegionBytes; line += 64) __builtin_prefetch(ahead + line);
        }
        IRegion& region = *AsRegion(out.regions[position]);
        out.ids[position] = region.Id();
        out.dimensions[position] = region.Dimension();
        ReadBounds(region, out);
        out.boundOffsets[position + 1] = static_cast<std::int64_t>(out.boundIndices.size());
    }
    ResolveAndTranspose(out);
    out.Publish();
}

}  // namespace CatalogArrays
}  // namespace Kvr
