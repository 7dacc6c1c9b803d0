/**
 * \file
 * regiontree.h: the flat C interface of the mesh-region tree builder (libregiontree, regiontree.dll).
 *
 * A tree holds a caller-side mesh-region tree for CKRC_AddMeshRegion, so that no caller writes the
 * IMeshRegion, IIterator<IMeshRegion> and IMesh classes by hand. Any node can be handed out as the
 * root of an import: a model may have many roots.
 *
 * Ownership, the one rule:
 *   - A tree is created by RCTB_CreateTree and freed by RCTB_FreeTree, which frees its nodes and their
 *     meshes. Node handles and mesh-region roots are borrowed from their tree: valid while it lives.
 *   - A catalog keeps the meshes of what it imported without owning them: a tree must outlive every
 *     catalog that imported from it (free the catalogs first, then the tree).
 *   - Data pointers attached to nodes stay the caller's; the tree never reads or frees them.
 *
 * Status: every function that returns RegionStatus answers kRegionSuccess (0) or kRegionFailure (1).
 * On failure nothing in the tree is changed, a single out-pointer that is not null receives null (the
 * `nodes` array of RCTB_AddNodes is left as it was), RCTB_LastError says why and RCTB_LastErrorKind
 * what kind of failure it was. A null out-pointer makes the call fail. No function crashes on a null
 * argument, and none lets a C++ exception out.
 *
 * Kinds of failure (RegionFailureKind, regionfailure.h), recorded with each message:
 *   - kRegionBadArgument: a null tree, node, region or out-pointer, a node of another tree, an id
 *     taken with another dimension, bulk arrays that do not fit together, a region the builder did
 *     not make;
 *   - kRegionOutOfMemory: memory ran out; the tree is as it was;
 *   - kRegionCallerException: the region given to RCTB_GetRegionNodeData threw when asked for its
 *     mesh (a region of another catalog implementation; the message says what it threw). That is the
 *     builder's only call into an object of the caller's: no other call answers this kind.
 * A call that succeeds changes neither the message nor the kind: both describe the last failure.
 *
 * Threads: one thread at a time per tree, imports from it included (an import moves the positions of
 * the tree's sub-region iterators). Different trees may be used on different threads.
 */
#ifndef REGIONTREE_H
#define REGIONTREE_H

#include <stddef.h>
#include <stdint.h>

#include <regioncatalog/regioncatalog.h>
#include <regioncatalog/regionfailure.h>

#if defined(REGIONTREE_BUILD) && !defined(_WIN32)
#  define RCTB_EXPORT __attribute__((visibility("default")))
#else
/* Windows: the module-definition file names the exports. */
#  define RCTB_EXPORT
#endif

