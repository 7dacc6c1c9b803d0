// The arrays read from the storage of a catalog made by the catalog library this library is linked
// with: one pass over its map, each region and its list of bounding regions read where they lie and
// fetched ahead, instead of some ten virtual calls a region and a walk of every shared iterator.
// The layout is that of the catalog library's private headers (model/) as this build compiled them;
// before its first read in place this library makes sure that the loaded catalog library carries
// that very layout in its image (CatalogLibraryLayout.h), since one of another build may be loaded
// under the same name. A catalog is then taken for one of that library's only when its
// IRegionCatalog face has the virtual table of a catalog that library makes, a region only when it
// has the virtual table of a region that library's import makes: a class of the same name from
// another module has tables of its own. (The class's own identity cannot be asked for here: its
// type information stays inside the catalog library.) Everything else takes the interface road.
#include <cstring>
#include <iterator>
#include <memory>
#include <new>

#include <regioncatalog/RegionExceptions.h>
#include <regioncatalog/regioncatalog.h>

#include "CatalogArrays.h"
#include "CatalogLibraryLayout.h"
#include "CompanionHandleCasts.h"
#include "PositionsByAddress.h"
#include "PrefetchDistances.h"
#include "Region.h"
#include "RegionCatalog.h"
#if defined(__GLIBCXX__)
#  include "MapNodeWalk.h"
#endif

