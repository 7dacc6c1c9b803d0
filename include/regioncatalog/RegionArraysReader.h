/// \file
/// The arrays library's C++ face, header-only over the C functions of regionarrays.h: a catalog read
/// into arrays that free themselves, failures as exceptions carrying the library's message and kind
/// (RegionFailureError.h).
/// Installed as <regioncatalog/RegionArraysReader.h>; link RegionCatalog::regionarrays (pkg-config
/// regionarrays).
#pragma once

#include <memory>
#include <string>

#include <regioncatalog/RegionFailureError.h>
#include <regioncatalog/regionarrays.h>

namespace Kvr {
/// The arrays library's C++ face.
namespace RegionArrays {

/// Thrown when a catalog cannot be read; what() is the library's message, such as
/// "an object of the catalog threw: ...", and Kind() its kind. Memory that runs out is this error
/// too, of kind kRegionOutOfMemory. Catch Kvr::RegionFailureError to catch it with the tree
/// builder's.
class RegionArraysError : public RegionFailureError {
public:
    /// Carries `message` as what() and `kind` as Kind().
    RegionArraysError(const std::string& message, RegionFailureKind kind) : RegionFailureError(message, kind) {}
};

/// Frees arrays with RCCA_FreeArrays: the deleter of CatalogArraysPtr.
struct FreeCatalogArrays {
    /// Frees `arrays`; null: nothing happens.
    void operator()(RegionCatalogArrays* arrays) const noexcept { RCCA_FreeArrays(arrays); }
};

/// The arrays of one read, owned: freed with the pointer. The region handles in them stay borrowed
/// from the catalog.
using CatalogArraysPtr = std::unique_ptr<RegionCatalogArrays, FreeCatalogArrays>;

/// Reads the whole catalog `catalog`, of any implementation, into arrays (RCCA_ReadCatalog). Every
/// iterator of the catalog is back where it stood, whether it succeeds or throws.
/// Throws RegionArraysError on failure, with the message and kind of RCCA_LastError and
/// RCCA_LastErrorKind: a null catalog is kRegionBadArgument.
inline CatalogArraysPtr ReadCatalog(RegionCatalogInterface catalog) {
    RegionCatalogArrays* arrays = nullptr;
    if (RCCA_ReadCatalog(catalog, &arrays) != kRegionSuccess) {
        throw RegionArraysError(RCCA_LastError(), RCCA_LastErrorKind());
    }
    return CatalogArraysPtr(arrays);
}

/// Reads the whole catalog of the library `catalog` into arrays, through its IRegionCatalog
/// (CKRC_GetIRegionCatalog); throws as the other form does.
inline CatalogArraysPtr ReadCatalog(RegionCatalogHandle catalog) {
    RegionCatalogInterface face = nullptr;
    CKRC_GetIRegionCatalog(catalog, &face);
    return ReadCatalog(face);
}

}  // namespace RegionArrays
}  // namespace Kvr
