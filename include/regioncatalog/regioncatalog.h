/**
 * \file
 * regioncatalog.h: the flat C interface of the region catalog library.
 *
 * Ownership, the one rule:
 *   - A catalog is created by CKRC_CreateRegionCatalog or GET_IRegionCatalog and freed by
 *     CKRC_FreeRegionCatalog or FREE_IRegionCatalog. Either free function accepts a catalog from
 *     either create function.
 *   - Every other pointer handed out (regions, infos, iterators, result catalogs) is borrowed from
 *     its catalog: valid while the catalog lives, never freed by the caller. An iterator is the one
 *     iterator of its catalog or info: everyone who holds it shares its position.
 *   - Every name (wchar_t*) is a new BSTR owned by the caller, freed with SysFreeString.
 *   - Mesh-region trees passed to CKRC_AddMeshRegion stay the caller's; the caller keeps every mesh
 *     of an imported tree alive while the catalog lives.
 *
 * Status: the CKRC_ functions that report one return kRegionSuccess (0) or kRegionFailure (1); one
 * that writes a pointer returns kRegionFailure exactly when the pointer written is null.
 *
 * Null arguments: every argument may be null, and each function says what it then answers. A null
 * out-parameter is never written: the function then does nothing and, where it reports a status,
 * returns kRegionFailure. A non-null argument must be a valid object of its kind.
 *
 * Errors: no function catches an exception. C++ exceptions of the library (badRegionException,
 * UnknownInterface, std::bad_alloc) and of the caller's own objects pass out unchanged; the two
 * functions that make a catalog answer a failure instead.
 *
 * Ids: a region id is a 32-bit signed integer, passed and returned in its 64-bit sign-extended form.
 */
#ifndef REGIONCATALOG_H
#define REGIONCATALOG_H

#include <stddef.h>
#include <stdint.h>
#include <wchar.h>
#ifndef __cplusplus
#  include <stdbool.h>
#endif

/* BSTRs outside Windows come from the platform string library (libBedrock); on Windows use
 * <oleauto.h>. */
#include <regioncatalog/BedrockBstr.h>

#if defined(REGIONCATALOG_BUILD) && !defined(_WIN32)
#  define RC_EXPORT __attribute__((visibility("default")))
#else
/* Windows: the module-definition file names the exports. */
#  define RC_EXPORT
#endif

