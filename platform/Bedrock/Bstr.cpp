// BSTRs for platforms without OLE Automation, in the Windows layout: a 32-bit byte length right
// before the text and a NUL after it, so that code written for Windows BSTRs reads them unchanged.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include <regioncatalog/Bedrock.h>

namespace {

using ByteLength = std::uint32_t;
static_assert(alignof(wchar_t) <= sizeof(ByteLength), "the text right after the length stays aligned");

ByteLength* HeaderOf(wchar_t* bstr) { return reinterpret_cast<ByteLength*>(bstr) - 1; }

}  // namespace

extern "C" {

wchar_t* SysAllocStringLen(const wchar_t* text, unsigned int length) {
    if (length > (UINT32_MAX - sizeof(ByteLength)) / sizeof(wchar_t) - 1) return nullptr;
    const std::size_t bytes = std::size_t{length} * sizeof(wchar_t);
    auto* header = static_cast<ByteLength*>(std::malloc(sizeof(ByteLength) + bytes + sizeof(wchar_t)));
    if (header == nullptr) return nullptr;
    *header = static_cast<ByteLength>(bytes);
    auto* bstr = reinterpret_cast<wchar_t*>(header + 1);
    if (text != nullptr) {
        std::memcpy(bstr, text, bytes);
    } else {
        std::memset(bstr, 0, bytes);
    }
    bstr[length] = L'\0';
    return bstr;
}

wchar_t* SysAllocString(const wchar_t* text) {
    if (text == nullptr) return nullptr;
    const std::size_t length = std::wcslen(text);
    if (length > UINT32_MAX) return nullptr;
    return SysAllocStringLen(text, static_cast<unsigned int>(length));
}

unsigned int SysStringLen(wchar_t* bstr) {
    return bstr == nullptr ? 0u : static_cast<unsigned int>(*HeaderOf(bstr) / sizeof(wchar_t));
}

void SysFreeString(wchar_t* bstr) {
    if (bstr != nullptr) std::free(HeaderOf(bstr));
}

}  // extern "C"
