// The arrays read from the storage of a catalog made by the catalog library this library is linked
// with: one pass over its map, each region and its list of bounding regions read where they lie and
// fetched ahead, instead of some ten virtual calls a region and a walk of every shared iterator. The
// layout comes from the catalog library's private headers (model/), compiled from the same sources
// in the same build. A catalog is taken for one of that library's only when its IRegionCatalog face
// has the virtual table of a catalog that library makes, a region only when it has the virtual table
// of a region that library's import makes: a class of the same name from another module, or from
// another build, has tables of its own. (The class's own identity cannot be asked for here: its type
// information stays inside the catalog library.) Everything else takes the interface road.
#include <cstring>
#include <iterator>
#include <memory>
#include <new>

#include "CatalogArrays.h"
#include "PositionsByAddress.h"
#include "Region.h"
#include "RegionCatalog.h"
#include <regioncatalog/RegionExceptions.h>
#include <regioncatalog/regioncatalog.h>

namespace Kvr {
namespace CatalogArrays {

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
// its exported functions carry them.
struct LibraryTables {
    const void* catalog;
    const void* region;
};

LibraryTables ReadLibraryTables() {
    RegionCatalogHandle handle = nullptr;
    if (CKRC_CreateRegionCatalog(&handle) != kRegionSuccess) throw std::bad_alloc();
    const std::unique_ptr<RegionCatalogOpaque, void (*)(RegionCatalogHandle)> owner(handle, CKRC_FreeRegionCatalog);
    LeafMeshRegion leaf;
    CKRC_AddMeshRegion(handle, reinterpret_cast<MeshRegionHandle>(static_cast<IMeshRegion*>(&leaf)));
    RegionHandle region = nullptr;
    CKRC_GetRegion(handle, 0, &region);
    RegionCatalogInterface face = nullptr;
    CKRC_GetIRegionCatalog(handle, &face);
    return {VirtualTableOf(face), VirtualTableOf(region)};
}

// Made at first use; a first use that runs out of memory throws, and the next one tries again.
const LibraryTables& Tables() {
    static const LibraryTables tables = ReadLibraryTables();
    return tables;
}

const std::vector<RegionPtr>* OwnListOf(const IRegion* region, const void* regionTable) {
    if (VirtualTableOf(region) != regionTable) return nullptr;
    return &static_cast<const CKORVANRegion*>(region)->Info().BoundingRegions();
}

// Writes each region of `map` (not empty; keys from `firstKey` without a gap) at its key's offset
// from the first, in `regions`. `queue` has room for one word per region. The tree's nodes are read
// through the node types of the C++ library the build uses (GCC's, on Linux and for the DLL); with
// another one the map is walked in key order.
void ReadRegionsByPosition(const RegionMap& map, RegionKey firstKey, RegionHandle* regions, std::int64_t* queue) {
#if defined(__GLIBCXX__)
    // Level by level from the tree's root, each node fetched some nodes before it is read: in a
    // queue of nodes the addresses of those to come are known early, so their misses overlap, where
    // each step of an in-order walk waits for the node before.
    using Node = std::_Rb_tree_node_base;
    using ValueNode = std::_Rb_tree_node<RegionMap::value_type>;
    static_assert(sizeof(const Node*) == sizeof(std::int64_t), "a node's address takes a word of the queue");
    constexpr std::size_t kNodesAhead = 32;
    const Node* root = map.begin()._M_node;
    while (root->_M_parent->_M_parent != root) root = root->_M_parent;
    auto** const nodes = reinterpret_cast<const Node**>(queue);
    std::size_t queued = 0;
    nodes[queued++] = root;
    for (std::size_t read = 0; read < queued; ++read) {
        if (read + kNodesAhead < queued) {
            const char* ahead = reinterpret_cast<const char*>(nodes[read + kNodesAhead]);
            __builtin_prefetch(ahead);
            __builtin_prefetch(ahead + sizeof(ValueNode) - 1);
        }
        const Node* node = nodes[read];
        if (node->_M_left != nullptr) nodes[queued++] = node->_M_left;
        if (node->_M_right != nullptr) nodes[queued++] = node->_M_right;
        const RegionMap::value_type& entry = *static_cast<const ValueNode*>(node)->_M_valptr();
        regions[entry.first - firstKey] = reinterpret_cast<RegionHandle>(entry.second.get());
    }
#else
    static_cast<void>(queue);
    for (const auto& entry : map) regions[entry.first - firstKey] = reinterpret_cast<RegionHandle>(entry.second.get());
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
    static_assert(sizeof(RegionHandle) == sizeof(std::int64_t) && sizeof(std::uint64_t) == sizeof(std::int64_t),
                  "the rows share one allocation of 64-bit words");
    const std::size_t count = map.size();
    if (count == 0) return false;
    const RegionKey firstKey = map.begin()->first;
    if (std::prev(map.end())->first - firstKey != count - 1) return false;

    // Regions, ids, dimensions, bound offsets, bounded offsets. Until the transpose, the bounded
    // offsets hold each region's list of bounding regions.
    auto* const regions = static_cast<RegionHandle*>(out.regionRows.Allocate(sizeof(std::int64_t) * (5 * count + 2)));
    auto* const ids = reinterpret_cast<std::int64_t*>(regions + count);
    auto* const dimensions = reinterpret_cast<std::uint64_t*>(ids + count);
    std::int64_t* const boundOffsets = reinterpret_cast<std::int64_t*>(dimensions + count);
    std::int64_t* const boundedOffsets = boundOffsets + count + 1;
    const auto listAt = [boundedOffsets](std::size_t position) {
        return reinterpret_cast<const RegionPtr*>(static_cast<std::intptr_t>(boundedOffsets[position]));
    };
    // The keys run without a gap, so a key's position is its offset from the first key and the map's
    // nodes may be read in any order. The bounded offsets are not written yet: they hold the queue.
    ReadRegionsByPosition(map, firstKey, regions, boundedOffsets);
    constexpr std::size_t kRegionAhead = 16;
    boundOffsets[0] = 0;
    std::size_t links = 0;
    for (std::size_t position = 0; position < count; ++position) {
        if (position + kRegionAhead < count) {
            const auto* ahead = reinterpret_cast<const CKORVANRegion*>(regions[position + kRegionAhead]);
            __builtin_prefetch(ahead);
            __builtin_prefetch(&ahead->Info().BoundingRegions());
        }
        const auto* region = reinterpret_cast<const IRegion*>(regions[position]);
        if (VirtualTableOf(region) != regionTable) {
            out.regionRows.Release();
            return false;
        }
        const CKORVANRegion& own = *static_cast<const CKORVANRegion*>(region);
        ids[position] = own.Id();
        dimensions[position] = own.Dimension();
        const std::vector<RegionPtr>& list = own.Info().BoundingRegions();
        boundedOffsets[position] = static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(list.data()));
        links += list.size();
        boundOffsets[position + 1] = static_cast<std::int64_t>(links);
    }

