// The floor: the catalog's work done with the data structures the library must use and no
// interfaces. A std::map keyed as the catalog keys, regions made by boost::make_shared with the
// library region's members, a vector of shared pointers to the bounding regions, and a depth-first
// import on a stack of its own that reads the caller's tree with exactly the library's calls. What
// the library costs beyond this is the price of its interfaces (the objects' virtual-table pointers,
// a call per datum) and of the way it implements them. The contract floor (ContractFloor.h) walks
// these structures through calls into a library of their own, so that the price of the calls
// themselves is told apart from the rest.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include <regioncatalog/MeshInterfaces.h>
#include <regioncatalog/RegionCatalogInterfaces.h>

namespace rcbench {

struct FloorRegion;
using FloorMap = std::map<std::uint64_t, boost::shared_ptr<FloorRegion>>;

// Where a walk over a region's bounding regions stands: the state of the library's bounding-region
// iterator, which every region keeps and all holders share, as plain data.
struct FloorPosition {
    const std::vector<boost::shared_ptr<FloorRegion>>* regions;  // null: a walk over the catalog's map
    std::int64_t index;                                          // -1 before the first
};

// Where a walk over the catalog's map stands, as the library's one iterator over its map: at the end
// until the first Reset.
struct FloorMapPosition : FloorPosition {
    explicit FloorMapPosition(const FloorMap* map) : FloorPosition{nullptr, -1}, map(map), entry(map->end()) {}
    const FloorMap* map;
    FloorMap::const_iterator entry;  // index is -1 until the first step after a Reset
};

struct FloorRegion {
    std::uint64_t dimension;
    std::int64_t id;
    boost::shared_ptr<Kvr::DataInterfaces::IMesh> mesh;
    boost::shared_ptr<Kvr::DataInterfaces::IMeshAuxiliary> meshAuxiliary;
    boost::shared_ptr<Kvr::DataInterfaces::IResultCatalog> resultCatalog;
    std::string name;
    std::string displayName;
    FloorPosition boundingPosition{&boundingRegions, -1};
    std::vector<boost::shared_ptr<FloorRegion>> boundingRegions;
};

class FloorCatalog {
public:
    using Map = FloorMap;

    FloorCatalog() = default;
    FloorCatalog(const FloorCatalog&) = delete;
    FloorCatalog& operator=(const FloorCatalog&) = delete;
    ~FloorCatalog() { Free(); }

    void Import(Kvr::DataInterfaces::IMeshRegion* root);
    const Map& Regions() const { return regions; }
    FloorMapPosition& RegionsPosition() { return regionsPosition; }
    // Drops the links first, so that no chain of regions is freed through nested destructors.
    void Free();

private:
    Map regions;
    FloorMapPosition regionsPosition{&regions};
};

}  // namespace rcbench
