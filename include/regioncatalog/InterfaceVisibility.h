/// \file
/// Marks the types whose run-time type information other modules must share: the interfaces they
/// cast between and the exceptions they catch. Everything else in the library stays hidden.
#pragma once

#if defined(_WIN32)
// MinGW matches type information across DLLs by name, so nothing needs exporting.
#  define RC_INTERFACE_TYPE
#else
#  define RC_INTERFACE_TYPE __attribute__((visibility("default")))
#endif
