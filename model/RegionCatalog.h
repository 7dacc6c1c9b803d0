// The catalog: every registered region under its key, one iterator over them in key order, a
// writeable face for regions of the caller's own and the import of caller mesh-region trees.
// A catalog is made on the heap and never copied or moved: its iterator points into its own map.
#pragma once

#include <cstdint>
#include <vector>

#include <boost/weak_ptr.hpp>

#include <regioncatalog/MeshInterfaces.h>

#include "InterfaceFaces.h"
#include "RegionTypes.h"

namespace Kvr {
namespace DataInterfaces {

// Walks the catalog's map in key order. Stands at the end until the first Reset; a Next that
// answers false leaves it at the end.
class CKORVANRegionIteratorMap final : public IIterator<IRegion> {
public:
    explicit CKORVANRegionIteratorMap(RegionMap* regions) : regions(regions), current(regions->end()), started(false) {}
    CKORVANRegionIteratorMap(const CKORVANRegionIteratorMap&) = delete;
    CKORVANRegionIteratorMap& operator=(const CKORVANRegionIteratorMap&) = delete;

    bool Next(std::size_t count) override;
    void Reset() override;
    std::size_t Count() const override { return regions->size(); }
    IRegion* Current() override;

    // Called before `erased` leaves the map: an iterator standing on it moves to the entry after it,
    // ready, so that the next Next(1) stands there and the walk loses nothing.
    void StepOffErased(RegionMap::iterator erased);

private:
    RegionMap* regions;
    RegionMap::iterator current;  // the map's end: on no region
    bool started;                 // false after Reset until the first step of Next
};

class CKORVANRegionCatalog final : public Extended::IRegionCatalogWriteable, public IRegionCatalogAuxiliary {
public:
    // Allocates nothing, so that a catalog is made by one allocation that can be answered for.
    CKORVANRegionCatalog() noexcept;
    ~CKORVANRegionCatalog() override;
    CKORVANRegionCatalog(const CKORVANRegionCatalog&) = delete;
    CKORVANRegionCatalog& operator=(const CKORVANRegionCatalog&) = delete;

    bool Supports(const SupportedInterface::InterfaceID& id) const override;
    SupportedInterface::InterfacePointer GetInterface(const SupportedInterface::InterfaceID& id) override;
    IIterator<IRegion>* GetRegions() override { return &iterator; }
    void AddRegion(IRegion* region) override;
    void RemoveRegion(std::int32_t id) override;
    IRegion* GetRegion(std::int64_t id) const override;

    // Imports the tree under `root` (not null) and returns the region registered under the root's
    // id. The tree is read depth first, without recursing on the machine stack.
    RegionPtr AddMeshRegion(IMeshRegion* root);

    // The storage itself, for the arrays library's read in place (inline: it is built from these
    // headers into another module).
    const RegionMap& Regions() const { return regions; }

private:
    static const InterfaceFace<CKORVANRegionCatalog>* FaceFor(const SupportedInterface::InterfaceID& id);

    // Notes a region erased from the map while others still bound it, so that teardown unlinks it
    // too. Never throws: without memory to note it, a removed region left on a cycle of links
    // outlives the catalog.
    void TrackRemovedRegion(const RegionPtr& removed) noexcept;

    friend struct ModelLayout;

    RegionMap regions;  // read in place by the arrays library (ModelLayout.h)
    CKORVANRegionIteratorMap iterator;
    std::vector<boost::weak_ptr<IRegion>> removedRegions;
    std::size_t removedRegionsPruneAt = 64;  // expired entries are dropped when the list reaches it
};

// The region whose id equals `id` in all 64 bits in a catalog (not null) of any implementation, or
// null. A catalog of this library answers with its own GetRegion, where its query would lead, without
// the calls. Any other catalog is asked for its auxiliary face through the query protocol, and when it
// provides none it is searched with its own iterator, which is left on the region found.
IRegion* FindRegion(IRegionCatalog* catalog, std::int64_t id);

}  // namespace DataInterfaces
}  // namespace Kvr
