/* A caller written in C that knows the library only by its file name and the names of its exports:
 * it loads the library at run time, finds every export by name, imports a mesh-region tree of its
 * own, walks and looks up the catalog, and reads every name as a BSTR, which it frees itself. */
#include <stdio.h>
#include <wchar.h>

#if defined(_WIN32)
#  define WIN32_LEAN_AND_MEAN
#  include <windows.h>
#  include <oleauto.h>
#endif

#include <regioncatalog/regioncatalog.h>

#include "RegionCatalogExportNames.h"
#include "foreign_tree.h"
#include "library_loader.h"

static int failures = 0;

static void check(int passed, const char* what) {
    if (!passed) {
        fprintf(stderr, "FAILED: %s\n", what);
        ++failures;
    }
}

/* The exports, each typed by its declaration in the C header; nothing here links against them. */
static struct {
#define DECLARE_EXPORT(name) __typeof__(&name) name;
    REGIONCATALOG_EXPORT_NAMES(DECLARE_EXPORT)
#undef DECLARE_EXPORT
} rc;

static int find_exports(LoadedLibrary* library) {
    LoadedFunction found;
#define FIND_EXPORT(name)                             \
  found = FindExport(library, #name);                 \
  check(found != NULL, "the library exports " #name); \
  rc.name = (__typeof__(rc.name))found;
    REGIONCATALOG_EXPORT_NAMES(FIND_EXPORT)
#undef FIND_EXPORT
    return failures == 0;
}

/* The catalog that kTree makes, in key order: keys order unsigned, so the negative id comes last.
 * Bounding ids come in order of first appearance among the node's sub-regions. */
static const char kTree[] = "1(2(4 5) 3:2 -7:3 2)";
struct expected_region {
    int64_t id;
    uint64_t dimension;
    const wchar_t* name;
    size_t bound_count;
    int64_t bounds[3];
};
static const struct expected_region expected[] = {
    {1, 1, L"1", 3, {2, 3, -7}}, {2, 1, L"2", 2, {4, 5, 0}}, {3, 2, L"3", 0, {0, 0, 0}},
    {4, 1, L"4", 0, {0, 0, 0}},  {5, 1, L"5", 0, {0, 0, 0}}, {-7, 3, L"-7", 0, {0, 0, 0}},
};
#define EXPECTED_COUNT (sizeof expected / sizeof expected[0])

/* Takes a name handed out by the library, checks its text and BSTR length, and frees it. */
static void check_name(wchar_t* name, const wchar_t* want, const char* what) {
    check(name != NULL && wcscmp(name, want) == 0, what);
    check(name != NULL && SysStringLen(name) == wcslen(want), what);
    SysFreeString(name);
}

static void check_region(RegionHandle region, const struct expected_region* want) {
    check(rc.IRegion_Id(region) == want->id, "region ids come in key order");
    check(rc.IRegion_Dimension(region) == want->dimension, "IRegion_Dimension");
    check(rc.IRegion_GetResultCatalog(region) == NULL, "an imported region has no result catalog");

    RegionInfoHandle info = rc.IRegion_GetRegionInfo(region);
    check(info != NULL, "IRegion_GetRegionInfo");
    if (info == NULL) return;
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
    check(!rc.IRegionIterator_Next(bounds), "the bounds end after the last");
}

static void walk_catalog(RegionCatalogHandle catalog, RegionCatalogInterface face) {
    RegionIteratorHandle regions = NULL;
    check(rc.CKRC_GetRegions(catalog, &regions) == kRegionSuccess && regions != NULL, "CKRC_GetRegions");
    check(rc.IRegionCatalog_GetRegions(face) == regions, "IRegionCatalog_GetRegions is the catalog's iterator");
    check(rc.IRegionIterator_Count(regions) == EXPECTED_COUNT, "the catalog holds every region once");

    size_t index = 0;
    rc.IRegionIterator_Reset(regions);
    while (rc.IRegionIterator_Next(regions) && index < EXPECTED_COUNT) {
        check_region(rc.IRegionIterator_Current(regions), &expected[index++]);
    }
    check(index == EXPECTED_COUNT && !rc.IRegionIterator_Next(regions), "the walk ends after the last region");
}

static void look_up(RegionCatalogHandle catalog, RegionCatalogInterface face) {
    for (size_t index = 0; index < EXPECTED_COUNT; ++index) {
        RegionHandle region = NULL;
        check(rc.CKRC_GetRegion(catalog, expected[index].id, &region) == kRegionSuccess && region != NULL,
              "CKRC_GetRegion finds every region");
        check(region != NULL && rc.IRegion_Id(region) == expected[index].id, "CKRC_GetRegion finds the id asked");
        check(rc.IRegionCatalog_GetRegion(face, expected[index].id) == region,
              "IRegionCatalog_GetRegion finds what CKRC_GetRegion finds");
    }
    RegionHandle missing = NULL;
    check(rc.CKRC_GetRegion(catalog, 6, &missing) == kRegionFailure && missing == NULL, "CKRC_GetRegion misses 6");
    /* The 32-bit pattern of -7, zero-extended, is another key. */
    check(rc.CKRC_GetRegion(catalog, INT64_C(0xFFFFFFF9), &missing) == kRegionFailure, "ids pass sign-extended");
    check(rc.IRegionCatalog_GetRegion(face, -3) == NULL, "IRegionCatalog_GetRegion misses -3");
}

int main(void) {
    LoadedLibrary* library = LoadCatalogLibrary();
    if (library == NULL || !find_exports(library)) return 1;

    ForeignTree* tree = ForeignTree_Create(kTree);
    check(tree != NULL, "the tree builds");
    if (tree == NULL) return 1;

    RegionCatalogHandle catalog = NULL;
    check(rc.CKRC_CreateRegionCatalog(&catalog) == kRegionSuccess && catalog != NULL, "CKRC_CreateRegionCatalog");
    check(rc.CKRC_AddMeshRegion(catalog, NULL) == kRegionFailure, "CKRC_AddMeshRegion refuses a null root");
    check(rc.CKRC_AddMeshRegion(catalog, ForeignTree_Root(tree)) == kRegionSuccess, "CKRC_AddMeshRegion");
    RegionCatalogInterface face = NULL;
    rc.CKRC_GetIRegionCatalog(catalog, &face);
    check(face != NULL, "CKRC_GetIRegionCatalog");
    walk_catalog(catalog, face);
    look_up(catalog, face);
    rc.CKRC_FreeRegionCatalog(catalog);

    RegionCatalogInterface other = rc.GET_IRegionCatalog();
    check(other != NULL, "GET_IRegionCatalog");
    check(rc.IRegionIterator_Count(rc.IRegionCatalog_GetRegions(other)) == 0, "a new catalog is empty");
    rc.FREE_IRegionCatalog(other);

    ForeignTree_Free(tree);
    UnloadCatalogLibrary(library);
    if (failures == 0) puts("foreign caller: all checks passed");
    return failures == 0 ? 0 : 1;
}
