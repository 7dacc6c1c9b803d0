/* The C header on its own, as a C99 compiler sees it: every type and every function it declares,
 * each function taken at the exact type of its declaration, so that a declaration a C compiler
 * cannot read, or one whose C type drifts from the library's, fails the build. */
#include "regioncatalog.h"

struct RegionCatalogCApi {
    RegionStatus (*createRegionCatalog)(RegionCatalogHandle*);
    RegionCatalogInterface (*getIRegionCatalog)(void);
    void (*freeRegionCatalog)(RegionCatalogHandle);
    void (*freeIRegionCatalog)(RegionCatalogInterface);
    void (*getIRegionCatalogOfHandle)(RegionCatalogHandle, RegionCatalogInterface*);
    RegionStatus (*getRegions)(RegionCatalogHandle, RegionIteratorHandle*);
    RegionStatus (*getRegion)(RegionCatalogHandle, int64_t, RegionHandle*);
    RegionIteratorHandle (*catalogGetRegions)(RegionCatalogInterface);

    int64_t (*regionId)(RegionHandle);
    uint64_t (*regionDimension)(RegionHandle);
    RegionInfoHandle (*regionGetRegionInfo)(RegionHandle);
    ResultCatalogHandle (*regionGetResultCatalog)(RegionHandle);
    RegionIteratorHandle (*regionGetBounds)(RegionHandle);
    RegionIteratorHandle (*infoGetBoundingRegions)(RegionInfoHandle);
    wchar_t* (*infoGetName)(RegionInfoHandle);
    wchar_t* (*infoGetDisplayName)(RegionInfoHandle);
    bool (*iteratorNext)(RegionIteratorHandle);
    void (*iteratorReset)(RegionIteratorHandle);
    size_t (*iteratorCount)(RegionIteratorHandle);
    RegionHandle (*iteratorCurrent)(RegionIteratorHandle);

    RegionStatus (*addMeshRegion)(RegionCatalogHandle, MeshRegionHandle);
    RegionHandle (*catalogGetRegion)(RegionCatalogInterface, int64_t);

#if !defined(_WIN32)
    wchar_t* (*sysAllocString)(const wchar_t*);
    unsigned int (*sysStringLen)(wchar_t*);
    void (*sysFreeString)(wchar_t*);
#endif

    RegionStatus statusCodes[2];
};

extern const struct RegionCatalogCApi regionCatalogCApi;

const struct RegionCatalogCApi regionCatalogCApi = {
    CKRC_CreateRegionCatalog,
    GET_IRegionCatalog,
    CKRC_FreeRegionCatalog,
    FREE_IRegionCatalog,
    CKRC_GetIRegionCatalog,
    CKRC_GetRegions,
    CKRC_GetRegion,
    IRegionCatalog_GetRegions,

    IRegion_Id,
    IRegion_Dimension,
    IRegion_GetRegionInfo,
    IRegion_GetResultCatalog,
    IRegion_GetBounds,
    IRegionInfo_GetBoundingRegions,
    IRegionInfo_GetName,
    IRegionInfo_GetDisplayName,
    IRegionIterator_Next,
    IRegionIterator_Reset,
    IRegionIterator_Count,
    IRegionIterator_Current,

    CKRC_AddMeshRegion,
    IRegionCatalog_GetRegion,

#if !defined(_WIN32)
    SysAllocString,
    SysStringLen,
    SysFreeString,
#endif

    {kRegionSuccess, kRegionFailure},
};