    // Bound ids, bound indices, bounded indices.
    auto* const boundIds = static_cast<std::int64_t*>(out.linkRows.Allocate(sizeof(std::int64_t) * 3 * links));
    std::int64_t* const boundIndices = boundIds + links;
    std::int64_t* const boundedIndices = boundIndices + links;
    // Fetched ahead in two steps: a list's lines, then the regions on a list nearer at hand.
    constexpr std::size_t kListAhead = 16;
    constexpr std::size_t kBoundsAhead = 8;
    for (std::size_t position = 0; position < count; ++position) {
        if (position + kListAhead < count) {
            const char* list = reinterpret_cast<const char*>(listAt(position + kListAhead));
            const auto bytes = static_cast<std::size_t>(boundOffsets[position + kListAhead + 1] -
                                                        boundOffsets[position + kListAhead]) *
                               sizeof(RegionPtr);
            for (std::size_t line = 0; line < bytes; line += 64) __builtin_prefetch(list + line);
        }
        if (position + kBoundsAhead < count) {
            const RegionPtr* list = listAt(position + kBoundsAhead);
            const auto size = static_cast<std::size_t>(boundOffsets[position + kBoundsAhead + 1] -
                                                       boundOffsets[position + kBoundsAhead]);
            for (std::size_t bound = 0; bound < size; ++bound) __builtin_prefetch(list[bound].get());
        }
        const RegionPtr* list = listAt(position);
        const auto first = static_cast<std::size_t>(boundOffsets[position]);
        const auto last = static_cast<std::size_t>(boundOffsets[position + 1]);
        for (std::size_t link = first; link < last; ++link) {
            IRegion* bound = list[link - first].get();
            // A region of another implementation is in no such catalog.
            const std::int64_t id =
                VirtualTableOf(bound) == regionTable ? static_cast<CKORVANRegion*>(bound)->Id() : bound->Id();
            const RegionKey offset = static_cast<RegionKey>(id) - firstKey;
            const bool inCatalog = VirtualTableOf(bound) == regionTable && offset < count &&
                                   regions[offset] == reinterpret_cast<RegionHandle>(bound);
            boundIds[link] = id;
            boundIndices[link] = inCatalog ? static_cast<std::int64_t>(offset) : -1;
        }
    }

