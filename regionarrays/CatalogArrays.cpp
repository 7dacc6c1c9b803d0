// A catalog into flat arrays: the road chosen, and the road through the interfaces. That road walks
// the catalog's iterator for the regions alone, then reads each region as the road in place does
// (ReadEachRegion), resolving its bounding regions to positions by identity, which also gives the
// ids of those in the catalog without touching them. The catalog's iterator and each region's
// bounding-region iterator are shared with every other holder, so each is put back where it stood,
// also when something throws.
#include "CatalogArrays.h"

#include <algorithm>
#include <cstddef>
#include <limits>

#include "CompanionHandleCasts.h"
#include "PrefetchDistances.h"
#include "StrictInfoQuery.h"

namespace Kvr {
namespace RegionArrays {

using DataInterfaces::IIterator;
using DataInterfaces::IRegion;
using DataInterfaces::IRegionCatalog;
using DataInterfaces::IRegionInfo;

namespace {

using Companions::AsRegion;
using Companions::StrictInfoOf;
using Companions::ToHandle;

thread_local Road lastRoad = Road::kNone;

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
void ReadBounds(IRegion& region, std::vector<IRegion*>& bounds) {
    // A question that throws fails the read instead of reading as "no info".
    IRegionInfo* info = StrictInfoOf(region);
    if (info == nullptr) return;
    IIterator<IRegion>& iterator = *info->GetBoundingRegions();
    std::size_t place = 0;  // the Next that puts it back after a Reset; 0: before the first
    if (iterator.Next(0)) {
        std::size_t after = 0;
        while (iterator.Next(1)) ++after;
        const std::size_t count = iterator.Count();
        place = count > after ? count - after : 0;
    }
    const auto putBack = [&] {
        iterator.Reset();
        if (place > 0) iterator.Next(place);
    };
    iterator.Reset();
    try {
        while (iterator.Next(1)) bounds.push_back(iterator.Current());
    } catch (...) {
        putBack();
        throw;
    }
    putBack();
}

// Each pass over the links here and in Transpose reaches rows at positions it knows some links ahead,
// and fetches them that far ahead, so that the misses overlap instead of following one another: the
// positions a list points at land anywhere in arrays of megabytes.
void CountAndTranspose(OwnedArrays& out) {
    const std::size_t links = out.boundIndices.size();
    const std::int64_t* const indices = out.boundIndices.data();
    for (std::size_t link = 0; link < links; ++link) {
        if (link + kAhead.links < links && indices[link + kAhead.links] >= 0)
            __builtin_prefetch(&out.ids[static_cast<std::size_t>(indices[link + kAhead.links])]);
        const std::int64_t position = indices[link];
        if (position >= 0) out.boundIds[link] = out.ids[static_cast<std::size_t>(position)];
    }
    const std::size_t count = out.ids.size();
    out.boundedOffsets.resize(count + 1);
    out.boundedIndices.resize(links);
    out.boundedIndices.resize(
        Transpose(count, out.boundOffsets.data(), indices, out.boundedOffsets.data(), out.boundedIndices.data()));
}

std::size_t Transpose(std::size_t count, const std::int64_t* boundOffsets, const std::int64_t* boundIndices,
                      std::int64_t* boundedOffsets, std::int64_t* boundedIndices) {
    constexpr std::size_t kFetchAhead = kAhead.links;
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

Rows OwnedArrays::VectorRows() {
    return {regions.data(),  ids.data(),          dimensions.data(),     boundOffsets.data(),
            boundIds.data(), boundIndices.data(), boundedOffsets.data(), boundedIndices.data()};
}

void OwnedArrays::Publish(const Rows& rows, std::size_t regionCount, std::size_t links, std::size_t boundedLinks) {
    count = regionCount;
    boundCount = links;
    boundedCount = boundedLinks;
    RegionCatalogArrays::regions = rows.regions;
    RegionCatalogArrays::ids = rows.ids;
    RegionCatalogArrays::dimensions = rows.dimensions;
    RegionCatalogArrays::boundOffsets = rows.boundOffsets;
    RegionCatalogArrays::boundIds = rows.boundIds;
    RegionCatalogArrays::boundIndices = rows.boundIndices;
    RegionCatalogArrays::boundedOffsets = rows.boundedOffsets;
    RegionCatalogArrays::boundedIndices = rows.boundedIndices;
}

Road LastRoad() { return lastRoad; }

void NoteRoad(Road road) { lastRoad = road; }

Road ReadCatalog(IRegionCatalog& catalog, OwnedArrays& out) {
    if (ReadLibraryCatalogInPlace(catalog, out)) return lastRoad;
    NoteRoad(Road::kThroughInterfaces);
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

    ReadEachRegion(nullptr, out);
    return Road::kThroughInterfaces;
}

}  // namespace RegionArrays
}  // namespace Kvr
