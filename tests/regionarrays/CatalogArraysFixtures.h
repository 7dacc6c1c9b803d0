// Helpers of the arrays library's tests: arrays that free themselves, the same catalog read region
// by region through the exported functions, and a catalog of another module whose regions can throw.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "TreeBuilderFixtures.h"
#include <regioncatalog/RegionExceptions.h>
#include <regioncatalog/RegionInterfaces.h>
#include <regioncatalog/RegionArraysReader.h>
#include <regioncatalog/regionarrays.h>

namespace rctest {

using ArraysPtr = Kvr::RegionArrays::CatalogArraysPtr;

// Ids first .. first + count - 1, each entry bounded by up to four others, some by itself or by one
// of them twice.
inline TreeArrays DenseArrays(std::int32_t first, std::size_t count, std::uint32_t seed) {
    // The same seed gives the same arrays on every platform: the standard fixes the output of
    // mt19937, and plain remainders avoid the library-specific distributions.
    std::mt19937 random(seed);
    TreeArrays arrays;
    for (std::size_t entry = 0; entry < count; ++entry) {
        std::vector<std::size_t> children;
        // Draws 0 to 4 children as entry positions, not ids. They may repeat, name the entry
        // itself or name an entry added later. With a count of 0 the outer loop never gets here,
        // so the remainder is never taken by 0.
        for (std::size_t k = random() % 5; k > 0; --k) children.push_back(random() % count);
        if (random() % 10 == 0) children.push_back(entry);
        // The number is drawn before the check for emptiness, so the random sequence does not
        // depend on whether there are children.
        if (random() % 10 == 0 && !children.empty()) children.push_back(children.front());
        // With first = 100, entry 5 gets id 105 and the value 1.
        arrays.Add(first + static_cast<std::int32_t>(entry), static_cast<std::uint16_t>(entry % 4), children);
    }
    return arrays;
}

inline RegionCatalogInterface InterfaceOf(RegionCatalogHandle catalog) {
    // Starts as null, so a call that sets nothing hands null to the caller.
    RegionCatalogInterface face = nullptr;
    CKRC_GetIRegionCatalog(catalog, &face);
    return face;
}

// The arrays' content as plain vectors, for comparison and for failure messages.
struct ArraysContent {
    std::vector<std::int64_t> ids;
    std::vector<std::uint64_t> dimensions;
    // Row k covers the entries from offset k up to, not including, offset k + 1. Rows of 2, 0 and
    // 3 entries give the offsets 0, 2, 2, 5. The leading 0 is there even without regions, so there
    // is always one offset more than rows.
    std::vector<std::int64_t> boundOffsets{0}, boundIds, boundIndices, boundedOffsets{0}, boundedIndices;
    // Handles are compared by identity, so two contents can be equal only when read from the same
    // regions.
    std::vector<RegionHandle> regions;
    bool operator==(const ArraysContent& other) const {
        return ids == other.ids && dimensions == other.dimensions && boundOffsets == other.boundOffsets &&
               boundIds == other.boundIds && boundIndices == other.boundIndices &&
               boundedOffsets == other.boundedOffsets && boundedIndices == other.boundedIndices &&
               regions == other.regions;
    }
};

inline ArraysContent ContentOf(const RegionCatalogArrays& arrays) {
    ArraysContent content;
    content.ids.assign(arrays.ids, arrays.ids + arrays.count);
    content.dimensions.assign(arrays.dimensions, arrays.dimensions + arrays.count);
    // Offsets have count + 1 entries, the last one closing the last row; copying only count would
    // lose it.
    content.boundOffsets.assign(arrays.boundOffsets, arrays.boundOffsets + arrays.count + 1);
    content.boundIds.assign(arrays.boundIds, arrays.boundIds + arrays.boundCount);
    content.boundIndices.assign(arrays.boundIndices, arrays.boundIndices + arrays.boundCount);
    content.boundedOffsets.assign(arrays.boundedOffsets, arrays.boundedOffsets + arrays.count + 1);
    content.boundedIndices.assign(arrays.boundedIndices, arrays.boundedIndices + arrays.boundedCount);
    content.regions.assign(arrays.regions, arrays.regions + arrays.count);
    return content;
}

// The catalog read one region at a time through the exported functions, the way a caller without
// the arrays would: positions by identity, the transpose collected region by region.
inline ArraysContent ReadRegionByRegion(RegionCatalogHandle catalog) {
    ArraysContent content;
    RegionIteratorHandle regions = nullptr;
    CKRC_GetRegions(catalog, &regions);
    // Needed before the first Next: the catalog's iterator may stand at the end, for instance
    // after an earlier walk.
    IRegionIterator_Reset(regions);
    while (IRegionIterator_Next(regions)) {
        RegionHandle region = IRegionIterator_Current(regions);
        content.regions.push_back(region);
        content.ids.push_back(IRegion_Id(region));
        content.dimensions.push_back(IRegion_Dimension(region));
    }
    // Built only after all handles are collected, because a bounding region can come later in the
    // catalog than the region it bounds.
    std::vector<std::vector<std::int64_t>> bounded(content.regions.size());
    for (std::size_t position = 0; position < content.regions.size(); ++position) {
        // A region without an info has no bounds to walk, but its closing offset is still added
        // below, so it gets an empty row.
        if (IRegion_GetRegionInfo(content.regions[position]) != nullptr) {
            RegionIteratorHandle bounds = IRegion_GetBounds(content.regions[position]);
            // The bounds iterator belongs to the info and keeps its position between callers, so a
            // walk has to start with a reset.
            IRegionIterator_Reset(bounds);
            while (IRegionIterator_Next(bounds)) {
                RegionHandle bound = IRegionIterator_Current(bounds);
                content.boundIds.push_back(IRegion_Id(bound));
                // Stays -1 for a bounding region that is not in the catalog, as after its removal.
                // Its id is still recorded, but it gets no entry in the transpose.
                std::int64_t found = -1;
                for (std::size_t k = 0; k < content.regions.size() && found < 0; ++k) {
                    if (content.regions[k] == bound) found = static_cast<std::int64_t>(k);
                }
                content.boundIndices.push_back(found);
                // Positions are visited in rising order, so each row comes out sorted. A region
                // listed twice by one other gets that position twice: if region 0 lists region 1
                // two times, the row of region 1 is 0, 0.
                if (found >= 0) bounded[static_cast<std::size_t>(found)].push_back(static_cast<std::int64_t>(position));
            }
        }
        content.boundOffsets.push_back(static_cast<std::int64_t>(content.boundIds.size()));
    }
    // Joins the rows in catalog order; a region that bounds nothing just repeats the previous
    // offset.
    for (const std::vector<std::int64_t>& row : bounded) {
        content.boundedIndices.insert(content.boundedIndices.end(), row.begin(), row.end());
        content.boundedOffsets.push_back(static_cast<std::int64_t>(content.boundedIndices.size()));
    }
    return content;
}

// A region of another module without an info; Id() or Supports() throws when told to.
class PlainRegion final : public Kvr::DataInterfaces::IRegion {
public:
    enum Throws { kNever, kFromId, kFromSupports, kBadAllocFromId, kNonStandardFromId };
    PlainRegion(std::int64_t id, Throws throws = kNever) : id(id), throws(throws) {}
    bool Supports(const Kvr::SupportedInterface::InterfaceID&) const override {
        // Lets the query fail with something other than a refusal, while Id() still works.
        if (throws == kFromSupports) throw std::runtime_error("query failed");
        return false;
    }
    Kvr::SupportedInterface::InterfacePointer GetInterface(const Kvr::SupportedInterface::InterfaceID& asked) override {
        throw Kvr::SupportedInterface::UnknownInterface(asked);
    }
    std::int64_t Id() const override {
        if (throws == kFromId) throw std::runtime_error("id unreadable");
        if (throws == kBadAllocFromId) throw std::bad_alloc();
        // An int is not derived from std::exception, so only a handler for int or for everything
        // catches it.
        if (throws == kNonStandardFromId) throw 7;
        return id;
    }
    std::uint64_t Dimension() const override { return 3; }

private:
    std::int64_t id;
    Throws throws;
};

// A region of another module whose info lists the bounding regions given, repeats allowed; its
// iterator steps as a library info's does: it starts before the first, and a Next past the last
// leaves it where it stood.
class RegionWithBounds final : public Kvr::DataInterfaces::IRegion, Kvr::DataInterfaces::IRegionInfo {
public:
    // The bounding regions are plain pointers that this class does not own; the caller must keep
    // them alive while they are walked.
    RegionWithBounds(std::int64_t id, std::vector<Kvr::DataInterfaces::IRegion*> bounds)
        : id(id), iterator(std::move(bounds)) {}
    bool Supports(const Kvr::SupportedInterface::InterfaceID& asked) const override {
        return asked == Kvr::SupportedInterface::InterfaceIdOf<Kvr::DataInterfaces::IRegionInfo>();
    }
    Kvr::SupportedInterface::InterfacePointer GetInterface(const Kvr::SupportedInterface::InterfaceID& asked) override {
        if (!Supports(asked)) throw Kvr::SupportedInterface::UnknownInterface(asked);
        // The cast must come before the pointer becomes void, because the info is a second base
        // with an address of its own. That base is private, so code outside reaches it only
        // through this call.
        return {&Kvr::SupportedInterface::InterfaceIdOf<Kvr::DataInterfaces::IRegionInfo>(),
                static_cast<Kvr::DataInterfaces::IRegionInfo*>(this)};
    }
    std::int64_t Id() const override { return id; }
    std::uint64_t Dimension() const override { return 2; }
    // Hands out the one iterator of the region, so all callers share its position.
    Kvr::DataInterfaces::IIterator<Kvr::DataInterfaces::IRegion>* GetBoundingRegions() override { return &iterator; }
    std::string GetName() const override { return std::to_string(id); }
    std::string GetDisplayName() const override { return GetName(); }

private:
    class Iterator final : public Kvr::DataInterfaces::IIterator<Kvr::DataInterfaces::IRegion> {
    public:
        explicit Iterator(std::vector<Kvr::DataInterfaces::IRegion*> bounds) : bounds(std::move(bounds)) {}
        bool Next(std::size_t count) override {
            if (count == 0) return started;
            // With three bounds, Next(1) before the first gives 0, and from 0 Next(2) gives 2
            // while Next(3) gives 3 and is refused. A huge count wraps the sum, as it is unsigned.
            const std::size_t candidate = started ? position + count : count - 1;
            if (candidate >= bounds.size()) return false;
            // The position changes only after the range check, so a refused step leaves the
            // iterator as it was.
            position = candidate;
            started = true;
            return true;
        }
        // The old position can stay, since it is not read until a successful Next has set it
        // again.
        void Reset() override { started = false; }
        std::size_t Count() const override { return bounds.size(); }
        Kvr::DataInterfaces::IRegion* Current() override {
            // Once started is true the position has passed the range check, so the index below is
            // valid; an empty list never gets that far.
            if (!started) throw Kvr::DataInterfaces::badRegionException();
            return bounds[position];
        }