#ifdef __cplusplus
extern "C" {
#endif

/** The status of a CKRC_, RCTB_ or RCCA_ call: kRegionSuccess (0) or kRegionFailure (1). */
typedef int32_t RegionStatus;
/** The two values of RegionStatus. */
enum { kRegionSuccess = 0, kRegionFailure = 1 };

/** A catalog made by this library. The same address is the catalog's RegionCatalogInterface. */
typedef struct RegionCatalogOpaque* RegionCatalogHandle;
/** A catalog of any implementation, seen through its C++ interface IRegionCatalog. */
typedef struct RegionCatalogInterfaceOpaque* RegionCatalogInterface;
/** A region (IRegion). */
typedef struct RegionOpaque* RegionHandle;
/** A region's info (IRegionInfo). */
typedef struct RegionInfoOpaque* RegionInfoHandle;
/** A region iterator (IIterator<IRegion>). */
typedef struct RegionIteratorOpaque* RegionIteratorHandle;
/** A region's result catalog (IResultCatalog). */
typedef struct ResultCatalogOpaque* ResultCatalogHandle;
/** The root of a caller's mesh-region tree (IMeshRegion). */
typedef struct MeshRegionOpaque* MeshRegionHandle;

/* ---- Catalogs ---------------------------------------------------------------------------- */

/**
 * Makes an empty catalog.
 *
 * @param catalog receives the catalog, freed with CKRC_FreeRegionCatalog; receives null when memory
 *        runs out. Null: makes nothing, fails.
 * @return kRegionSuccess, or kRegionFailure when `catalog` is null or memory runs out (nothing made).
 */
RC_EXPORT RegionStatus CKRC_CreateRegionCatalog(RegionCatalogHandle* catalog);

/**
 * Makes an empty catalog.
 *
 * @return the catalog, freed with FREE_IRegionCatalog; null when memory runs out.
 */
RC_EXPORT RegionCatalogInterface GET_IRegionCatalog(void);

/**
 * Frees a catalog and everything it handed out.
 *
 * @param catalog the catalog, or null: then nothing happens.
 */
RC_EXPORT void CKRC_FreeRegionCatalog(RegionCatalogHandle catalog);

/**
 * The same as CKRC_FreeRegionCatalog.
 *
 * @param catalog the catalog, or null: then nothing happens.
 */
RC_EXPORT void FREE_IRegionCatalog(RegionCatalogInterface catalog);

/**
 * Writes the catalog's interface, the same address.
 *
 * @param catalog the catalog; null writes null.
 * @param out receives the interface. Null: nothing happens.
 */
RC_EXPORT void CKRC_GetIRegionCatalog(RegionCatalogHandle catalog, RegionCatalogInterface* out);

/**
 * Writes the catalog's one iterator, neither reset nor moved. The iterator stands at the end until
 * its first IRegionIterator_Reset.
 *
 * @param catalog the catalog; null writes null and fails.
 * @param out receives the iterator. Null: fails, nothing written.
 * @return kRegionSuccess, or kRegionFailure when an argument is null.
 */
RC_EXPORT RegionStatus CKRC_GetRegions(RegionCatalogHandle catalog, RegionIteratorHandle* out);

/**
 * Writes the region whose 64-bit id is `id`.
 *
 * @param catalog the catalog; null writes null and fails.
 * @param id the region's id.
 * @param out receives the region, or null when there is none. Null: fails, nothing written.
 * @return kRegionSuccess, or kRegionFailure when there is no such region or an argument is null.
 */
RC_EXPORT RegionStatus CKRC_GetRegion(RegionCatalogHandle catalog, int64_t id, RegionHandle* out);

/**
 * The catalog's one iterator.
 *
 * @param catalog the catalog, or null.
 * @return the iterator; null for a null `catalog`.
 */
RC_EXPORT RegionIteratorHandle IRegionCatalog_GetRegions(RegionCatalogInterface catalog);

/* ---- Regions, infos, iterators ----------------------------------------------------------- */

/**
 * The region's id.
 *
 * @param region the region, or null.
 * @return the id; 0 for a null `region`.
 */
RC_EXPORT int64_t IRegion_Id(RegionHandle region);

/**
 * The region's dimension.
 *
 * @param region the region, or null.
 * @return the dimension; 0 for a null `region`.
 */
RC_EXPORT uint64_t IRegion_Dimension(RegionHandle region);

/**
 * The region's info.
 *
 * @param region the region, or null.
 * @return the info, or null when it has none or `region` is null.
 */
RC_EXPORT RegionInfoHandle IRegion_GetRegionInfo(RegionHandle region);

/**
 * The region's result catalog.
 *
 * @param region the region, or null.
 * @return the result catalog, or null when it has none or `region` is null.
 */
RC_EXPORT ResultCatalogHandle IRegion_GetResultCatalog(RegionHandle region);

/**
 * The iterator over the regions that bound `region`.
 *
 * @param region the region; one without an info, as a null `region` is, throws UnknownInterface.
 * @return the iterator of the region's info.
 */
RC_EXPORT RegionIteratorHandle IRegion_GetBounds(RegionHandle region);

/**
 * The info's one iterator over its bounding regions, neither reset nor moved.
 *
 * @param info the info, or null.
 * @return the iterator; null for a null `info`.
 */
RC_EXPORT RegionIteratorHandle IRegionInfo_GetBoundingRegions(RegionInfoHandle info);

/**
 * The region's name.
 *
 * @param info the info, or null.
 * @return the name as a new BSTR, which the caller frees with SysFreeString; null, and no BSTR,
 *         for a null `info`.
 */
RC_EXPORT wchar_t* IRegionInfo_GetName(RegionInfoHandle info);

/**
 * The same function as IRegionInfo_GetName: it hands out the name.
 *
 * @param info the info, or null.
 * @return the name as a new BSTR, as IRegionInfo_GetName answers it.
 */
RC_EXPORT wchar_t* IRegionInfo_GetDisplayName(RegionInfoHandle info);

/**
 * Moves one element on.
 *
 * @param iterator the iterator, or null.
 * @return true when the iterator then stands on a region; false for a null `iterator`.
 */
RC_EXPORT bool IRegionIterator_Next(RegionIteratorHandle iterator);

/**
 * Back to the start.
 *
 * @param iterator the iterator, or null: then nothing happens.
 */
RC_EXPORT void IRegionIterator_Reset(RegionIteratorHandle iterator);

/**
 * The number of regions in the whole sequence, whatever the position.
 *
 * @param iterator the iterator, or null.
 * @return the number of regions; 0 for a null `iterator`.
 */
RC_EXPORT size_t IRegionIterator_Count(RegionIteratorHandle iterator);

/**
 * The region stood on.
 *
 * @param iterator the iterator; one that stands on no region, as a null `iterator` does, throws
 *        badRegionException.
 * @return the region, never null.
 */
RC_EXPORT RegionHandle IRegionIterator_Current(RegionIteratorHandle iterator);

/* ---- Import and lookup ------------------------------------------------------------------- */

/**
 * Imports the tree under `root` into a catalog of this library: one region per new id. Exceptions
 * of the caller's objects pass out after what was imported so far stays registered.
 *
 * @param catalog the catalog; null fails, calls nothing, changes nothing.
 * @param root the root of the caller's mesh-region tree; null fails, calls nothing, changes nothing.
 * @return kRegionSuccess, or kRegionFailure when an argument is null; it fails in no other case.
 */
RC_EXPORT RegionStatus CKRC_AddMeshRegion(RegionCatalogHandle catalog, MeshRegionHandle root);

/**
 * The region with this 64-bit id in a catalog of any implementation. A catalog without the fast
 * lookup is walked with its own shared iterator.
 *
 * @param catalog a catalog of any implementation; null throws std::invalid_argument
 *        ("pRegionCatalog").
 * @param id the region's id.
 * @return the region, or null when there is none.
 */
RC_EXPORT RegionHandle IRegionCatalog_GetRegion(RegionCatalogInterface catalog, int64_t id);

#ifdef __cplusplus
}
#endif

#endif /* REGIONCATALOG_H */
