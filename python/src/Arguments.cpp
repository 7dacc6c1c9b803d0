// Reading integer buffers element by element through their format and strides, so that any
// integer type, byte order of this machine and memory layout is read the same way; sequences and
// ids through operator.index.
#include "Arguments.h"

#include <cctype>
#include <cstring>
#include <limits>

namespace py = pybind11;

namespace rcpython {
namespace {

// The buffer's element type, from its struct-module format: native or little-endian integers only.
struct ElementType {
    bool isSigned;
    // Bytes per element; ElementTypeOf lets through 1, 2, 4 or 8.
    py::ssize_t size;
};

// Signedness comes from the case of the letter ("b" signed, "B" unsigned), and `type` is
// meaningful only when the result is true.
bool ElementTypeOf(const py::buffer_info& info, ElementType& type) {
    std::string format = info.format;
    // One prefix is dropped. A big-endian ">i" keeps its two characters and so fails the length
    // test below, as do an empty format and a record of several fields.
    if (!format.empty() && (format[0] == '@' || format[0] == '=' || format[0] == '<')) format.erase(0, 1);
    if (format.size() != 1 || std::strchr("bBhHiIlLqQnN", format[0]) == nullptr) return false;
    type.isSigned = std::islower(static_cast<unsigned char>(format[0])) != 0;
    // The width is taken from the buffer, not the letter: "l" is 4 or 8 bytes depending on the
    // platform and the prefix.
    type.size = info.itemsize;
    return type.size == 1 || type.size == 2 || type.size == 4 || type.size == 8;
}

// The copy through memcpy allows an element at an unaligned address, which strides can produce.
// Widening keeps the value: the byte 0xFF gives -1 when signed and 255 when unsigned. Only an
// unsigned 64-bit element may not fit the result.
template <class Signed, class Unsigned>
std::int64_t ReadAs(const char* at, bool isSigned) {
    if (isSigned) {
        Signed value;
        std::memcpy(&value, at, sizeof value);
        return value;
    }
    Unsigned value;
    std::memcpy(&value, at, sizeof value);
    return static_cast<std::int64_t>(value);
}

// One element as a 64-bit value; `overflow` is set for an unsigned value above the signed range.
std::int64_t ReadElement(const char* at, const ElementType& type, bool& overflow) {
    overflow = false;
    switch (type.size) {
        case 1:
            return ReadAs<std::int8_t, std::uint8_t>(at, type.isSigned);
        case 2:
            return ReadAs<std::int16_t, std::uint16_t>(at, type.isSigned);
        case 4:
            return ReadAs<std::int32_t, std::uint32_t>(at, type.isSigned);
        default: {
            const std::int64_t value = ReadAs<std::int64_t, std::uint64_t>(at, type.isSigned);
            // An unsigned value with its top bit set turns negative in the conversion: 2^63
            // arrives as -2^63. Narrower unsigned types always fit, so the other cases leave the
            // flag false.
            overflow = !type.isSigned && value < 0;
            return value;
        }
    }
}

// The value comes as text because it may be one that std::int64_t cannot hold.
[[noreturn]] void OutOfRange(const char* name, std::size_t index, const std::string& value, std::int64_t minimum,
                             std::int64_t maximum) {
    throw py::value_error(std::string(name) + "[" + std::to_string(index) + "] = " + value + " is outside " +
                          std::to_string(minimum) + " .. " + std::to_string(maximum));
}

std::vector<std::int64_t> FromBuffer(py::handle values, const char* name, std::int64_t minimum, std::int64_t maximum) {
    // `info` holds the buffer until the function returns or throws, so the pointer read in the
    // loop stays valid.
    const py::buffer_info info = py::reinterpret_borrow<py::buffer>(values).request();
    ElementType type{};
    if (!ElementTypeOf(info, type)) {
        throw py::type_error(std::string(name) + ": expected integers, got a buffer of format '" + info.format + "'");
    }
    // This has to come before shape[0] and strides[0] are read: a zero-dimensional array has
    // neither.
    if (info.ndim != 1)
        throw py::value_error(std::string(name) + ": expected one dimension, got " + std::to_string(info.ndim));
    std::vector<std::int64_t> out(static_cast<std::size_t>(info.shape[0]));
    const char* base = static_cast<const char*>(info.ptr);
    for (std::size_t index = 0; index < out.size(); ++index) {
        bool overflow = false;
        // Strides are in bytes and may be negative, hence the signed index. For a reversed int32
        // array the stride is -4, and index 2 reads 8 bytes before the base.
        const std::int64_t value =
            ReadElement(base + static_cast<py::ssize_t>(index) * info.strides[0], type, overflow);
        // The flag is needed besides the range: with a minimum of -2^63, an overflowed 2^63 would
        // otherwise pass as a legal negative.
        if (overflow || value < minimum || value > maximum) {
            // Casting an overflowed value back to unsigned restores the caller's number for the
            // message.
            OutOfRange(name, index,
                       overflow ? std::to_string(static_cast<std::uint64_t>(value)) : std::to_string(value), minimum,
                       maximum);
        }
        out[index] = value;
    }
    return out;
}

// The integer that operator.index makes of `value`, or null (no Python error left) for what it
// refuses.
py::object IndexOf(py::handle value) {
    // A bool is a Python int too and passes here unchanged, to be read as 0 or 1.
    if (PyLong_Check(value.ptr())) return py::reinterpret_borrow<py::object>(value);
    if (!PyIndex_Check(value.ptr())) return py::object();
    PyObject* integer = PyNumber_Index(value.ptr());
    if (integer == nullptr) PyErr_Clear();
    // Stealing a null pointer gives an empty object, which is what callers test for.
    return py::reinterpret_steal<py::object>(integer);
}

// The value of a Python int, or none beyond 64 bits.
std::optional<std::int64_t> Int64Of(py::handle integer) {
    int overflow = 0;
    // A value beyond 64 bits is reported through `overflow` without a Python error, so there is
    // nothing to clear, and a plain -1 remains a valid result.
    const long long value = PyLong_AsLongLongAndOverflow(integer.ptr(), &overflow);
    if (overflow != 0) return std::nullopt;
    return value;
}

std::string TypeNameOf(py::handle value) { return py::str(py::type::of(value).attr("__name__")); }

std::vector<std::int64_t> FromSequence(py::handle values, const char* name, std::int64_t minimum,
                                       std::int64_t maximum) {
    const py::sequence sequence = py::reinterpret_borrow<py::sequence>(values);
    std::vector<std::int64_t> out;
    out.reserve(sequence.size());
    // The size is asked again on each pass because an item's __index__ may run Python code that
    // shortens the sequence; the reserve above is only a hint.
    for (std::size_t index = 0; index < sequence.size(); ++index) {
        const py::object item = sequence[index];
        const py::object integer = IndexOf(item);
        if (!integer) {
            throw py::type_error(std::string(name) + "[" + std::to_string(index) + "]: expected an int, got " +
                                 TypeNameOf(item));
        }
        const std::optional<std::int64_t> value = Int64Of(integer);
        // The message prints the Python int itself, so a value such as 2**70 appears in full.
        if (!value || *value < minimum || *value > maximum) OutOfRange(name, index, py::str(integer), minimum, maximum);
        out.push_back(*value);
    }
    return out;
}

}  // namespace

// Buffers go first, so numpy arrays take the direct read, and bytes count as unsigned 8-bit
// integers. A buffer of another format is refused there, not retried as a sequence. A str is kept
// out so that even an empty one is an error.
std::vector<std::int64_t> SignedIntegers(py::handle values, const char* name, std::int64_t minimum,
                                         std::int64_t maximum) {
    if (PyObject_CheckBuffer(values.ptr())) return FromBuffer(values, name, minimum, maximum);
    if (PySequence_Check(values.ptr()) && !PyUnicode_Check(values.ptr()))
        return FromSequence(values, name, minimum, maximum);
    throw py::type_error(std::string(name) + ": expected a buffer or a sequence of integers, got " +
                         TypeNameOf(values));
}

// A float is no id even when whole: 3.0 has no __index__ and gives none, while True reads as 1.
std::optional<std::int64_t> RegionIdOf(py::handle key) {
    const py::object integer = IndexOf(key);
    if (!integer) return std::nullopt;
    return Int64Of(integer);
}

// The caster has already made `value` a Python int, so only its size can be wrong here; one beyond
// 64 bits fails like any other value out of range.
std::int64_t IndexArgument::InRange(const char* name, std::int64_t minimum, std::int64_t maximum) const {
    const std::optional<std::int64_t> read = Int64Of(value);
    if (!read || *read < minimum || *read > maximum) {
        throw py::value_error(std::string(name) + " " + std::string(py::str(py::handle(value))) + " is outside " +
                              std::to_string(minimum) + " .. " + std::to_string(maximum));
    }
    return *read;
}

}  // namespace rcpython
