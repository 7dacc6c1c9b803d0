// The message of a failed call, kept where RCTB_LastError reads it: in its tree, or per thread for a
// call that had no tree.
#pragma once

#include <cstddef>
#include <cstdio>  // on MinGW, __MINGW_PRINTF_FORMAT

namespace Kvr {
namespace TreeBuilder {

// Messages are formatted by the C99 printf family (%zu); MinGW gives it with __USE_MINGW_ANSI_STDIO,
// which the build defines.
#if defined(__MINGW32__)
#  define RCTB_PRINTF_FORMAT(format_index, first_argument) \
    __attribute__((format(__MINGW_PRINTF_FORMAT, format_index, first_argument)))
#else
#  define RCTB_PRINTF_FORMAT(format_index, first_argument) __attribute__((format(printf, format_index, first_argument)))
#endif

class FailureMessage {
public:
    // Keeps the message, printf-style, cut to the capacity. Always answers false, so that a failing
    // operation ends with `return message.Fail(...)`.
    bool Fail(const char* format, ...) RCTB_PRINTF_FORMAT(2, 3);
    // The last message kept, "" before the first; never null.
    const char* Text() const { return text; }

private:
    static constexpr std::size_t kCapacity = 256;  // with the terminating NUL
    char text[kCapacity] = "";
};

}  // namespace TreeBuilder
}  // namespace Kvr