namespace Kvr {
namespace RegionArrays {

using Companions::AsRegion;
using Companions::AsRegionCatalog;
using Companions::ToHandle;
using DataInterfaces::CKORVANRegion;
using DataInterfaces::CKORVANRegionCatalog;
using DataInterfaces::IIterator;
using DataInterfaces::IMesh;
using DataInterfaces::IMeshRegion;
using DataInterfaces::IRegion;
using DataInterfaces::IRegionCatalog;
using DataInterfaces::RegionKey;
using DataInterfaces::RegionMap;
using DataInterfaces::RegionPtr;

namespace {

const void* VirtualTableOf(const void* object) {
    const void* table;
    std::memcpy(&table, object, sizeof table);
    return table;
}

// A caller's tree of one node, which a catalog imports as one region of the library's own.
class LeafMeshRegion final : public IMeshRegion, IIterator<IMeshRegion> {
public:
    IIterator<IMeshRegion>* GetSubRegions() override { return this; }
    std::uint16_t Dimension() const override { return 0; }
    IMesh* GetMesh() override { return nullptr; }
    std::int32_t Id() const override { return 0; }

private:
    bool Next(std::size_t) override { return false; }
    void Reset() override {}
    std::size_t Count() const override { return 0; }
    IMeshRegion* Current() override { throw DataInterfaces::badRegionException(); }
};

// The virtual tables of the catalog library's catalog and region classes, as objects made through
// its exported functions carry them; both null when the library's image does not carry this build's
// layout, and then no catalog is read in place.
struct LibraryTables {
    const void* catalog;
    const void* region;
};

LibraryTables ReadLibraryTables() {
    if (!CatalogLibraryHasThisLayout()) return {nullptr, nullptr};
    RegionCatalogHandle handle = nullptr;
    if (CKRC_CreateRegionCatalog(&handle) != kRegionSuccess) throw std::bad_alloc();
    const std::unique_ptr<RegionCatalogOpaque, void (*)(RegionCatalogHandle)> owner(handle, CKRC_FreeRegionCatalog);
    LeafMeshRegion leaf;
    CKRC_AddMeshRegion(handle, ToHandle(static_cast<IMeshRegion*>(&leaf)));
    RegionHandle region = nullptr;
    CKRC_GetRegion(handle, 0, &region);
    RegionCatalogInterface face = nullptr;
    CKRC_GetIRegionCatalog(handle, &face);
    return {VirtualTableOf(AsRegionCatalog(face)), VirtualTableOf(AsRegion(region))};
}

// Made at first use; a first use that runs out of memory throws, and the next one tries again.
const LibraryTables& Tables() {
    static const LibraryTables tables = ReadLibraryTables();
    return tables;
}

std::int64_t AddressOf(const IRegion* region) {
    return static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(region));
}

// The library's own region that `region` is, or null when it is of another implementation or no
// region's table is given.
const CKORVANRegion* OwnRegion(const IRegion* region, const void* regionTable) {
    if (regionTable == nullptr || VirtualTableOf(region) != regionTable) return nullptr;
    return static_cast<const CKORVANRegion*>(region);
}

// Writes each region of `map` (not empty; keys from `firstKey` without a gap) at its key's offset
// from the first, in `regions`. `nodeQueue` has room for one address an entry. The tree's nodes are
// read through the node types of libstdc++ (MapNodeWalk.h) where the build uses it, on Linux and for
// the DLL; with another C++ library the map is walked in key order.
void ReadRegionsByPosition(const RegionMap& map, RegionKey firstKey, RegionHandle* regions, void* nodeQueue) {
#if defined(__GLIBCXX__)
    VisitEntriesLevelByLevel(map, static_cast<const Node**>(nodeQueue), [&](const RegionMap::value_type& entry) {
        regions[entry.first - firstKey] = ToHandle(entry.second.get());
    });
#else
    static_cast<void>(nodeQueue);
    for (const auto& entry : map) regions[entry.first - firstKey] = ToHandle(entry.second.get());
#endif
}

// A catalog whose keys run from its first without a gap and whose regions are all the library's
// own, whose key is their id: a bounding region's position is its id less the first key, when the
// region at that position is that very one (a region removed from the catalog may still bound
// others, and another may have its id since). No table of positions is made. Four passes, each over
// memory laid out in its order or fetched ahead: the map's nodes for the regions; the regions for
// their ids, dimensions and lists; the lists for the links; the links for the transpose. Answers
// false, having published nothing, for any other catalog.
bool ReadDenseCatalog(const RegionMap& map, const void* regionTable, OwnedArrays& out) {
    static_assert(sizeof(RegionHandle) == sizeof(std::int64_t) && sizeof(std::uint64_t) == sizeof(std::int64_t) &&
                      sizeof(const RegionPtr*) == sizeof(std::int64_t) && sizeof(void*) == sizeof(std::int64_t),
                  "the rows and what they hold before they are written share one allocation of 64-bit words");
    const std::size_t count = map.size();
    if (count == 0) return false;
    const RegionKey firstKey = map.begin()->first;
    if (std::prev(map.end())->first - firstKey != count - 1) return false;
    NoteRoad(Road::kDenseInPlace);

    // Regions, ids, dimensions, bound offsets, bounded offsets. The bounded offsets, written last (by
    // the transpose), lend their room to what the passes before hold: the map walk's queue of nodes,
    // then each region's list of bounding regions.
    auto* const regions = static_cast<RegionHandle*>(out.regionRows.Allocate(sizeof(std::int64_t) * (5 * count + 2)));
    auto* const ids = reinterpret_cast<std::int64_t*>(regions + count);
    auto* const dimensions = reinterpret_cast<std::uint64_t*>(ids + count);
    auto* const boundOffsets = reinterpret_cast<std::int64_t*>(dimensions + count);
    std::int64_t* const boundedOffsets = boundOffsets + count + 1;
    void* const nodeQueue = boundedOffsets;
    const RegionPtr** const lists = reinterpret_cast<const RegionPtr**>(boundedOffsets);

    // The keys run without a gap, so a key's position is its offset from the first key and the map's
    // nodes may be read in any order.
    ReadRegionsByPosition(map, firstKey, regions, nodeQueue);
    boundOffsets[0] = 0;
    std::size_t links = 0;
    for (std::size_t position = 0; position < count; ++position) {
        if (position + kAhead.denseRegions < count) {
            const auto* ahead = static_cast<const CKORVANRegion*>(AsRegion(regions[position + kAhead.denseRegions]));
            __builtin_prefetch(ahead);
            __builtin_prefetch(&ahead->Info().BoundingRegions());
        }
        const CKORVANRegion* own = OwnRegion(AsRegion(regions[position]), regionTable);
        if (own == nullptr) {
            out.regionRows.Release();
            return false;
        }
        ids[position] = own->Id();
        dimensions[position] = own->Dimension();
        const std::vector<RegionPtr>& list = own->Info().BoundingRegions();
        lists[position] = list.data();
        links += list.size();
        boundOffsets[position + 1] = static_cast<std::int64_t>(links);
    }

    // Bound ids, bound indices, bounded indices.
    auto* const boundIds = static_cast<std::int64_t*>(out.linkRows.Allocate(sizeof(std::int64_t) * 3 * links));
    std::int64_t* const boundIndices = boundIds + links;
    std::int64_t* const boundedIndices = boundIndices + links;
    const auto listSize = [boundOffsets](std::size_t position) {
        return static_cast<std::size_t>(boundOffsets[position + 1] - boundOffsets[position]);
    };
    // Fetched ahead in two steps: a list's lines, then the regions on a list nearer at hand.
    for (std::size_t position = 0; position < count; ++position) {
        if (position + kAhead.denseLists < count) {
            const char* list = reinterpret_cast<const char*>(lists[position + kAhead.denseLists]);
            const std::size_t bytes = listSize(position + kAhead.denseLists) * sizeof(RegionPtr);
            for (std::size_t line = 0; line < bytes; line += 64) __builtin_prefetch(list + line);
        }
        if (position + kAhead.denseBounds < count) {
            const RegionPtr* list = lists[position + kAhead.denseBounds];
            const std::size_t size = listSize(position + kAhead.denseBounds);
            for (std::size_t bound = 0; bound < size; ++bound) __builtin_prefetch(list[bound].get());
        }
        const RegionPtr* list = lists[position];
        const auto first = static_cast<std::size_t>(boundOffsets[position]);
        const auto last = static_cast<std::size_t>(boundOffsets[position + 1]);
        for (std::size_t link = first; link < last; ++link) {
            IRegion* bound = list[link - first].get();
            // A region of another implementation is in no such catalog.
            const CKORVANRegion* own = OwnRegion(bound, regionTable);
            const std::int64_t id = own != nullptr ? own->Id() : bound->Id();
            const RegionKey offset = static_cast<RegionKey>(id) - firstKey;
            const bool inCatalog = own != nullptr && offset < count && regions[offset] == ToHandle(bound);
            boundIds[link] = id;
            boundIndices[link] = inCatalog ? static_cast<std::int64_t>(offset) : -1;
        }
    }

    const std::size_t boundedLinks = Transpose(count, boundOffsets, boundIndices, boundedOffsets, boundedIndices);
    const Rows rows{regions, ids, dimensions, boundOffsets, boundIds, boundIndices, boundedOffsets, boundedIndices};
    out.Publish(rows, count, links, boundedLinks);
    return true;
}

}  // namespace

void ReadEachRegion(const void* regionTable, OwnedArrays& out) {
    const std::size_t count = out.regions.size();
    out.ids.resize(count);
    out.dimensions.resize(count);
    out.boundOffsets.resize(count + 1);
    out.boundIndices.reserve(4 * count);
    out.boundIds.reserve(4 * count);
    const RegionHandle* const regions = out.regions.data();
    std::int64_t* const ids = out.ids.data();
    std::uint64_t* const dimensions = out.dimensions.data();
    std::int64_t* const boundOffsets = out.boundOffsets.data();
    boundOffsets[0] = 0;
    // Each region's position by address. The read in place finds its regions' bounding regions as it
    // reads them, so it needs the table first; the road through the interfaces finds them all after
    // the loop, and builds the table then.
    PositionsByAddress positions(count);
    const auto addEveryRegion = [&] {
        for (std::size_t position = 0; position < count; ++position)
            positions.Add(AsRegion(regions[position]), position);
    };
    if (regionTable != nullptr) addEveryRegion();
    // A bounding region outside the catalog is asked for its id while its address is at hand; the
    // others' ids come from `ids` once it is full.
    const auto addLink = [&](IRegion* bound) {
        const std::int64_t found = positions.Find(bound);
        out.boundIndices.push_back(found);
        out.boundIds.push_back(found < 0 ? bound->Id() : 0);
    };
    std::vector<IRegion*> bounds;  // a region of another implementation's bounding regions
    // Fetched ahead in three steps: a region's lines (a region of the library's holds its info and
    // list some hundred bytes on from its address), its list of bounding regions, and the table
    // slots of that list's elements.
    for (std::size_t position = 0; position < count; ++position) {
        if (position + kAhead.regionLines < count) {
            const char* ahead = reinterpret_cast<const char*>(AsRegion(regions[position + kAhead.regionLines]));
            for (std::size_t line = 0; line < sizeof(CKORVANRegion); line += 64) __builtin_prefetch(ahead + line);
            __builtin_prefetch(ahead + sizeof(CKORVANRegion) - 1);
        }
        if (position + kAhead.ownLists < count) {
            if (const CKORVANRegion* own = OwnRegion(AsRegion(regions[position + kAhead.ownLists]), regionTable))
                __builtin_prefetch(own->Info().BoundingRegions().data());
        }
        if (position + kAhead.listSlots < count) {
            if (const CKORVANRegion* own = OwnRegion(AsRegion(regions[position + kAhead.listSlots]), regionTable)) {
                for (const RegionPtr& bound : own->Info().BoundingRegions()) positions.Prefetch(bound.get());
            }
        }
        IRegion* region = AsRegion(regions[position]);
        if (const CKORVANRegion* own = OwnRegion(region, regionTable)) {
            ids[position] = own->Id();
            dimensions[position] = own->Dimension();
            for (const RegionPtr& bound : own->Info().BoundingRegions()) addLink(bound.get());
        } else {
            ids[position] = region->Id();
            dimensions[position] = region->Dimension();
            bounds.clear();
            ReadBounds(*region, bounds);
            if (regionTable != nullptr) {
                for (IRegion* bound : bounds) positions.Prefetch(bound);
                for (IRegion* bound : bounds) addLink(bound);
            } else {
                for (IRegion* bound : bounds) out.boundIndices.push_back(AddressOf(bound));
            }
        }
        boundOffsets[position + 1] = static_cast<std::int64_t>(out.boundIndices.size());
    }
    // On the road through the interfaces every link holds its bounding region's address until here,
    // where the positions are found link by link, each table slot fetched some links ahead: a region
    // of another implementation gives its bounding regions only through its iterator, too late to
    // fetch their slots ahead of the read of its list.
    if (regionTable == nullptr) {
        addEveryRegion();
        std::int64_t* const boundAddresses = out.boundIndices.data();
        const auto boundAt = [boundAddresses](std::size_t link) {
            return reinterpret_cast<IRegion*>(static_cast<std::intptr_t>(boundAddresses[link]));
        };
        const std::size_t links = out.boundIndices.size();
        out.boundIds.resize(links);
        for (std::size_t link = 0; link < links; ++link) {
            if (link + kAhead.links < links) positions.Prefetch(boundAt(link + kAhead.links));
            IRegion* bound = boundAt(link);
            const std::int64_t found = positions.Find(bound);
            if (found < 0) out.boundIds[link] = bound->Id();
            out.boundIndices[link] = found;
        }
    }
    CountAndTranspose(out);
    out.Publish(out.VectorRows(), count, out.boundIds.size(), out.boundedIndices.size());
}

bool ReadLibraryCatalogInPlace(IRegionCatalog& catalog, OwnedArrays& out) {
    const LibraryTables& tables = Tables();
    if (tables.catalog == nullptr || VirtualTableOf(&catalog) != tables.catalog) return false;
    const RegionMap& map = static_cast<const CKORVANRegionCatalog&>(catalog).Regions();
    if (ReadDenseCatalog(map, tables.region, out)) return true;
    NoteRoad(Road::kInPlaceByPositions);

    out.regions.reserve(map.size());
    for (const auto& entry : map) out.regions.push_back(ToHandle(entry.second.get()));
    ReadEachRegion(tables.region, out);
    return true;
}

}  // namespace RegionArrays
}  // namespace Kvr
