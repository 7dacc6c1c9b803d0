// Integer arrays from Python: any one-dimensional buffer of integers (numpy arrays, array.array,
// memoryviews, strided or not) or a sequence of ints, copied into a vector with every value checked
// against the target's range. Nothing of the caller's is held after the copy.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <pybind11/pybind11.h>

namespace rcpython {

// Raises TypeError for what holds no integers and ValueError for a buffer of another shape or a
// value outside [minimum, maximum]; `name` names the argument in the message.
std::vector<std::int64_t> SignedIntegers(pybind11::handle values, const char* name, std::int64_t minimum,
                                         std::int64_t maximum);

template <class Target>
std::vector<Target> IntegersAs(pybind11::handle values, const char* name, std::int64_t minimum, std::int64_t maximum) {
    const std::vector<std::int64_t> read = SignedIntegers(values, name, minimum, maximum);
    return std::vector<Target>(read.begin(), read.end());
}

}  // namespace rcpython
