/* A C program that links every function of regioncatalog.h, the 22 exports and the BSTR functions,
 * built with nothing but `cc all_exports.c $(pkg-config --cflags --libs regioncatalog)` against an
 * install. It calls each one that a catalog without regions can answer. Exits with 0 when every
 * answer is the expected one. */
#include <stdio.h>

#include <regioncatalog/regioncatalog.h>

static int failures = 0;

static void Expect(int condition, const char* what) {
    if (!condition) {
        fprintf(stderr, "all_exports: %s\n", what);
        ++failures;
    }
}

/* The functions that need a region to answer, linked here all the same. */
typedef void (*AnyFunction)(void);
static const AnyFunction needRegions[] = {
    (AnyFunction)IRegion_Id,
    (AnyFunction)IRegion_Dimension,
    (AnyFunction)IRegion_GetBounds,
    (AnyFunction)IRegionInfo_GetBoundingRegions,
    (AnyFunction)IRegionInfo_GetName,
    (AnyFunction)IRegionInfo_GetDisplayName,
    (AnyFunction)IRegionIterator_Current,
};

int main(void) {
    RegionCatalogHandle catalog = NULL;
    RegionCatalogInterface view = GET_IRegionCatalog();
    RegionCatalogInterface same = NULL;
    RegionIteratorHandle regions = NULL;
    RegionHandle region = NULL;
    wchar_t* text = SysAllocString(L"catalog");
    size_t i;

    for (i = 0; i < sizeof needRegions / sizeof needRegions[0]; ++i)
        Expect(needRegions[i] != NULL, "a linked function");
    Expect(text != NULL && SysStringLen(text) == 7, "a BSTR of 7 characters");
    SysFreeString(text);

    Expect(CKRC_CreateRegionCatalog(&catalog) == kRegionSuccess, "catalog created");
    CKRC_GetIRegionCatalog(catalog, &same);
    Expect((void*)same == (void*)catalog, "the interface is the handle");
    Expect(CKRC_AddMeshRegion(catalog, NULL) == kRegionFailure, "no root, no import");
    Expect(CKRC_GetRegions(catalog, &regions) == kRegionSuccess && regions == IRegionCatalog_GetRegions(same),
           "one iterator");
    IRegionIterator_Reset(regions);
    Expect(!IRegionIterator_Next(regions) && IRegionIterator_Count(regions) == 0, "an empty walk");
    Expect(CKRC_GetRegion(catalog, 1, &region) == kRegionFailure && IRegionCatalog_GetRegion(view, 1) == NULL,
           "no region 1");
    Expect(IRegion_GetRegionInfo(NULL) == NULL && IRegion_GetResultCatalog(NULL) == NULL, "a null region has neither");
    CKRC_FreeRegionCatalog(catalog);
    FREE_IRegionCatalog(view);

    if (failures == 0) printf("all_exports: ok\n");
    return failures == 0 ? 0 : 1;
}
