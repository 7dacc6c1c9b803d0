// What the Python objects do in C++: imports that keep their trees, reads through the arrays
// library, and a region's relations.
#include "Objects.h"

#include <algorithm>
#include <new>

#include <regioncatalog/InterfaceQuery.h>

namespace py = pybind11;

using Kvr::DataInterfaces::IIterator;
using Kvr::DataInterfaces::IRegion;
using Kvr::DataInterfaces::IRegionInfo;

namespace rcpython {

ArraysPtr ReadArrays(RegionCatalogHandle catalog) {
    RegionCatalogInterface face = nullptr;
    CKRC_GetIRegionCatalog(catalog, &face);
    RegionCatalogArrays* arrays = nullptr;
    if (RCCA_ReadCatalog(face, &arrays) != kRegionSuccess) {
        const std::string message = RCCA_LastError();
        if (message.rfind("out of memory", 0) == 0) throw std::bad_alloc();
        throw std::runtime_error(message);
    }
    return ArraysPtr(arrays);
}

std::shared_ptr<const RegionCatalogArrays> CatalogState::Snapshot() {
    if (!snapshot) snapshot = ReadArrays(catalog.Handle());
    return snapshot;
}

void CatalogState::Import(const std::vector<Node>& roots) {
    for (const Node& root : roots) {
        if (std::find(trees.begin(), trees.end(), root.tree) == trees.end()) trees.push_back(root.tree);
    }
    // Also when an import throws: what it registered stays.
    snapshot.reset();
    for (const Node& root : roots)
        catalog.Import(Kvr::TreeBuilder::RegionTreeNode(root.tree->tree.Handle(), root.handle));
}

IRegionInfo* InfoOf(IRegion* region) {
    const Kvr::SupportedInterface::InterfaceID& identity = Kvr::SupportedInterface::InterfaceIdOf<IRegionInfo>();
    if (!region->Supports(identity)) return nullptr;
    return static_cast<IRegionInfo*>(region->GetInterface(identity).object);
}

std::vector<IRegion*> BoundsOf(IRegion* region) {
    std::vector<IRegion*> bounds;
    IRegionInfo* info = InfoOf(region);
    if (info == nullptr) return bounds;
    IIterator<IRegion>& iterator = *info->GetBoundingRegions();
    bounds.reserve(iterator.Count());
    iterator.Reset();
    while (iterator.Next(1)) bounds.push_back(iterator.Current());
    iterator.Reset();
    return bounds;
}

std::vector<IRegion*> BoundedBy(CatalogState& catalog, IRegion* region) {
    const std::shared_ptr<const RegionCatalogArrays> arrays = catalog.Snapshot();
    // The walk goes in key order, the id read as unsigned.
    const auto key = static_cast<std::uint64_t>(region->Id());
    const std::int64_t* found =
        std::lower_bound(arrays->ids, arrays->ids + arrays->count, key,
                         [](std::int64_t id, std::uint64_t sought) { return static_cast<std::uint64_t>(id) < sought; });
    std::vector<IRegion*> bounded;
    const auto position = static_cast<std::size_t>(found - arrays->ids);
    if (position == arrays->count || reinterpret_cast<IRegion*>(arrays->regions[position]) != region) return bounded;
    for (std::int64_t k = arrays->boundedOffsets[position]; k < arrays->boundedOffsets[position + 1]; ++k) {
        bounded.push_back(reinterpret_cast<IRegion*>(arrays->regions[arrays->boundedIndices[k]]));
    }
    return bounded;
}

}  // namespace rcpython
