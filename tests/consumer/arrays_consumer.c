/* A C caller of the installed arrays library, built with nothing but
 * `cc arrays_consumer.c $(pkg-config --cflags --libs regionarrays)`: reads an empty catalog into
 * arrays, then a null one, which must fail with a bad argument. Exits with 0 when every answer is
 * the expected one. */
#include <stdio.h>
#include <string.h>

#include <regioncatalog/regionarrays.h>

static int failures = 0;

static void Expect(int condition, const char* what) {
    if (!condition) {
        fprintf(stderr, "arrays_consumer: %s\n", what);
        ++failures;
    }
}

int main(void) {
    RegionCatalogHandle catalog = NULL;
    RegionCatalogInterface view = NULL;
    RegionCatalogArrays* arrays = NULL;

    Expect(CKRC_CreateRegionCatalog(&catalog) == kRegionSuccess, "CKRC_CreateRegionCatalog failed");
    CKRC_GetIRegionCatalog(catalog, &view);
    Expect(RCCA_ReadCatalog(view, &arrays) == kRegionSuccess, "an empty catalog was not read");
    Expect(arrays != NULL && arrays->count == 0 && arrays->boundCount == 0, "an empty catalog has regions");
    RCCA_FreeArrays(arrays);

    Expect(RCCA_ReadCatalog(NULL, &arrays) == kRegionFailure, "a null catalog was read");
    Expect(arrays == NULL, "a failed read wrote arrays");
    Expect(strcmp(RCCA_LastError(), "catalog is null") == 0, "a null catalog's message");
    Expect(RCCA_LastErrorKind() == kRegionBadArgument, "a null catalog is not a bad argument");

    CKRC_FreeRegionCatalog(catalog);
    if (failures == 0) printf("arrays_consumer: 0 regions read, a null catalog refused\n");
    return failures == 0 ? 0 : 1;
}
