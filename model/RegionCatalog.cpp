// The catalog and its map iterator. Its teardown has a file of its own (RegionCatalogTeardown.cpp).
#include "RegionCatalog.h"

#include <exception>

#include <regioncatalog/RegionExceptions.h>

#include "Region.h"

namespace Kvr {
namespace DataInterfaces {

using SupportedInterface::InterfaceID;
using SupportedInterface::InterfaceIdOf;
using SupportedInterface::InterfacePointer;
using SupportedInterface::UnknownInterface;

namespace {

// A taken key is reported as a plain std::exception with the message callers expect of one; this
// runtime's own default message differs.
class TakenKeyException final : public std::exception {
public:
    const char* what() const noexcept override { return "Unknown exception"; }
};

}  // namespace

bool CKORVANRegionIteratorMap::Next(std::size_t count) {
    const RegionMap::iterator end = regions->end();
    if (current == end) return false;
    for (; count > 0; --count) {
        if (started) {
            ++current;
        } else {
            started = true;
        }
        if (current == end) break;
    }
    return current != end;
}

void CKORVANRegionIteratorMap::Reset() {
    current = regions->begin();
    started = false;
}

IRegion* CKORVANRegionIteratorMap::Current() {
    if (current == regions->end()) throw badRegionException();
    return current->second.get();
}

void CKORVANRegionIteratorMap::StepOffErased(RegionMap::iterator erased) {
    if (current != erased) return;
    ++current;
    started = false;
}

CKORVANRegionCatalog::CKORVANRegionCatalog() noexcept : iterator(&regions) {}

const InterfaceFace<CKORVANRegionCatalog>* CKORVANRegionCatalog::FaceFor(const InterfaceID& id) {
    using Catalog = CKORVANRegionCatalog;
    static const InterfaceFace<Catalog> faces[] = {
        {&InterfaceIdOf<Catalog>, [](const Catalog& catalog) -> const void* { return &catalog; }},
        {&InterfaceIdOf<IRegionCatalog>,
         [](const Catalog& catalog) -> const void* { return static_cast<const IRegionCatalog*>(&catalog); }},
        {&InterfaceIdOf<IRegionCatalogAuxiliary>,
         [](const Catalog& catalog) -> const void* { return static_cast<const IRegionCatalogAuxiliary*>(&catalog); }},
        {&InterfaceIdOf<Extended::IRegionCatalogWriteable>,
         [](const Catalog& catalog) -> const void* {
             return static_cast<const Extended::IRegionCatalogWriteable*>(&catalog);
         }},
    };
    return FindFace(faces, id);
}

bool CKORVANRegionCatalog::Supports(const InterfaceID& id) const { return FaceFor(id) != nullptr; }

InterfacePointer CKORVANRegionCatalog::GetInterface(const InterfaceID& id) {
    const InterfaceFace<CKORVANRegionCatalog>* face = FaceFor(id);
    if (face == nullptr) throw UnknownInterface(id);
    // The table reads a const catalog; the catalog handed out is not.
    return {&face->identity(), const_cast<void*>(face->of(*this))};
}

void CKORVANRegionCatalog::AddRegion(IRegion* region) {
    // Only the low 32 bits of the id make the key.
    const RegionKey key = RegionKeyOf(static_cast<std::int32_t>(static_cast<std::uint32_t>(region->Id())));
    const auto [entry, made] = regions.try_emplace(key);
    if (!made) throw TakenKeyException();
    try {
        // Without memory for the count, the shared pointer deletes the region, as AddRegion's
        // contract says: the catalog had taken it once its entry was made.
        entry->second = RegionPtr(region);
    } catch (...) {
        // An entry that holds no region would hand out null to lookups and walks.
        regions.erase(entry);
        throw;
    }
}

void CKORVANRegionCatalog::RemoveRegion(std::int32_t id) {
    const auto entry = regions.find(RegionKeyOf(id));
    if (entry == regions.end()) return;
    iterator.StepOffErased(entry);
    RegionPtr removed = std::move(entry->second);
    regions.erase(entry);
    if (removed.use_count() > 1) TrackRemovedRegion(removed);
    // `removed` goes here; a chain that only it held runs down in a loop (ReleaseRegions).
}

IRegion* CKORVANRegionCatalog::GetRegion(std::int64_t id) const {
    const auto entry = regions.find(static_cast<RegionKey>(id));
    return entry == regions.end() ? nullptr : entry->second.get();
}

IRegion* FindRegion(IRegionCatalog* catalog, std::int64_t id) {
    if (auto* own = AsLibraryObject<CKORVANRegionCatalog>(catalog)) return own->GetRegion(id);
    if (auto* lookup = SupportedInterface::QueryInterface<IRegionCatalogAuxiliary>(catalog))
        return lookup->GetRegion(id);
    IIterator<IRegion>* all = catalog->GetRegions();
    all->Reset();
    while (all->Next(1)) {
        IRegion* region = all->Current();
        if (region->Id() == id) return region;
    }
    return nullptr;
}

}  // namespace DataInterfaces
}  // namespace Kvr
