/// \file
/// The caller's side of the import: mesh regions and their meshes. The caller implements all of
/// these and owns every object; the library reads mesh regions and keeps mesh pointers without
/// owning them, so every imported mesh stays alive while the catalog lives.
#pragma once

#include <cstdint>

#include <regioncatalog/InterfaceVisibility.h>
#include <regioncatalog/RegionIterator.h>

namespace Kvr {
namespace DataInterfaces {

/// A caller's mesh, opaque to the library: it only keeps, casts and hands out pointers to them. A
/// mesh object offers the auxiliary faces by deriving from them as well; the library finds them by
/// dynamic_cast.
class RC_INTERFACE_TYPE IMesh {
public:
    virtual ~IMesh() {}
};
/// A mesh's auxiliary face: a region of dimension 3 answers it when its mesh derives from it.
class RC_INTERFACE_TYPE IMeshAuxiliary {
public:
    virtual ~IMeshAuxiliary() {}
};
/// A mesh's bulk-node face: a region answers it, in any dimension, when its mesh derives from it.
class RC_INTERFACE_TYPE IMeshBulkNodeAuxiliary {
public:
    virtual ~IMeshBulkNodeAuxiliary() {}
};
/// A mesh's bulk-element face: a region answers it, in any dimension, when its mesh derives from it.
class RC_INTERFACE_TYPE IMeshBulkElementAuxiliary {
public:
    virtual ~IMeshBulkElementAuxiliary() {}
};
/// A region's result catalog; the regions of an import have none.
class RC_INTERFACE_TYPE IResultCatalog {
public:
    virtual ~IResultCatalog() {}
};

/// One node of a caller's mesh-region tree. Implemented by the caller. No base.
class RC_INTERFACE_TYPE IMeshRegion {
public:
    virtual ~IMeshRegion() {}                             ///< slot 0: never called by the library
    virtual IIterator<IMeshRegion>* GetSubRegions() = 0;  ///< slot 1: never null, node-owned; Current() never null
    virtual std::uint16_t Dimension() const = 0;          ///< slot 2: topological dimension
    virtual IMesh* GetMesh() = 0;         ///< slot 3: the same mesh on every call, caller-owned; may be null
    virtual std::int32_t Id() const = 0;  ///< slot 4: the same id on every call
};

}  // namespace DataInterfaces
}  // namespace Kvr
