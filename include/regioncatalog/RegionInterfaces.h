/// \file
/// The interfaces of regions and catalogs. Their virtual tables are a binary contract: other modules
/// and the exported functions call them by slot, so a declaration is never reordered. Every pointer
/// an operation returns is borrowed (valid while the object that returned it lives, never deleted by
/// the caller) unless its line says otherwise.
#pragma once

#include <cstdint>
#include <string>

#include <regioncatalog/InterfaceQuery.h>
#include <regioncatalog/InterfaceVisibility.h>
#include <regioncatalog/RegionIterator.h>

namespace Kvr {
namespace DataInterfaces {

/// Implemented by the library (and by callers who add regions of their own).
/// Extends ISupportedInterface (slots 0-2); the last owner deletes a region through slot 0.
class RC_INTERFACE_TYPE IRegion : public SupportedInterface::ISupportedInterface {
public:
    virtual std::int64_t Id() const = 0;          ///< slot 3: 32-bit id sign-extended; fixed for life
    virtual std::uint64_t Dimension() const = 0;  ///< slot 4: topological dimension; fixed for life
};

/// Implemented by the library. No base: reached from a region through GetInterface.
class RC_INTERFACE_TYPE IRegionInfo {
public:
    virtual IIterator<IRegion>* GetBoundingRegions() = 0;  ///< slot 0: owned by the info, the same object on every call
    virtual std::string GetName() const = 0;               ///< slot 1: a copy of the name
    virtual std::string GetDisplayName() const = 0;        ///< slot 2: a copy of the display name
    virtual ~IRegionInfo() {}                              ///< slot 3: never called by other modules
};

/// Implemented by the library. Extends ISupportedInterface (slots 0-2).
class RC_INTERFACE_TYPE IRegionCatalog : public SupportedInterface::ISupportedInterface {
public:
    virtual IIterator<IRegion>* GetRegions() = 0;  ///< slot 3: all regions in key order; the catalog's one iterator
};

/// Implemented by the library as a catalog's second face, at an address of its own. No base and no
/// virtual destructor: nothing is deleted through it.
class RC_INTERFACE_TYPE IRegionCatalogAuxiliary {
public:
    /// slot 0: the region whose key equals `id` in all 64 bits, or null; never throws
    virtual IRegion* GetRegion(std::int64_t id) const = 0;

protected:
    ~IRegionCatalogAuxiliary() {}
};

/// Interfaces that extend the catalog's.
namespace Extended {

/// Implemented by the library. Extends IRegionCatalog (slots 0-3).
class RC_INTERFACE_TYPE IRegionCatalogWriteable : public IRegionCatalog {
public:
    /// Out of memory, AddRegion throws std::bad_alloc: the region stays the caller's when its entry
    /// could not be made, and is deleted when the entry was made but its reference count could not be.
    /// slot 4: adopts `region` under its low 32 id bits; throws std::exception if taken, and the caller
    /// keeps it
    virtual void AddRegion(IRegion* region) = 0;
    virtual void RemoveRegion(std::int32_t id) = 0;  ///< slot 5: erases the region with this id, if any
};

}  // namespace Extended
}  // namespace DataInterfaces
}  // namespace Kvr
