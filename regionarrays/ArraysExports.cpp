// The arrays library's exported C functions. A C caller cannot catch C++ exceptions, so none leaves
// here: each failure becomes this thread's last message and kind.
#include <memory>
#include <new>

#include "CatalogArrays.h"
#include "CaughtFailure.h"
#include "CompanionFailure.h"
#include "CompanionHandleCasts.h"

using Kvr::Companions::AsRegionCatalog;
using Kvr::Companions::FailureRecord;
using Kvr::Companions::RunRecordingThrown;
using Kvr::Companions::StatusOf;
using Kvr::Companions::ThrownMessages;
using Kvr::RegionArrays::OwnedArrays;

namespace {

thread_local FailureRecord lastFailure;

// The message of the out-of-memory kind names no allocation: a read makes many.
constexpr ThrownMessages kReadFailures{"out of memory reading the catalog", "an object of the catalog threw: %s",
                                       "an object of the catalog threw an exception of unknown type"};

}  // namespace

RegionStatus RCCA_ReadCatalog(RegionCatalogInterface catalog, RegionCatalogArrays** arrays) {
    if (arrays == nullptr) return StatusOf(lastFailure.Fail(kRegionBadArgument, "arrays out-pointer is null"));
    *arrays = nullptr;
    if (catalog == nullptr) return StatusOf(lastFailure.Fail(kRegionBadArgument, "catalog is null"));
    std::unique_ptr<OwnedArrays> made(new (std::nothrow) OwnedArrays);
    if (made == nullptr) return StatusOf(lastFailure.Fail(kRegionOutOfMemory, "out of memory making the arrays"));
    if (!RunRecordingThrown(lastFailure, kReadFailures,
                            [&] { Kvr::RegionArrays::ReadCatalog(*AsRegionCatalog(catalog), *made); })) {
        return kRegionFailure;
    }
    *arrays = made.release();
    return kRegionSuccess;
}

void RCCA_FreeArrays(RegionCatalogArrays* arrays) { delete static_cast<OwnedArrays*>(arrays); }

const char* RCCA_LastError(void) { return lastFailure.Text(); }

RegionFailureKind RCCA_LastErrorKind(void) { return lastFailure.Kind(); }
