// The arrays library's exported C functions. A C caller cannot catch C++ exceptions, so none leaves
// here: each failure becomes this thread's last message and kind.
#include <exception>
#include <new>

#include "CatalogArrays.h"
#include "CompanionFailure.h"
#include "CompanionHandleCasts.h"

using Kvr::Companions::AsRegionCatalog;
using Kvr::Companions::FailureRecord;
using Kvr::Companions::StatusOf;
using Kvr::RegionArrays::OwnedArrays;

namespace {

thread_local FailureRecord lastFailure;

}  // namespace

RegionStatus RCCA_ReadCatalog(RegionCatalogInterface catalog, RegionCatalogArrays** arrays) {
    if (arrays == nullptr) return StatusOf(lastFailure.Fail(kRegionBadArgument, "arrays out-pointer is null"));
    *arrays = nullptr;
    if (catalog == nullptr) return StatusOf(lastFailure.Fail(kRegionBadArgument, "catalog is null"));
    OwnedArrays* made = new (std::nothrow) OwnedArrays;
    if (made == nullptr) return StatusOf(lastFailure.Fail(kRegionOutOfMemory, "out of memory making the arrays"));
    try {
        Kvr::RegionArrays::ReadCatalog(*AsRegionCatalog(catalog), *made);
    } catch (const std::bad_alloc&) {
        delete made;
        return StatusOf(lastFailure.Fail(kRegionOutOfMemory, "out of memory reading the catalog"));
    } catch (const std::exception& error) {
        delete made;
        return StatusOf(lastFailure.Fail(kRegionCallerException, "an object of the catalog threw: %s", error.what()));
    } catch (...) {
        delete made;
        return StatusOf(
            lastFailure.Fail(kRegionCallerException, "an object of the catalog threw an exception of unknown type"));
    }
    *arrays = made;
    return kRegionSuccess;
}

void RCCA_FreeArrays(RegionCatalogArrays* arrays) { delete static_cast<OwnedArrays*>(arrays); }

const char* RCCA_LastError(void) { return lastFailure.Text(); }

RegionFailureKind RCCA_LastErrorKind(void) { return lastFailure.Kind(); }
