// Formatting a failure's message into its fixed buffer.
#include "FailureMessage.h"

#include <cstdarg>

namespace Kvr {
namespace TreeBuilder {

bool FailureMessage::Fail(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    return false;
}

}  // namespace TreeBuilder
}  // namespace Kvr
