/* The C header on its own, as a C99 compiler sees it: every type it declares, and every function of
 * the export list taken by its declaration, so that a declaration a C compiler cannot read, or an
 * export the header does not declare, fails the build. The exported definitions are checked
 * against the same declarations when the library compiles them as C++. */
#include <regioncatalog/regioncatalog.h>

#include "RegionCatalogExportNames.h"

struct RegionCatalogCHeader {
    RegionCatalogHandle catalog;
    RegionCatalogInterface catalogInterface;
    RegionHandle region;
    RegionInfoHandle info;
    RegionIteratorHandle iterator;
    ResultCatalogHandle resultCatalog;
    MeshRegionHandle meshRegion;
    RegionStatus statusCodes[2];
    bool flag;
    size_t count;
    int64_t id;
    uint64_t dimension;
    wchar_t* name;
};

extern const struct RegionCatalogCHeader regionCatalogCHeader;
const struct RegionCatalogCHeader regionCatalogCHeader = {
    NULL, NULL, NULL, NULL, NULL, NULL, NULL, {kRegionSuccess, kRegionFailure}, false, 0, 0, 0, NULL,
};

typedef void (*AnyFunction)(void);

extern const AnyFunction regionCatalogExports[];
const AnyFunction regionCatalogExports[] = {
#define TAKE_EXPORT(name) (AnyFunction) name,
    REGIONCATALOG_EXPORT_NAMES(TAKE_EXPORT)
#undef TAKE_EXPORT
#if !defined(_WIN32)
        (AnyFunction) SysAllocString,
    (AnyFunction)SysStringLen,
    (AnyFunction)SysFreeString,
#endif
};
