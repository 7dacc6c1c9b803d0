// Strings and integer text of the platform string library.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <new>
#include <stdexcept>
#include <vector>

#include <regioncatalog/Bedrock.h>

#if defined(_WIN32)
#  define WIN32_LEAN_AND_MEAN
#  include <windows.h>  // oleauto.h builds on its base types
#  include <oleauto.h>
#endif

namespace Kvr {
namespace Bedrock {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes UTF-8, replacing each maximal invalid subsequence with U+FFFD (the Unicode practice).
std::u32string DecodeUtf8(const std::string& utf8) {
    std::u32string out;
    // No code point takes less than one byte of input, so this reserve covers the whole result.
    out.reserve(utf8.size());
    const auto* bytes = reinterpret_cast<const unsigned char*>(utf8.data());
    const std::size_t size = utf8.size();
    std::size_t i = 0;
    while (i < size) {
        const unsigned char lead = bytes[i];
        if (lead < 0x80) {
            out.push_back(lead);
            ++i;
            continue;
        }
        int trail = 0;
        char32_t code = 0;
        unsigned char low = 0x80, high = 0xBF;  // allowed range of the first trail byte
        if (lead >= 0xC2 && lead <= 0xDF) {
            trail = 1;
            code = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            trail = 2;
            code = lead & 0x0F;
            if (lead == 0xE0) low = 0xA0;   // no overlong forms
            if (lead == 0xED) high = 0x9F;  // no surrogates
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            trail = 3;
            code = lead & 0x07;
            if (lead == 0xF0) low = 0x90;   // no overlong forms
            if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
        } else {
            // A stray trail byte (0x80 to 0xBF) or a byte that can start no valid sequence (0xC0,
            // 0xC1, 0xF5 and up) is replaced alone.
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        bool complete = true;
        for (int k = 0; k < trail; ++k, ++j) {
            const unsigned char b = j < size ? bytes[j] : 0;
            const unsigned char min = k == 0 ? low : 0x80;
            const unsigned char max = k == 0 ? high : 0xBF;
            if (j >= size || b < min || b > max) {
                complete = false;
                break;
            }
            // Each trail byte adds six bits: E2 82 AC goes from 0x2 through 0x82 to 0x20AC.
            code = (code << 6) | (b & 0x3F);
        }
        out.push_back(complete ? code : kReplacement);
        // On a failure j stands on the byte that did not fit, which is then read again as a lead:
        // E2 82 41 gives one U+FFFD and then the letter A.
        i = j;
    }
    return out;
}

// Gives UTF-16 where wchar_t has two bytes, and one unit per code point elsewhere. No terminator
// is added.
std::vector<wchar_t> ToWide(const std::u32string& code_points) {
    std::vector<wchar_t> wide;
    wide.reserve(code_points.size() + 1);
    for (char32_t c : code_points) {
        if (sizeof(wchar_t) == 2 && c > 0xFFFF) {
            // The 20 bits left after the subtraction are split ten and ten: U+1F600 becomes
            // 0xF600, then the pair D83D DE00.
            c -= 0x10000;
            wide.push_back(static_cast<wchar_t>(0xD800 + (c >> 10)));
            wide.push_back(static_cast<wchar_t>(0xDC00 + (c & 0x3FF)));
        } else {
            wide.push_back(static_cast<wchar_t>(c));
        }
    }
    return wide;
}

}  // namespace

// The length counts wchar_t units, not bytes or code points, and leaves out the terminator. A zero
// byte in the input is kept as a character, so the text may hold nulls before its end.
String::String(const std::string& utf8) : text(nullptr), length(0) {
    const std::vector<wchar_t> wide = ToWide(DecodeUtf8(utf8));
    length = wide.size();
    text = new wchar_t[length + 1];
    std::copy(wide.begin(), wide.end(), text);
    text[length] = L'\0';
}

String::~String() { delete[] text; }

// The caller's buffer must have room for the sign, the digits and the terminator: 34 characters
// for INT_MIN in radix 2 with a 32-bit int. A negative value gets a minus sign in every radix.
char* CRuntime::Kvritoa(int value, char* buffer, int radix) {
    if (buffer == nullptr) throw std::invalid_argument("buffer");
    if (radix < 2 || radix > 36) throw std::invalid_argument("radix");
    static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    // Work on the magnitude as unsigned so that INT_MIN needs no special case.
    unsigned int magnitude = value < 0 ? 0u - static_cast<unsigned int>(value) : static_cast<unsigned int>(value);
    char reversed[sizeof(int) * CHAR_BIT];
    int count = 0;
    // The body runs once even for zero, which gives "0". Digits come out lowest first and are
    // copied back in reverse.
    do {
        reversed[count++] = digits[magnitude % static_cast<unsigned int>(radix)];
        magnitude /= static_cast<unsigned int>(radix);
    } while (magnitude != 0);
    char* out = buffer;
    if (value < 0) *out++ = '-';
    while (count > 0) *out++ = reversed[--count];
    *out = '\0';
    return buffer;
}

}  // namespace Bedrock

namespace ATL {

CComBSTR::CComBSTR(const Kvr::Bedrock::String& text) : bstr(nullptr) {
    // Keeps the size in bytes within 32 bits, and so the narrowing cast of the length below loses
    // nothing.
    if (text.Length() > UINT32_MAX / sizeof(wchar_t)) throw std::bad_alloc();
    bstr = SysAllocStringLen(text.Data(), static_cast<unsigned int>(text.Length()));
    if (bstr == nullptr) throw std::bad_alloc();
}

CComBSTR::~CComBSTR() { SysFreeString(bstr); }

// Ownership passes to the caller, who frees the string with SysFreeString. The destructor then
// frees null, which does nothing, and a second call returns null.
wchar_t* CComBSTR::Detach() noexcept {
    wchar_t* detached = bstr;
    bstr = nullptr;
    return detached;
}

}  // namespace ATL
}  // namespace Kvr
