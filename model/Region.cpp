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

bool CKORVANRegion::Supports(const InterfaceID& id) const {
    if (id == InterfaceIdOf<IMesh>()) return mesh.get() != nullptr;
    // Advertised for volume regions only, yet GetInterface hands the face out at any dimension:
    // callers rely on both, and a true answer here still always means that GetInterface succeeds.
    if (id == InterfaceIdOf<IMeshAuxiliary>()) return meshAuxiliary.get() != nullptr && dimension == 3;
    if (id == InterfaceIdOf<IResultCatalog>()) return resultCatalog.get() != nullptr;
    if (id == InterfaceIdOf<IRegionInfo>()) return true;
    if (id == InterfaceIdOf<IRegion>()) return true;
    if (id == InterfaceIdOf<CKORVANRegion>()) return true;
    if (id == InterfaceIdOf<IMeshBulkNodeAuxiliary>()) {
        return mesh.get() != nullptr && dynamic_cast<IMeshBulkNodeAuxiliary*>(mesh.get()) != nullptr;
    }
    if (id == InterfaceIdOf<IMeshBulkElementAuxiliary>()) {
        return mesh.get() != nullptr && dynamic_cast<IMeshBulkElementAuxiliary*>(mesh.get()) != nullptr;
    }
    return false;
}

InterfacePointer CKORVANRegion::GetInterface(const InterfaceID& id) {
    void* object = nullptr;
    const InterfaceID* provided = nullptr;
    if (id == InterfaceIdOf<IRegion>()) {
        provided = &InterfaceIdOf<IRegion>();
        object = static_cast<IRegion*>(this);
    } else if (id == InterfaceIdOf<CKORVANRegion>()) {
        provided = &InterfaceIdOf<CKORVANRegion>();
        object = this;
    } else if (id == InterfaceIdOf<IRegionInfo>()) {
        provided = &InterfaceIdOf<IRegionInfo>();
        object = static_cast<IRegionInfo*>(&info);
    } else if (id == InterfaceIdOf<IResultCatalog>()) {
        provided = &InterfaceIdOf<IResultCatalog>();
        object = resultCatalog.get();
    } else if (id == InterfaceIdOf<IMesh>()) {
        provided = &InterfaceIdOf<IMesh>();
        object = mesh.get();
    } else if (id == InterfaceIdOf<IMeshAuxiliary>()) {
        provided = &InterfaceIdOf<IMeshAuxiliary>();
        object = meshAuxiliary.get();
    } else if (id == InterfaceIdOf<IMeshBulkNodeAuxiliary>()) {
        provided = &InterfaceIdOf<IMeshBulkNodeAuxiliary>();
        if (mesh.get() != nullptr) object = dynamic_cast<IMeshBulkNodeAuxiliary*>(mesh.get());
    } else if (id == InterfaceIdOf<IMeshBulkElementAuxiliary>()) {
        provided = &InterfaceIdOf<IMeshBulkElementAuxiliary>();
        if (mesh.get() != nullptr) object = dynamic_cast<IMeshBulkElementAuxiliary*>(mesh.get());
    }
    // Every face is at a non-null address, so null means "not provided now".
    if (object == nullptr) throw UnknownInterface(id);
    return InterfacePointer{provided, object};
}

IRegionInfo* QueriedRegionInfo(IRegion* region) { return SupportedInterface::QueryInterface<IRegionInfo>(region); }

IIterator<IRegion>* QueriedBoundingRegions(IRegion* region) {
    IRegionInfo* info = QueriedRegionInfo(region);
    if (info == nullptr) throw UnknownInterface(InterfaceIdOf<IRegionInfo>());
    return info->GetBoundingRegions();
}

}  // namespace DataInterfaces
}  // namespace Kvr
