// The arrays library's exported C functions. A C caller cannot catch C++ exceptions, so none leaves
// here: each failure becomes this thread's last message.
#include <cstdarg>
#include <cstdio>
#include <exception>
#include <new>

#include "CatalogArrays.h"

using Kvr::CatalogArrays::OwnedArrays;
using Kvr::DataInterfaces::IRegionCatalog;

namespace {

thread_local char lastError[256] = "";

#if defined(__MINGW_PRINTF_FORMAT)
__attribute__((format(__MINGW_PRINTF_FORMAT, 1, 2)))
#else
__attribute__((format(printf, 1, 2)))
#endif
RegionStatus
Fail(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(lastError, sizeof lastError, format, arguments);
    va_end(arguments);
    return kRegionFailure;
}

}  // namespace

RegionStatus RCCA_ReadCatalog(RegionCatalogInterface catalog, RegionCatalogArrays** arrays) {
    if (arrays == nullptr) return Fail("arrays out-pointer is null");
    *arrays = nullptr;
    if (catalog == nullptr) return Fail("catalog is null");
    OwnedArrays* made = new (std::nothrow) OwnedArrays;
    if (made == nullptr) return Fail("out of memory making the arrays");
    try {
        Kvr::CatalogArrays::ReadCatalog(*reinterpret_cast<IRegionCatalog*>(catalog), *made);
    } catch (const std::bad_alloc&) {
        delete made;
        return Fail("out of memory reading the catalog");
    } catch (const std::exception& error) {
        delete made;
        return Fail("an object of the catalog threw: %s", error.what());
    } catch (...) {
        delete made;
        return Fail("an object of the catalog threw an exception of unknown type");
    }
    *arrays = made;
    return kRegionSuccess;
}

void RCCA_FreeArrays(RegionCatalogArrays* arrays) { delete static_cast<OwnedArrays*>(arrays); }

const char* RCCA_LastError(void) { return lastError; }