    out.count = count;
    out.boundCount = links;
    out.boundedCount = Transpose(count, boundOffsets, boundIndices, boundedOffsets, boundedIndices);
    out.RegionCatalogArrays::ids = ids;
    out.RegionCatalogArrays::dimensions = dimensions;
    out.RegionCatalogArrays::boundOffsets = boundOffsets;
    out.RegionCatalogArrays::boundIds = boundIds;
    out.RegionCatalogArrays::boundIndices = boundIndices;
    out.RegionCatalogArrays::boundedOffsets = boundedOffsets;
    out.RegionCatalogArrays::boundedIndices = boundedIndices;
    out.RegionCatalogArrays::regions = regions;
    return true;
}

}  // namespace

bool ReadLibraryCatalogInPlace(IRegionCatalog& catalog, OwnedArrays& out) {
    const LibraryTables& tables = Tables();
    if (VirtualTableOf(&catalog) != tables.catalog) return false;
    const RegionMap& map = static_cast<const CKORVANRegionCatalog&>(catalog).Regions();
    if (ReadDenseCatalog(map, tables.region, out)) return true;
    const std::size_t count = map.size();

    // The one pass over the map: the regions in key order, and each one's position by address.
    PositionsByAddress positions(count);
    out.regions.resize(count);
    auto* const regions = reinterpret_cast<IRegion**>(out.regions.data());
    {
        std::size_t position = 0;
        for (const auto& entry : map) {
            IRegion* region = entry.second.get();
            regions[position] = region;
            positions.Add(region, position);
            ++position;
        }
    }

    // Each region where it lies, its bounding regions resolved as they are read. Fetched ahead in
    // three steps: a region's lines, some regions on its list of bounding regions, a few regions on
    // the table slots of that list's elements. A bounding region removed from the catalog is asked
    // for its id while its address is at hand; the others' ids come from `ids` once it is full.
    out.ids.resize(count);
    out.dimensions.resize(count);
    out.boundOffsets.resize(count + 1);
    out.boundIndices.reserve(4 * count);
    out.boundIds.reserve(4 * count);
    std::int64_t* const ids = out.ids.data();
    std::uint64_t* const dimensions = out.dimensions.data();
    std::int64_t* const boundOffsets = out.boundOffsets.data();
    boundOffsets[0] = 0;
    constexpr std::size_t kRegionAhead = 12;
    constexpr std::size_t kListAhead = 6;
    constexpr std::size_t kSlotsAhead = 3;
    for (std::size_t position = 0; position < count; ++position) {
        if (position + kRegionAhead < count) {
            const char* ahead = reinterpret_cast<const char*>(regions[position + kRegionAhead]);
            for (std::size_t line = 0; line < sizeof(CKORVANRegion); line += 64) __builtin_prefetch(ahead + line);
        }
        if (position + kListAhead < count) {
            if (const auto* list = OwnListOf(regions[position + kListAhead], tables.region))
                __builtin_prefetch(list->data());
        }
        if (position + kSlotsAhead < count) {
            if (const auto* list = OwnListOf(regions[position + kSlotsAhead], tables.region)) {
                for (const RegionPtr& bound : *list) positions.Prefetch(bound.get());
            }
        }
        IRegion* region = regions[position];
        if (const auto* list = OwnListOf(region, tables.region)) {
            const CKORVANRegion& own = *static_cast<const CKORVANRegion*>(region);
            ids[position] = own.Id();
            dimensions[position] = own.Dimension();
            for (const RegionPtr& bound : *list) {
                const std::int64_t found = positions.Find(bound.get());
                out.boundIndices.push_back(found);
                out.boundIds.push_back(found < 0 ? bound->Id() : 0);
            }
        } else {
            ids[position] = region->Id();
            dimensions[position] = region->Dimension();
            const std::size_t first = out.boundIndices.size();
            ReadBounds(*region, out);
            for (std::size_t link = first; link < out.boundIndices.size(); ++link) {
                auto* bound = reinterpret_cast<IRegion*>(static_cast<std::intptr_t>(out.boundIndices[link]));
                const std::int64_t found = positions.Find(bound);
                out.boundIndices[link] = found;
                out.boundIds.push_back(found < 0 ? bound->Id() : 0);
            }
        }
        boundOffsets[position + 1] = static_cast<std::int64_t>(out.boundIndices.size());
    }
    CountAndTranspose(out);
    out.Publish();
    return true;
}

}  // namespace CatalogArrays
}  // namespace Kvr
