/// \file
/// The owner of a catalog of the library in C++: a catalog freed with the object, header-only over the
/// C functions of regioncatalog.h.
/// Installed as <regioncatalog/RegionCatalogOwner.h>; link RegionCatalog::regioncatalog (pkg-config
/// regioncatalog).
#pragma once

#include <new>
#include <utility>

#include <regioncatalog/regioncatalog.h>

namespace Kvr {

/// A catalog of the library, freed with the object. Catalogs keep the meshes of what they imported
/// without owning them: free a catalog before every tree it imported from (declare the trees first).
class Catalog {
public:
    /// Throws std::bad_alloc when the catalog cannot be made.
    Catalog() {
        if (CKRC_CreateRegionCatalog(&catalog) != kRegionSuccess) throw std::bad_alloc();
    }
    ~Catalog() { CKRC_FreeRegionCatalog(catalog); }
    /// Takes over `other`'s catalog; `other` is left without one (Handle() is null).
    Catalog(Catalog&& other) noexcept : catalog(std::exchange(other.catalog, nullptr)) {}
    /// Swaps the catalogs: `other` frees the one this object held.
    Catalog& operator=(Catalog&& other) noexcept {
        std::swap(catalog, other.catalog);
        return *this;
    }
    Catalog(const Catalog&) = delete;
    Catalog& operator=(const Catalog&) = delete;

    RegionCatalogHandle Handle() const { return catalog; }  ///< for the C functions; this object still owns it

private:
    RegionCatalogHandle catalog = nullptr;
};

}  // namespace Kvr
