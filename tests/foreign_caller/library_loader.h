/* Loads the catalog library by its file name at run time and finds its exports by name, with the
 * platform's own loader: dlopen and dlsym, or LoadLibraryW and GetProcAddress. */
#ifndef LIBRARY_LOADER_H
#define LIBRARY_LOADER_H

typedef struct LoadedLibrary LoadedLibrary;
typedef void (*LoadedFunction)(void);

/* The library, found the way the platform finds a library by its bare file name; null when it
 * cannot be loaded, after printing why. */
LoadedLibrary* LoadCatalogLibrary(void);
/* The export `name`, or null. Cast it to the export's own type before calling it. */
LoadedFunction FindExport(LoadedLibrary* library, const char* name);
/* Unloads the library; nothing found in it may be called afterwards. */
void UnloadCatalogLibrary(LoadedLibrary* library);

#endif /* LIBRARY_LOADER_H */
