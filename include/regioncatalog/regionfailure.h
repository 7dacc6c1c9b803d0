/**
 * \file
 * regionfailure.h: the kinds of failure that the companion libraries (regiontree, regionarrays)
 * answer beside their messages, so that a program tells them apart without reading the text.
 *
 * A failed RCTB_ call records its kind in its tree (RCTB_LastErrorKind), a failed RCCA_ call on its
 * thread (RCCA_LastErrorKind). The message (RCTB_LastError, RCCA_LastError) stays as it was: it says
 * what went wrong, the kind says what the caller can do about it. Message and kind are recorded
 * together and always describe the same failure; a call that succeeds changes neither.
 */
#ifndef REGIONFAILURE_H
#define REGIONFAILURE_H

#include <stdint.h>

/** The kind of a companion library's last failure: one of the values below, no other. */
typedef int32_t RegionFailureKind;
/** The values of RegionFailureKind. */
enum {
    /** No failure recorded: no call has failed yet (on the tree, or on this thread). */
    kRegionNoFailure = 0,
    /** An argument was null, out of range or inconsistent with the others; the message names it. */
    kRegionBadArgument = 1,
    /** Memory ran out; nothing was changed. */
    kRegionOutOfMemory = 2,
    /** An object of the caller's (a catalog, a region, an iterator of another implementation) threw. */
    kRegionCallerException = 3
};

#endif /* REGIONFAILURE_H */
