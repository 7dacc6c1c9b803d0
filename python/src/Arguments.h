// What Python hands the extension, read into C++ values before any work starts: integer arrays
// (any one-dimensional buffer of integers, numpy arrays, array.array, memoryviews, strided or not, or
// a sequence of integers), copied into vectors with every value checked against the target's range,
// and ids, read as operator.index reads them, so that numpy integer scalars are ids too. Nothing of
// the caller's is held after the copy.
//
// The argument types below only give pybind11 the captions that help() and the stubs show.
#pragma once

#include <pybind11/pybind11.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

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

// The id that `key` stands for, as operator.index reads it; none for what is no integer or is beyond
// 64 bits, which no region can have. Raises nothing.
std::optional<std::int64_t> RegionIdOf(pybind11::handle key);

// An argument that must be an integer: whatever operator.index accepts (bool included, as 0 and 1),
// anything else a TypeError before the call. Range checks are the callee's, with its own message.
struct IndexArgument {
    pybind11::int_ value;
    // The value in [minimum, maximum], or ValueError "`name` <value> is outside ...".
    std::int64_t InRange(const char* name, std::int64_t minimum, std::int64_t maximum) const;
};

// An argument read by SignedIntegers, which gives the errors; any object passes pybind11.
struct ArrayLikeArgument {
    pybind11::object value;
};

}  // namespace rcpython

namespace pybind11 {
namespace detail {

template <>
struct type_caster<rcpython::IndexArgument> {
    PYBIND11_TYPE_CASTER(rcpython::IndexArgument, const_name("typing.SupportsIndex"));
    bool load(handle source, bool) {
        if (!PyIndex_Check(source.ptr())) return false;
        PyObject* integer = PyNumber_Index(source.ptr());
        if (integer == nullptr) {
            PyErr_Clear();
            return false;
        }
        value.value = reinterpret_steal<int_>(integer);
        return true;
    }
};

template <>
struct type_caster<rcpython::ArrayLikeArgument> {
    PYBIND11_TYPE_CASTER(rcpython::ArrayLikeArgument, const_name("numpy.typing.ArrayLike"));
    bool load(handle source, bool) {
        value.value = reinterpret_borrow<object>(source);
        return true;
    }
};

}  // namespace detail
}  // namespace pybind11
