// Regions, their infos and their bounding-region iterators.
#include "Region.h"

#include <boost/core/null_deleter.hpp>

#include <regioncatalog/RegionExceptions.h>

#include "RegionRelease.h"

namespace Kvr {
namespace DataInterfaces {

using SupportedInterface::InterfaceID;
using SupportedInterface::InterfaceIdOf;
using SupportedInterface::InterfacePointer;
using SupportedInterface::UnknownInterface;

bool CKORVANRegionIterator::Next(std::size_t count) {
    // From before the first element (-1) the candidate wraps to count - 1.
    const std::uint64_t candidate = static_cast<std::uint64_t>(index) + count;
    if (candidate >= Count()) return false;
    index = static_cast<std::int64_t>(candidate);
    return true;
}

IRegion* CKORVANRegionIterator::Current() {
    if (index == -1) throw badRegionException();
    return (*regions)[static_cast<std::size_t>(index)].get();
}

CKORVANRegionInfo::CKORVANRegionInfo(const std::string& name, const std::string& displayName)
    : name(name), displayName(displayName), iterator(&boundingRegions) {}

CKORVANRegionInfo::~CKORVANRegionInfo() { ReleaseRegions(boundingRegions); }

void CKORVANRegionInfo::SetNames(const char* text) {
    name = text;
    displayName = text;
}

void CKORVANRegionInfo::ReplaceBoundingRegions(std::vector<RegionPtr>&& regions) noexcept {
    boundingRegions.swap(regions);
    iterator.Reset();
    ReleaseRegions(regions);
}

CKORVANRegion::CKORVANRegion(std::uint64_t dimension, std::int64_t id)
    : dimension(dimension), regionId(id), info("Not Set", "Not Set") {}

void CKORVANRegion::SetMesh(IMesh* callerMesh) { mesh.reset(callerMesh, boost::null_deleter()); }

void CKORVANRegion::SetMeshAuxiliary(IMeshAuxiliary* callerMeshAuxiliary) {
    if (callerMeshAuxiliary != nullptr) meshAuxiliary.reset(callerMeshAuxiliary, boost::null_deleter());
}

const InterfaceFace<CKORVANRegion>* CKORVANRegion::FaceFor(const InterfaceID& id) {
    // A face at a null address is one the region does not provide now. The two bulk faces are the
    // mesh object's own, found anew on every query.
    static const InterfaceFace<CKORVANRegion> faces[] = {
        {&InterfaceIdOf<IRegion>,
         [](const CKORVANRegion& region) -> const void* { return static_cast<const IRegion*>(&region); }},
        {&InterfaceIdOf<CKORVANRegion>, [](const CKORVANRegion& region) -> const void* { return &region; }},
        {&InterfaceIdOf<IRegionInfo>,
         [](const CKORVANRegion& region) -> const void* { return static_cast<const IRegionInfo*>(&region.info); }},
        {&InterfaceIdOf<IResultCatalog>,
         [](const CKORVANRegion& region) -> const void* { return region.resultCatalog.get(); }},
        {&InterfaceIdOf<IMesh>, [](const CKORVANRegion& region) -> const void* { return region.mesh.get(); }},
        {&InterfaceIdOf<IMeshAuxiliary>,
         [](const CKORVANRegion& region) -> const void* { return region.meshAuxiliary.get(); }},
        {&InterfaceIdOf<IMeshBulkNodeAuxiliary>,
         [](const CKORVANRegion& region) -> const void* {
             return dynamic_cast<IMeshBulkNodeAuxiliary*>(region.mesh.get());
         }},
        {&InterfaceIdOf<IMeshBulkElementAuxiliary>,
         [](const CKORVANRegion& region) -> const void* {
             return dynamic_cast<IMeshBulkElementAuxiliary*>(region.mesh.get());
         }},
    };
    return FindFace(faces, id);
}

bool CKORVANRegion::Supports(const InterfaceID& id) const {
    const InterfaceFace<CKORVANRegion>* face = FaceFor(id);
    if (face == nullptr || face->of(*this) == nullptr) return false;
    // Advertised for volume regions only, yet GetInterface hands the face out at any dimension:
    // callers rely on both, and a true answer here still always means that GetInterface succeeds.
    return face->identity != &InterfaceIdOf<IMeshAuxiliary> || dimension == 3;
}

InterfacePointer CKORVANRegion::GetInterface(const InterfaceID& id) {
    const InterfaceFace<CKORVANRegion>* face = FaceFor(id);
    // The table reads a const region; the region handed out is not.
    void* object = face == nullptr ? nullptr : const_cast<void*>(face->of(*this));
    if (object == nullptr) throw UnknownInterface(id);
    return InterfacePointer{&face->identity(), object};
}

IRegionInfo* QueriedRegionInfo(IRegion* region) { return SupportedInterface::QueryInterface<IRegionInfo>(region); }

IIterator<IRegion>* QueriedBoundingRegions(IRegion* region) {
    IRegionInfo* info = QueriedRegionInfo(region);
    if (info == nullptr) throw UnknownInterface(InterfaceIdOf<IRegionInfo>());
    return info->GetBoundingRegions();
}

}  // namespace DataInterfaces
}  // namespace Kvr
