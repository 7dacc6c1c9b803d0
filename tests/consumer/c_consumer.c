/* A C caller of the installed library: creates a catalog, reads it through the flat functions and
 * frees it. Exits with 0 when every answer is the expected one. */
#include <stdio.h>

#include <regioncatalog/regioncatalog.h>

static int failures = 0;

/* Reports and carries on, so one run lists every failed check; main turns the count into the exit
   code. */
static void Expect(int condition, const char* what) {
    if (!condition) {
        fprintf(stderr, "c_consumer: %s\n", what);
        ++failures;
    }
}

int main(void) {
    RegionCatalogHandle catalog = NULL;
    RegionCatalogInterface view = NULL;
    RegionIteratorHandle regions = NULL;
    RegionHandle region = NULL;

    Expect(CKRC_CreateRegionCatalog(&catalog) == kRegionSuccess && catalog != NULL, "catalog created");
    CKRC_GetIRegionCatalog(catalog, &view);
    /* The two handle types differ, so both are cast to void* to compare addresses. */
    Expect((void*)view == (void*)catalog, "the interface is the handle");
    Expect(CKRC_GetRegions(catalog, &regions) == kRegionSuccess, "iterator written");
    Expect(regions == IRegionCatalog_GetRegions(view), "one iterator per catalog");
    Expect(IRegionIterator_Count(regions) == 0, "a new catalog is empty");
    IRegionIterator_Reset(regions);
    Expect(!IRegionIterator_Next(regions), "an empty walk");
    Expect(CKRC_GetRegion(catalog, 7, &region) == kRegionFailure && region == NULL, "no region 7");
    Expect(IRegionCatalog_GetRegion(view, 7) == NULL, "no region 7 through the interface");
    /* regions still holds the iterator from above, so NULL here shows that the failed call cleared
       it. */
    Expect(CKRC_GetRegions(NULL, &regions) == kRegionFailure && regions == NULL, "null catalog");
    Expect(IRegion_GetRegionInfo(NULL) == NULL, "null region has no info");
    /* Frees the catalog once: view is the same object, and the iterator was found to be the
       catalog's own, so neither gets a call of its own. */
    CKRC_FreeRegionCatalog(catalog);

    if (failures == 0) printf("c_consumer: ok\n");
    return failures == 0 ? 0 : 1;
}
