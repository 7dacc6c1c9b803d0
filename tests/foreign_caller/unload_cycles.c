/* A plugin host's pattern: load the library, make a catalog and ask it for its lookup face (an
 * interface query, which makes identities inside the library), free it and unload the library,
 * several times over. One more round runs from an exit handler, after everything else the
 * process made is gone. The program links nothing of the library's, so each unload takes the
 * interface-support library with it: under a memory checker, a round must leave nothing behind. */
#include <stdio.h>
#include <stdlib.h>

#include <regioncatalog/regioncatalog.h>

#include "library_loader.h"

enum { kRounds = 4 };

static int failures = 0;

static void check(int passed, const char* what) {
    if (!passed) {
        fprintf(stderr, "FAILED: %s\n", what);
        ++failures;
    }
}

static void run_round(void) {
    LoadedLibrary* library = LoadCatalogLibrary();
    check(library != NULL, "the library loads");
    if (library == NULL) return;
    __typeof__(&GET_IRegionCatalog) create = (__typeof__(create))FindExport(library, "GET_IRegionCatalog");
    __typeof__(&FREE_IRegionCatalog) destroy = (__typeof__(destroy))FindExport(library, "FREE_IRegionCatalog");
    __typeof__(&IRegionCatalog_GetRegion) look_up =
        (__typeof__(look_up))FindExport(library, "IRegionCatalog_GetRegion");
    check(create != NULL && destroy != NULL && look_up != NULL, "the library exports what a round calls");
    if (create != NULL && destroy != NULL && look_up != NULL) {
        RegionCatalogInterface catalog = create();
        check(catalog != NULL, "GET_IRegionCatalog");
        check(look_up(catalog, 1) == NULL, "an empty catalog finds nothing");
        destroy(catalog);
    }
    UnloadCatalogLibrary(library);
}

static void run_round_at_exit(void) {
    run_round();
    if (failures != 0) _Exit(1);
    puts("unload cycles: all rounds passed");
}

int main(void) {
    /* Registered first, so it runs last. */
    atexit(run_round_at_exit);
    for (int round = 0; round < kRounds; ++round) run_round();
    return failures == 0 ? 0 : 1;
}
