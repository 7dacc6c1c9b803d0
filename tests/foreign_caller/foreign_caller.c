/* A caller written in C that knows the library only by its file name and the names of its exports:
 * it loads libregioncatalog.so with dlopen, finds all 22 functions with dlsym, imports a mesh-region
 * tree, walks the catalog and reads every name as a BSTR, which it frees itself. */
#include <dlfcn.h>
#include <stdio.h>
#include <string.h>
#include <wchar.h>

#include "foreign_tree.h"
#include "regioncatalog.h"

static int failures = 0;

static void check(int passed, const char* what) {
    if (!passed) {
        fprintf(stderr, "FAILED: %s\n", what);
        ++failures;
    }
}

/* The exports, typed by their declarations in the C header. */
static struct {
    RegionStatus (*CKRC_CreateRegionCatalog)(RegionCatalogHandle*);
    RegionCatalogInterface (*GET_IRegionCatalog)(void);
    void (*CKRC_FreeRegionCatalog)(RegionCatalogHandle);
    void (*FREE_IRegionCatalog)(RegionCatalogInterface);
    void (*CKRC_GetIRegionCatalog)(RegionCatalogHandle, RegionCatalogInterface*);
    RegionStatus (*CKRC_GetRegions)(RegionCatalogHandle, RegionIteratorHandle*);
    RegionStatus (*CKRC_GetRegion)(RegionCatalogHandle, int64_t, RegionHandle*);
    RegionIteratorHandle (*IRegionCatalog_GetRegions)(RegionCatalogInterface);
    int64_t (*IRegion_Id)(RegionHandle);
    uint64_t (*IRegion_Dimension)(RegionHandle);
    RegionInfoHandle (*IRegion_GetRegionInfo)(RegionHandle);
    ResultCatalogHandle (*IRegion_GetResultCatalog)(RegionHandle);
    RegionIteratorHandle (*IRegion_GetBounds)(RegionHandle);
    RegionIteratorHandle (*IRegionInfo_GetBoundingRegions)(RegionInfoHandle);
    wchar_t* (*IRegionInfo_GetName)(RegionInfoHandle);
    wchar_t* (*IRegionInfo_GetDisplayName)(RegionInfoHandle);
    bool (*IRegionIterator_Next)(RegionIteratorHandle);
    void (*IRegionIterator_Reset)(RegionIteratorHandle);
    size_t (*IRegionIterator_Count)(RegionIteratorHandle);
    RegionHandle (*IRegionIterator_Current)(RegionIteratorHandle);
    RegionStatus (*CKRC_AddMeshRegion)(RegionCatalogHandle, MeshRegionHandle);
    RegionHandle (*IRegionCatalog_GetRegion)(RegionCatalogInterface, int64_t);
} rc;

