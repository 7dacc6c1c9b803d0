/// \file
/// The platform string library: narrow-to-wide strings, owned BSTRs and integer-to-text conversion.
/// On Windows BSTRs are the operating system's (OLEAUT32); elsewhere this library provides the same
/// four BSTR functions with the Windows signatures over wchar_t (BedrockBstr.h).
#pragma once

#include <cstddef>
#include <string>

#include <regioncatalog/BedrockBstr.h>

namespace Kvr {
/// The platform string library.
namespace Bedrock {

/// Wide text decoded from UTF-8; each invalid byte sequence becomes U+FFFD. On Windows the wide text
/// is UTF-16, elsewhere UTF-32.
class BEDROCK_API String {
public:
    /// Decodes `utf8`. Throws std::bad_alloc when the text cannot be allocated.
    String(const std::string& utf8);
    ~String();
    String(const String&) = delete;
    String& operator=(const String&) = delete;

    const wchar_t* Data() const noexcept { return text; }   ///< NUL-terminated
    std::size_t Length() const noexcept { return length; }  ///< in wchar_t units, without the NUL

private:
    wchar_t* text;
    std::size_t length;
};

/// Conversions of the C runtime that not every platform has.
namespace CRuntime {
/// Writes `value` in `radix` (2 to 36, digits then lower-case letters) with a leading '-' when it
/// is negative, NUL-terminated, into `buffer` and returns `buffer`. The buffer holds at least 34
/// characters for radix 2, and 12 for radix 10. Throws std::invalid_argument for a null buffer or a
/// radix outside 2 to 36, writing nothing.
BEDROCK_API char* Kvritoa(int value, char* buffer, int radix);
}  // namespace CRuntime

}  // namespace Bedrock

/// The owned BSTR.
namespace ATL {

/// Owns one BSTR. The destructor frees what it still owns; Detach hands the BSTR over.
class BEDROCK_API CComBSTR {
public:
    /// Throws std::bad_alloc when the BSTR cannot be allocated.
    CComBSTR(const Kvr::Bedrock::String& text);
    ~CComBSTR();
    CComBSTR(const CComBSTR&) = delete;
    CComBSTR& operator=(const CComBSTR&) = delete;

    /// Returns the BSTR, now the caller's to free with SysFreeString, and leaves the wrapper empty.
    wchar_t* Detach() noexcept;

private:
    wchar_t* bstr;
};

}  // namespace ATL
}  // namespace Kvr
