// A region of the catalog: CKORVANRegion embeds its CKORVANRegionInfo, which embeds the iterator
// over its bounding regions. Regions are made only by the import, with boost::make_shared, and never
// move: the iterator points into its own info.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include <regioncatalog/MeshInterfaces.h>

#include "InterfaceFaces.h"
#include "RegionTypes.h"

namespace Kvr {
namespace DataInterfaces {

// Walks a region's bounding regions. Starts before the first element; a Next that answers false
// leaves the position where it was.
class CKORVANRegionIterator final : public IIterator<IRegion> {
public:
    explicit CKORVANRegionIterator(std::vector<RegionPtr>* regions) : regions(regions), index(-1) {}
    CKORVANRegionIterator(const CKORVANRegionIterator&) = delete;
    CKORVANRegionIterator& operator=(const CKORVANRegionIterator&) = delete;

    bool Next(std::size_t count) override;
    void Reset() override { index = -1; }
    std::size_t Count() const override { return regions->size(); }
    IRegion* Current() override;

private:
    std::vector<RegionPtr>* regions;
    std::int64_t index;  // -1 before the first element
};

class CKORVANRegionInfo final : public IRegionInfo {
public:
    CKORVANRegionInfo(const std::string& name, const std::string& displayName);
    ~CKORVANRegionInfo() override;
    CKORVANRegionInfo(const CKORVANRegionInfo&) = delete;
    CKORVANRegionInfo& operator=(const CKORVANRegionInfo&) = delete;

    IIterator<IRegion>* GetBoundingRegions() override { return &iterator; }
    std::string GetName() const override { return name; }
    std::string GetDisplayName() const override { return displayName; }

    // Written by the import, and by the catalog's teardown.
    void SetNames(const char* text);
    const std::vector<RegionPtr>& BoundingRegions() const { return boundingRegions; }
    // Takes `regions` as the bounding regions, releases the former ones and resets the iterator.
    void ReplaceBoundingRegions(std::vector<RegionPtr>&& regions) noexcept;

private:
    friend struct ModelLayout;

    std::string name;
    std::string displayName;
    CKORVANRegionIterator iterator;
    std::vector<RegionPtr> boundingRegions;  // read in place by the arrays library (ModelLayout.h)
};

class CKORVANRegion final : public IRegion {
public:
    // The caller widens: the dimension zero-extended from 16 bits, the id sign-extended from 32.
    CKORVANRegion(std::uint64_t dimension, std::int64_t id);
    CKORVANRegion(const CKORVANRegion&) = delete;
    CKORVANRegion& operator=(const CKORVANRegion&) = delete;

    bool Supports(const SupportedInterface::InterfaceID& id) const override;
    SupportedInterface::InterfacePointer GetInterface(const SupportedInterface::InterfaceID& id) override;
    std::int64_t Id() const override { return regionId; }
    std::uint64_t Dimension() const override { return dimension; }

    // Written by the import. The meshes stay the caller's.
    void SetMesh(IMesh* callerMesh);
    void SetMeshAuxiliary(IMeshAuxiliary* callerMeshAuxiliary);
    CKORVANRegionInfo& Info() { return info; }
    const CKORVANRegionInfo& Info() const { return info; }

private:
    static const InterfaceFace<CKORVANRegion>* FaceFor(const SupportedInterface::InterfaceID& id);

    friend struct ModelLayout;

#ifdef REGIONCATALOG_TEST_OTHER_LAYOUT
    // One member more, in the catalog library that a test builds to be refused the read in place.
    std::int64_t otherLayout = 0;
#endif
    std::uint64_t dimension;  // read in place by the arrays library (ModelLayout.h)
    std::int64_t regionId;    // read in place by the arrays library
    // The caller owns its meshes and keeps them alive as long as the catalog lives: the region holds
    // them through shared pointers with an empty deleter, which never free them.
    boost::shared_ptr<IMesh> mesh;
    boost::shared_ptr<IMeshAuxiliary> meshAuxiliary;
    // Never set: the import has no result catalog to give, so every region answers that it has none.
    // It is the place of the IResultCatalog face that the region's query answers for.
    boost::shared_ptr<IResultCatalog> resultCatalog;
    CKORVANRegionInfo info;  // read in place by the arrays library: its list of bounding regions
};

// The query protocol on a region of another implementation (or none): RegionInfoOf and
// BoundingRegionsOf for regions that are not this library's.
IRegionInfo* QueriedRegionInfo(IRegion* region);
IIterator<IRegion>* QueriedBoundingRegions(IRegion* region);

// The info of a region of any implementation, or null when the region does not provide one. A region
// of this library is answered from its members, as its own query would answer, without the calls;
// any other region is asked through the query protocol: Supports, then GetInterface.
inline IRegionInfo* RegionInfoOf(IRegion* region) {
    if (CKORVANRegion* own = AsLibraryObject<CKORVANRegion>(region)) return &own->Info();
    return QueriedRegionInfo(region);
}

// The bounding regions of a region of any implementation, as RegionInfoOf finds its info. Throws
// UnknownInterface, built from the IRegionInfo identity, when the region provides no info (a null
// region provides none).
inline IIterator<IRegion>* BoundingRegionsOf(IRegion* region) {
    if (CKORVANRegion* own = AsLibraryObject<CKORVANRegion>(region)) return own->Info().GetBoundingRegions();
    return QueriedBoundingRegions(region);
}

}  // namespace DataInterfaces
}  // namespace Kvr
