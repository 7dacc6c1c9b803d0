/* The arrays library's C header on its own, as a C99 compiler sees it: every function taken at the
 * exact type of its declaration and every field of the arrays read at its type, so that a
 * declaration a C compiler cannot read, or one whose C type drifts, fails the build. The header of
 * the failure kinds comes first, alone, and its kinds are read at their type. */
#include <regioncatalog/regionarrays.h>
#include <regioncatalog/regionfailure.h>

struct RegionArraysCApi {
    RegionStatus (*readCatalog)(RegionCatalogInterface, RegionCatalogArrays**);
    void (*freeArrays)(RegionCatalogArrays*);
    const char* (*lastError)(void);
    RegionFailureKind (*lastErrorKind)(void);
};

extern const struct RegionArraysCApi regionArraysCApi;

const struct RegionArraysCApi regionArraysCApi = {RCCA_ReadCatalog, RCCA_FreeArrays, RCCA_LastError,
                                                  RCCA_LastErrorKind};

extern const RegionFailureKind regionFailureKinds[4];

const RegionFailureKind regionFailureKinds[4] = {kRegionNoFailure, kRegionBadArgument, kRegionOutOfMemory,
                                                 kRegionCallerException};

/* Every field at its declared type. */
struct RegionArraysFields {
    size_t count, boundCount, boundedCount;
    const int64_t *ids, *boundOffsets, *boundIds, *boundIndices, *boundedOffsets, *boundedIndices;
    const uint64_t* dimensions;
    const RegionHandle* regions;
};

struct RegionArraysFields regionArraysFields(const RegionCatalogArrays* arrays);

struct RegionArraysFields regionArraysFields(const RegionCatalogArrays* arrays) {
    struct RegionArraysFields fields = {arrays->count,        arrays->boundCount,     arrays->boundedCount,
                                        arrays->ids,          arrays->boundOffsets,   arrays->boundIds,
                                        arrays->boundIndices, arrays->boundedOffsets, arrays->boundedIndices,
                                        arrays->dimensions,   arrays->regions};
    return fields;
}