    private:
        std::vector<Kvr::DataInterfaces::IRegion*> bounds;
        std::size_t position = 0;
        bool started = false;
    };
    std::int64_t id;
    Iterator iterator;
};

// A catalog of another module over regions in the order given, its iterator stepping as the
// library's does: Reset stands on the first region, and the first Next stays there.
class ForeignCatalog final : public Kvr::DataInterfaces::IRegionCatalog {
public:
    explicit ForeignCatalog(std::vector<Kvr::DataInterfaces::IRegion*> regions) : iterator(std::move(regions)) {}
    bool Supports(const Kvr::SupportedInterface::InterfaceID&) const override { return false; }
    Kvr::SupportedInterface::InterfacePointer GetInterface(const Kvr::SupportedInterface::InterfaceID& asked) override {
        throw Kvr::SupportedInterface::UnknownInterface(asked);
    }
    Kvr::DataInterfaces::IIterator<Kvr::DataInterfaces::IRegion>* GetRegions() override { return &iterator; }
    RegionCatalogInterface Interface() {
        // The inner cast picks the catalog interface's address, and the outer one only changes the
        // type. The handle points into this object and owns nothing, so the object must outlive
        // it.
        return reinterpret_cast<RegionCatalogInterface>(static_cast<IRegionCatalog*>(this));
    }

private:
    class Iterator final : public Kvr::DataInterfaces::IIterator<Kvr::DataInterfaces::IRegion> {
    public:
        // The size is read through this-> because the parameter of the same name has been moved
        // from. The iterator therefore starts at the end, and Next answers false until Reset is
        // called.
        explicit Iterator(std::vector<Kvr::DataInterfaces::IRegion*> regions)
            : regions(std::move(regions)), position(this->regions.size()) {}
        bool Next(std::size_t count) override {
            // With three regions after a reset, Next(1) stays on 0 and the following Next(1) moves
            // to 1, while Next(4) straight after a reset runs to 3 and answers false. The loop
            // stops at the end, so a large count cannot overflow, and the iterator stays there
            // until Reset.
            for (; count > 0 && position < regions.size(); --count) {
                if (started) ++position;
                started = true;
            }
            return position < regions.size();
        }
        void Reset() override {
            position = 0;
            started = false;
        }
        std::size_t Count() const override { return regions.size(); }
        // At the end position this throws std::out_of_range instead of returning a region.
        Kvr::DataInterfaces::IRegion* Current() override { return regions.at(position); }

    private:
        // Must stay declared before position, whose initial value is read from this vector.
        std::vector<Kvr::DataInterfaces::IRegion*> regions;
        std::size_t position;
        bool started = false;
    };
    Iterator iterator;
};

}  // namespace rctest
