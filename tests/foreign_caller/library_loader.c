/* The loader shim: the one place where the two platforms differ for a caller that loads the
 * library at run time. */
#include "library_loader.h"

#include <stdio.h>

#if defined(_WIN32)
#  define WIN32_LEAN_AND_MEAN
#  include <windows.h>

LoadedLibrary* LoadCatalogLibrary(void) {
    HMODULE module = LoadLibraryW(L"regioncatalog.dll");
    if (module == NULL) fprintf(stderr, "LoadLibraryW(regioncatalog.dll): error %lu\n", GetLastError());
    return (LoadedLibrary*)module;
}

LoadedFunction FindExport(LoadedLibrary* library, const char* name) {
    /* FARPROC is a function pointer type, so the conversion stays between function pointers. */
    return (LoadedFunction)GetProcAddress((HMODULE)library, name);
}

void UnloadCatalogLibrary(LoadedLibrary* library) { FreeLibrary((HMODULE)library); }

#else
#  include <dlfcn.h>
#  include <string.h>

LoadedLibrary* LoadCatalogLibrary(void) {
    void* handle = dlopen("libregioncatalog.so", RTLD_NOW | RTLD_LOCAL);
    if (handle == NULL) fprintf(stderr, "dlopen(libregioncatalog.so): %s\n", dlerror());
    return (LoadedLibrary*)handle;
}

LoadedFunction FindExport(LoadedLibrary* library, const char* name) {
    /* dlsym hands out an object pointer; POSIX guarantees that its bytes make the function's. */
    void* symbol = dlsym(library, name);
    LoadedFunction function;
    memcpy(&function, &symbol, sizeof function);
    return function;
}

void UnloadCatalogLibrary(LoadedLibrary* library) { dlclose(library); }
#endif