/* dlsym hands out an object pointer; POSIX guarantees it converts to the function's type. */
#define FIND(library, name)                                            \
    do {                                                               \
        void* symbol = dlsym(library, #name);                          \
        check(symbol != NULL, "dlsym finds " #name);                   \
        memcpy(&rc.name, &symbol, sizeof symbol);                      \
    } while (0)

static int find_exports(void* library) {
    FIND(library, CKRC_CreateRegionCatalog);
    FIND(library, GET_IRegionCatalog);
    FIND(library, CKRC_FreeRegionCatalog);
    FIND(library, FREE_IRegionCatalog);
    FIND(library, CKRC_GetIRegionCatalog);
    FIND(library, CKRC_GetRegions);
    FIND(library, CKRC_GetRegion);
    FIND(library, IRegionCatalog_GetRegions);
    FIND(library, IRegion_Id);
    FIND(library, IRegion_Dimension);
    FIND(library, IRegion_GetRegionInfo);
    FIND(library, IRegion_GetResultCatalog);
    FIND(library, IRegion_GetBounds);
    FIND(library, IRegionInfo_GetBoundingRegions);
    FIND(library, IRegionInfo_GetName);
    FIND(library, IRegionInfo_GetDisplayName);
    FIND(library, IRegionIterator_Next);
    FIND(library, IRegionIterator_Reset);
    FIND(library, IRegionIterator_Count);
    FIND(library, IRegionIterator_Current);
    FIND(library, CKRC_AddMeshRegion);
    FIND(library, IRegionCatalog_GetRegion);
    return failures == 0;
}

/* The catalog that "1(2(4 5) 3:2 2)" makes, in catalog order: id, dimension, bounding ids. */
struct expected_region {
    int64_t id;
    uint64_t dimension;
    const wchar_t* name;
    size_t bound_count;
    int64_t bounds[2];
};
static const struct expected_region expected[] = {
    {1, 1, L"1", 2, {2, 3}}, {2, 1, L"2", 2, {4, 5}}, {3, 2, L"3", 0, {0, 0}},
    {4, 1, L"4", 0, {0, 0}}, {5, 1, L"5", 0, {0, 0}},
};
#define EXPECTED_COUNT (sizeof expected / sizeof expected[0])

static void check_name(wchar_t* name, const wchar_t* want, const char* what) {
    check(name != NULL && wcscmp(name, want) == 0, what);
    check(name != NULL && SysStringLen(name) == wcslen(want), what);
    SysFreeString(name);
}

static void walk_catalog(RegionCatalogHandle catalog) {
    RegionIteratorHandle regions = NULL;
    check(rc.CKRC_GetRegions(catalog, &regions) == kRegionSuccess && regions != NULL, "CKRC_GetRegions");
    check(rc.IRegionIterator_Count(regions) == EXPECTED_COUNT, "the catalog holds five regions");

    size_t index = 0;
    rc.IRegionIterator_Reset(regions);
    while (rc.IRegionIterator_Next(regions) && index < EXPECTED_COUNT) {
        const struct expected_region* want = &expected[index++];
        RegionHandle region = rc.IRegionIterator_Current(regions);
        check(rc.IRegion_Id(region) == want->id, "region ids come in catalog order");
        check(rc.IRegion_Dimension(region) == want->dimension, "IRegion_Dimension");
        check(rc.IRegion_GetResultCatalog(region) == NULL, "an imported region has no result catalog");

        RegionInfoHandle info = rc.IRegion_GetRegionInfo(region);
        check(info != NULL, "IRegion_GetRegionInfo");
        check_name(rc.IRegionInfo_GetName(info), want->name, "IRegionInfo_GetName");
        check_name(rc.IRegionInfo_GetDisplayName(info), want->name, "IRegionInfo_GetDisplayName");

        RegionIteratorHandle bounds = rc.IRegionInfo_GetBoundingRegions(info);
        check(bounds == rc.IRegion_GetBounds(region), "an info has one bounding-region iterator");
        check(rc.IRegionIterator_Count(bounds) == want->bound_count, "IRegionIterator_Count of the bounds");
        rc.IRegionIterator_Reset(bounds);
        for (size_t k = 0; k < want->bound_count; ++k) {
            check(rc.IRegionIterator_Next(bounds), "IRegionIterator_Next over the bounds");
            check(rc.IRegion_Id(rc.IRegionIterator_Current(bounds)) == want->bounds[k], "bounding ids in order");
        }
    }
    check(index == EXPECTED_COUNT && !rc.IRegionIterator_Next(regions), "the walk ends after the last region");
}

static void look_up(RegionCatalogHandle catalog) {
    RegionCatalogInterface face = NULL;
    rc.CKRC_GetIRegionCatalog(catalog, &face);
    check(face != NULL, "CKRC_GetIRegionCatalog");
    check(rc.IRegionCatalog_GetRegions(face) != NULL, "IRegionCatalog_GetRegions");

    RegionHandle region = NULL;
    check(rc.CKRC_GetRegion(catalog, 4, &region) == kRegionSuccess && rc.IRegion_Id(region) == 4, "CKRC_GetRegion finds 4");
    check(rc.CKRC_GetRegion(catalog, 6, &region) == kRegionFailure && region == NULL, "CKRC_GetRegion misses 6");
    check(rc.IRegionCatalog_GetRegion(face, 3) == rc.IRegionCatalog_GetRegion(face, 3), "IRegionCatalog_GetRegion");
    check(rc.IRegionCatalog_GetRegion(face, -3) == NULL, "IRegionCatalog_GetRegion misses -3");
}

int main(void) {
    void* library = dlopen("libregioncatalog.so", RTLD_NOW | RTLD_LOCAL);
    if (library == NULL) {
        fprintf(stderr, "dlopen: %s\n", dlerror());
        return 1;
    }
    if (!find_exports(library)) return 1;

    ForeignTree* tree = ForeignTree_Create("1(2(4 5) 3:2 2)");
    check(tree != NULL, "the tree builds");

    RegionCatalogHandle catalog = NULL;
    check(rc.CKRC_CreateRegionCatalog(&catalog) == kRegionSuccess && catalog != NULL, "CKRC_CreateRegionCatalog");
    check(rc.CKRC_AddMeshRegion(catalog, NULL) == kRegionFailure, "CKRC_AddMeshRegion refuses a null root");
    check(rc.CKRC_AddMeshRegion(catalog, ForeignTree_Root(tree)) == kRegionSuccess, "CKRC_AddMeshRegion");
    walk_catalog(catalog);
    look_up(catalog);
    rc.CKRC_FreeRegionCatalog(catalog);

    RegionCatalogInterface other = rc.GET_IRegionCatalog();
    check(other != NULL, "GET_IRegionCatalog");
    rc.FREE_IRegionCatalog(other);

    ForeignTree_Free(tree);
    dlclose(library);
    if (failures == 0) puts("foreign caller: all checks passed");
    return failures == 0 ? 0 : 1;
}
