// A companion library's record of its last failure: the message its LastError function answers and
// the kind its LastErrorKind function answers, always written together so that they describe the
// same failure. A call that succeeds leaves the record as it was.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdio>  // on MinGW, __MINGW_PRINTF_FORMAT

#include <regioncatalog/regioncatalog.h>
#include <regioncatalog/regionfailure.h>

// Lets the compiler check each message's arguments against its format. MinGW's own printf family
// reads %zu only in its C99 form (__USE_MINGW_ANSI_STDIO, which the build defines).
#if defined(__MINGW32__)
#  define RC_COMPANION_PRINTF_FORMAT(format_index, first_argument) \
    __attribute__((format(__MINGW_PRINTF_FORMAT, format_index, first_argument)))
#else
#  define RC_COMPANION_PRINTF_FORMAT(format_index, first_argument) \
    __attribute__((format(printf, format_index, first_argument)))
#endif

namespace Kvr {
namespace Companions {

class FailureRecord {
public:
    // Records `kind` and the message, printf-style, cut to the capacity. Always answers false, so
    // that a failing operation ends with `return failure.Fail(...)`.
    bool Fail(RegionFailureKind failureKind, const char* format, ...) RC_COMPANION_PRINTF_FORMAT(3, 4) {
        va_list arguments;
        va_start(arguments, format);
        std::vsnprintf(text, sizeof text, format, arguments);
        va_end(arguments);
        kind = failureKind;
        return false;
    }
    // The last message recorded, "" before the first; never null.
    const char* Text() const { return text; }
    // The kind of the last failure recorded, kRegionNoFailure before the first.
    RegionFailureKind Kind() const { return kind; }

private:
    static constexpr std::size_t kCapacity = 256;  // with the terminating NUL
    char text[kCapacity] = "";
    RegionFailureKind kind = kRegionNoFailure;
};

// The status of an operation that answers whether it succeeded.
inline RegionStatus StatusOf(bool succeeded) { return succeeded ? kRegionSuccess : kRegionFailure; }

}  // namespace Companions
}  // namespace Kvr
