/**
 * \file
 * regionarrays.h: the whole catalog as arrays, in one call (libregionarrays, regionarrays.dll).
 *
 * A companion of the catalog library: it reads any IRegionCatalog through its C++ interfaces and
 * answers flat arrays in the order of the catalog's walk, the bounding regions and their transpose
 * (the regions each region bounds) as compressed rows, as a caller of graphs and arrays wants them.
 *
 * Ownership, the one rule: the arrays are made by RCCA_ReadCatalog and freed, all of them at once,
 * by RCCA_FreeArrays. They are a copy: they stay valid after the catalog changes or is freed, except
 * `regions`, whose handles are borrowed from the catalog like every region handle.
 *
 * Status: every function that returns RegionStatus answers kRegionSuccess (0) or kRegionFailure (1).
 * On failure nothing is made, a non-null out-pointer receives null, RCCA_LastError says why and
 * RCCA_LastErrorKind what kind of failure it was. No function crashes on a null argument, and none
 * lets a C++ exception out.
 *
 * Kinds of failure (RegionFailureKind, regionfailure.h), recorded with each message on the thread
 * of the call:
 *   - kRegionBadArgument: the catalog or the out-pointer is null;
 *   - kRegionOutOfMemory: memory ran out, in this library or in an object of the catalog that threw
 *     std::bad_alloc;
 *   - kRegionCallerException: an object of the catalog (the catalog, a region, its info or an
 *     iterator, of whatever implementation) threw anything else; the message says what.
 * A call that succeeds changes neither the message nor the kind: both describe the last failure.
 *
 * Iterators: a catalog owns one iterator and each region's info one iterator over its bounding
 * regions, whose positions everyone who holds them shares. The call walks them all and puts each
 * back where it stood, so that a caller in the middle of a walk keeps its place.
 *
 * Threads: one thread at a time per catalog, as for every use of a catalog. Different catalogs may
 * be read on different threads.
 */
#ifndef REGIONARRAYS_H
#define REGIONARRAYS_H

#include <stddef.h>
#include <stdint.h>

#include <regioncatalog/regioncatalog.h>
#include <regioncatalog/regionfailure.h>

/** Marks the library's exported functions: visible when building it outside Windows. */
#if defined(REGIONARRAYS_BUILD) && !defined(_WIN32)
#  define RCCA_EXPORT __attribute__((visibility("default")))
#else
/* Windows: the module-definition file names the exports. */
#  define RCCA_EXPORT
#endif

#ifdef __cplusplus
extern "C" {
#endif

/**
 * A catalog as arrays. Region i (0 <= i < count) is the i-th region of the catalog's walk; an array
 * whose length is 0 may be a null pointer.
 */
typedef struct RegionCatalogArrays {
    /** The number of regions. */
    size_t count;
    /** The number of bounding links: boundOffsets[count]. */
    size_t boundCount;
    /** The number of links whose bounding region is in the catalog: boundedOffsets[count]. */
    size_t boundedCount;
    /** count ids, as IRegion_Id answers them. */
    const int64_t* ids;
    /** count dimensions, as IRegion_Dimension answers them. */
    const uint64_t* dimensions;
    /** count + 1 offsets from 0 to boundCount: region i's bounding regions are the links
     *  boundOffsets[i] .. boundOffsets[i + 1] - 1, in the order of its bounding-region iterator. */
    const int64_t* boundOffsets;
    /** boundCount ids, the id of each link's bounding region. */
    const int64_t* boundIds;
    /** boundCount positions in `ids` of each link's bounding region, or -1 for a region that still
     *  bounds another but is no longer in the catalog (even when another region now has its id). */
    const int64_t* boundIndices;
    /** count + 1 offsets from 0 to boundedCount: the regions that region i bounds are
     *  boundedIndices[boundedOffsets[i]] .. boundedIndices[boundedOffsets[i + 1] - 1]. */
    const int64_t* boundedOffsets;
    /** boundedCount positions in `ids`: the transpose of boundIndices, each row in catalog order. */
    const int64_t* boundedIndices;
    /** count region handles, borrowed from the catalog: valid while the region is in it. */
    const RegionHandle* regions;
} RegionCatalogArrays;

/**
 * Reads the whole catalog into arrays, in time linear in its regions plus their bounding links.
 *
 * Every iterator the call walks is back where it stood when the call returns, whether it succeeds
 * or fails: the catalog's iterator on the same region (and, on its first region, still to be
 * stepped onto when a Reset had left it there) or at its end; each bounding-region iterator on the
 * same element or before its first. The caller's iterator must have a position: after a
 * RemoveRegion of the region it stood on, Reset it first, as for any other use of it.
 *
 * @param catalog a catalog of any implementation (CKRC_GetIRegionCatalog gives a library
 *        catalog's); null fails ("catalog is null").
 * @param arrays receives the arrays, freed with RCCA_FreeArrays; receives null on failure. Null
 *        fails ("arrays out-pointer is null").
 * @return kRegionSuccess, or kRegionFailure when an argument is null, when memory runs out ("out of
 *         memory ..."), or when an object of the catalog throws (the message says what it threw);
 *         RCCA_LastErrorKind tells them apart.
 */
RCCA_EXPORT RegionStatus RCCA_ReadCatalog(RegionCatalogInterface catalog, RegionCatalogArrays** arrays);

/**
 * Frees arrays made by RCCA_ReadCatalog, every array with them.
 *
 * @param arrays the arrays, or null: then nothing happens.
 */
RCCA_EXPORT void RCCA_FreeArrays(RegionCatalogArrays* arrays);

/**
 * The message of this thread's last failed call of this library.
 *
 * @return the message, "" when no call on this thread has failed; owned by the library, valid until
 *         the next call on this thread. Never null.
 */
RCCA_EXPORT const char* RCCA_LastError(void);

/**
 * The kind of the failure that RCCA_LastError describes, on this thread.
 *
 * @return kRegionBadArgument, kRegionOutOfMemory or kRegionCallerException; kRegionNoFailure when no
 *         call on this thread has failed.
 */
RCCA_EXPORT RegionFailureKind RCCA_LastErrorKind(void);

#ifdef __cplusplus
}
#endif

#endif /* REGIONARRAYS_H */
