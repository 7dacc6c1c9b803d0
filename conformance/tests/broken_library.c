/* A catalog library that breaks the kit's children: its catalogs crash as they are made and its
 * lookup never returns; it exports nothing else. The kit must name each group's end and go on. */
#include <stdint.h>
#include <stdlib.h>

#if defined(_WIN32)
#  define BROKEN_EXPORT __declspec(dllexport)
#else
#  define BROKEN_EXPORT __attribute__((visibility("default")))
#endif

BROKEN_EXPORT int32_t CKRC_CreateRegionCatalog(void** catalog) {
    (void)catalog;
    abort();
}

BROKEN_EXPORT void* IRegionCatalog_GetRegion(void* catalog, int64_t id) {
    volatile int64_t spin = id;
    (void)catalog;
    for (;;) ++spin;
}
