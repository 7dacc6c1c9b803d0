// The one translation of an exception into a companion's failure record: what a call made on a
// caller's object (a catalog, a region, an iterator) throws becomes a message and a kind, so that no
// exception reaches a C caller.
#pragma once

#include <exception>
#include <new>

#include "CompanionFailure.h"

namespace Kvr {
namespace Companions {

// The messages of one operation's failures, by what was thrown. Each is a printf format; in the
// first two, a "%s" stands for the exception's what().
struct ThrownMessages {
    const char* outOfMemory;  // std::bad_alloc: kind kRegionOutOfMemory
    const char* standard;     // any other std::exception: kind kRegionCallerException
    const char* nonStandard;  // anything else thrown: kind kRegionCallerException
};

// Runs `work`. Answers true when it returns; when it throws, records the failure in `failure` with
// the message of `messages` for what was thrown and answers false.
template <class Work>
bool RunRecordingThrown(FailureRecord& failure, const ThrownMessages& messages, Work&& work) {
    try {
        work();
        return true;
    } catch (const std::bad_alloc& error) {
        return failure.Fail(kRegionOutOfMemory, messages.outOfMemory, error.what());
    } catch (const std::exception& error) {
        return failure.Fail(kRegionCallerException, messages.standard, error.what());
    } catch (...) {
        return failure.Fail(kRegionCallerException, "%s", messages.nonStandard);
    }
}

}  // namespace Companions
}  // namespace Kvr