#ifdef __cplusplus
extern "C" {
#endif

/** A caller-side mesh-region tree. */
typedef struct RegionTreeOpaque* RegionTreeHandle;
/** One node of a tree, owned by the tree. */
typedef struct RegionTreeNodeOpaque* RegionTreeNodeHandle;

/**
 * Makes an empty tree.
 *
 * @param tree receives the tree, freed with RCTB_FreeTree.
 * @return kRegionSuccess, or kRegionFailure when `tree` is null or memory runs out.
 */
RCTB_EXPORT RegionStatus RCTB_CreateTree(RegionTreeHandle* tree);

/**
 * Frees the tree with all its nodes and meshes.
 *
 * @param tree the tree, or null: then nothing happens.
 */
RCTB_EXPORT void RCTB_FreeTree(RegionTreeHandle tree);

/**
 * The message of the tree's last failed call.
 *
 * @param tree the tree; null: the last failure of a call on this thread that had no tree to record
 *        it in.
 * @return the message, "" if none; owned by the tree, valid until the next call on it. Never null.
 */
RCTB_EXPORT const char* RCTB_LastError(RegionTreeHandle tree);

/**
 * The kind of the failure that RCTB_LastError(tree) describes.
 *
 * @param tree the tree; null: as for RCTB_LastError.
 * @return the kind, kRegionNoFailure if none.
 */
RCTB_EXPORT RegionFailureKind RCTB_LastErrorKind(RegionTreeHandle tree);

/**
 * Adds a node. An id already in the tree with the same dimension answers that same node; with
 * another dimension the call fails ("id 5 was added with dimension 1; now 2").
 *
 * @param tree the tree.
 * @param id the node's id, any 32-bit value.
 * @param dimension the node's dimension.
 * @param node receives the node.
 * @return kRegionSuccess, or kRegionFailure on a null argument, an id taken with another dimension
 *         or when memory runs out.
 */
RCTB_EXPORT RegionStatus RCTB_AddNode(RegionTreeHandle tree, int32_t id, uint16_t dimension,
                                      RegionTreeNodeHandle* node);

/**
 * Appends `child` to `parent`'s sub-regions, in call order. Repeats, links to itself and links to
 * ancestors are allowed, as the catalog accepts them.
 *
 * @param tree the tree.
 * @param parent a node of the tree; a node of another tree fails.
 * @param child a node of the tree; a node of another tree fails.
 * @return kRegionSuccess, or kRegionFailure.
 */
RCTB_EXPORT RegionStatus RCTB_LinkNodes(RegionTreeHandle tree, RegionTreeNodeHandle parent, RegionTreeNodeHandle child);

/**
 * Attaches an opaque caller pointer to the node; every node starts with null.
 *
 * @param tree the tree.
 * @param node a node of the tree.
 * @param data the caller's pointer, never read or freed by the tree.
 * @return kRegionSuccess, or kRegionFailure.
 */
RCTB_EXPORT RegionStatus RCTB_SetNodeData(RegionTreeHandle tree, RegionTreeNodeHandle node, void* data);

/**
 * Writes the node's caller pointer.
 *
 * @param tree the tree.
 * @param node a node of the tree.
 * @param data receives the pointer set by RCTB_SetNodeData, or null.
 * @return kRegionSuccess, or kRegionFailure.
 */
RCTB_EXPORT RegionStatus RCTB_GetNodeData(RegionTreeHandle tree, RegionTreeNodeHandle node, void** data);

/**
 * Writes the node as the root that CKRC_AddMeshRegion imports.
 *
 * @param tree the tree.
 * @param node a node of the tree.
 * @param root receives the root, valid while the tree lives.
 * @return kRegionSuccess, or kRegionFailure.
 */
RCTB_EXPORT RegionStatus RCTB_GetMeshRegion(RegionTreeHandle tree, RegionTreeNodeHandle node, MeshRegionHandle* root);

/**
 * The bulk form: adds `count` entries in one pass, linear in entries plus links. Entry i has ids[i]
 * and dimensions[i]; its children are the entries childIndices[childOffsets[i] .. childOffsets[i+1]),
 * each index below `count`, appended in that order. Ids resolve as in RCTB_AddNode: a repeated id
 * with the same dimension is the same node, also one already in the tree, and its links are
 * appended.
 *
 * Everything is checked before anything is made: on failure (a null array with a non-zero size,
 * offsets that do not start at 0 or decrease, a child index out of range, an id taken with another
 * dimension) nothing is made and the message names the entry.
 *
 * @param tree the tree.
 * @param count the number of entries.
 * @param ids count ids; may be null when count is 0.
 * @param dimensions count dimensions; may be null when count is 0.
 * @param childOffsets count + 1 offsets into childIndices, starting at 0 and never decreasing.
 * @param childIndices childOffsets[count] entry indices; may be null when childOffsets[count] is 0.
 * @param nodes when not null, receives the node of each entry (count handles) on success; left as
 *        it was on failure.
 * @return kRegionSuccess, or kRegionFailure.
 */
RCTB_EXPORT RegionStatus RCTB_AddNodes(RegionTreeHandle tree, size_t count, const int32_t* ids,
                                       const uint16_t* dimensions, const size_t* childOffsets,
                                       const size_t* childIndices, RegionTreeNodeHandle* nodes);

/**
 * Writes the caller pointer of the node that `region` was imported from, for any RegionHandle of a
 * catalog that imported a builder tree (the region's mesh is the node's).
 *
 * @param region a region imported from a builder tree; a region the builder did not make, or null,
 *        writes null and fails.
 * @param data receives the node's caller pointer.
 * @return kRegionSuccess, or kRegionFailure.
 */
RCTB_EXPORT RegionStatus RCTB_GetRegionNodeData(RegionHandle region, void** data);

#ifdef __cplusplus
}
#endif

#endif /* REGIONTREE_H */
