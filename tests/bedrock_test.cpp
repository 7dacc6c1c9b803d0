// The platform string library: integer text, wide strings decoded from UTF-8, owned BSTRs, and
// outside Windows the BSTR functions themselves in the Windows layout.
#include <climits>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>

#include <regioncatalog/regioncatalog.h>

#if defined(_WIN32)
#  include <windows.h>
#  include <oleauto.h>
#endif

#include <gtest/gtest.h>

#include <regioncatalog/Bedrock.h>

namespace rctest {
namespace {

using Kvr::ATL::CComBSTR;
using Kvr::Bedrock::String;
using Kvr::Bedrock::CRuntime::Kvritoa;

// Negative values are a minus sign and the magnitude in every radix, not a two's complement
// pattern. INT_MIN is tried in four radixes because its magnitude, 2147483648, does not fit an int
// and cannot be had by negating the value.
TEST(Kvritoa, WritesTheValueInTheRadixAndReturnsTheBuffer) {
    struct Case {
        int value;
        int radix;
        const char* text;
    };
    const Case cases[] = {
        {0, 10, "0"},
        {7, 10, "7"},
        {42, 10, "42"},
        {-42, 10, "-42"},
        {INT_MAX, 10, "2147483647"},
        {INT_MIN, 10, "-2147483648"},
        {0, 2, "0"},
        {5, 2, "101"},
        {-1, 2, "-1"},
        {INT_MAX, 2, "1111111111111111111111111111111"},
        {INT_MIN, 2, "-10000000000000000000000000000000"},
        {8, 8, "10"},
        {-511, 8, "-777"},
        {255, 16, "ff"},
        {-48879, 16, "-beef"},
        {INT_MIN, 16, "-80000000"},
        {35, 36, "z"},
        {36, 36, "10"},
        {INT_MAX, 36, "zik0zj"},
        {INT_MIN, 36, "-zik0zk"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.value) + " in radix " + std::to_string(c.radix));
        // The longest text is INT_MIN in radix 2: a sign, 32 digits and the terminator, 34 bytes.
        // That leaves filler behind it for the check below.
        char buffer[40];
        std::memset(buffer, 'x', sizeof buffer);
        EXPECT_EQ(Kvritoa(c.value, buffer, c.radix), buffer);
        EXPECT_STREQ(buffer, c.text);
        const std::size_t length = std::strlen(c.text);
        // For "42" the digits take indexes 0 and 1 and the terminator 2, so index 3 must still
        // hold the filler.
        EXPECT_EQ(buffer[length + 1], 'x') << "nothing written past the terminator";
    }
}

TEST(Kvritoa, RefusesARadixOutsideTwoToThirtySixAndANullBuffer) {
    // 1 and 37 are the nearest values outside the accepted range; the others lie further out,
    // including zero and a negative.
    for (const int radix : {-10, 0, 1, 37, 100}) {
        SCOPED_TRACE("radix " + std::to_string(radix));
        char buffer[4] = {'x', 'x', 'x', 'x'};
        EXPECT_THROW(Kvritoa(5, buffer, radix), std::invalid_argument);
        EXPECT_EQ(buffer[0], 'x') << "nothing written";
    }
    EXPECT_THROW(Kvritoa(5, nullptr, 10), std::invalid_argument);
}

TEST(BedrockString, DecodesUtf8AndReplacesEachMaximalInvalidPartOnce) {
    struct Case {
        const char* name;
        std::string utf8;
        std::wstring wide;  // the compiler's own encoding: UTF-16 on Windows, UTF-32 elsewhere
    };
    // A sequence cut short counts as one invalid part as far as it was well formed: E2 82 gives
    // one replacement. In E0 80 AF the second byte may not follow E0 at all, so each of the three
    // bytes is replaced by itself. The surrogate and the value above U+10FFFF break at their
    // second byte in the same way. After a bad lead byte decoding resumes at the next byte, so C3
    // C3 A9 still yields its é.
    const Case cases[] = {
        {"empty", "", L""},
        {"ASCII", "Region 42", L"Region 42"},
        {"two bytes", "\xC3\xA9t\xC3\xA9", L"\u00E9t\u00E9"},
        {"three bytes", "\xE2\x82\xAC", L"\u20AC"},
        {"four bytes", "\xF0\x9F\x98\x80", L"\U0001F600"},
        {"highest code point", "\xF4\x8F\xBF\xBF", L"\U0010FFFF"},
        {"embedded NUL", std::string("a\0b", 3), std::wstring(L"a\0b", 3)},
        {"lone trail byte", "a\x80z", L"a\uFFFDz"},
        {"never a lead byte", "\xC0\xAF\xFF\xF5", L"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"three-byte form cut short", "\xE2\x82", L"\uFFFD"},
        {"four-byte form cut short, then text", "\xF0\x9F\x98!", L"\uFFFD!"},
        {"overlong three-byte form", "\xE0\x80\xAF", L"\uFFFD\uFFFD\uFFFD"},
        {"surrogate", "\xED\xA0\x80", L"\uFFFD\uFFFD\uFFFD"},
        {"above the highest code point", "\xF4\x90\x80\x80", L"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"lead byte followed by a lead byte", "\xC3\xC3\xA9", L"\uFFFD\u00E9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const String text(c.utf8);
        // The length must match before Data is read for that many units. With "a\0b" it is 3, so a
        // NUL inside the text does not end it.
        ASSERT_EQ(text.Length(), c.wide.size());
        EXPECT_EQ(std::wstring(text.Data(), text.Length()), c.wide);
        EXPECT_EQ(text.Data()[text.Length()], L'\0');
    }
}

TEST(BedrockString, CodePointAboveSixteenBitsTakesOneOrTwoUnits) {
    const String text("\xF0\x9F\x98\x80");
#if defined(_WIN32)
    // U+1F600 less 0x10000 is 0xF600: its upper ten bits, 0x3D, added to 0xD800 give 0xD83D, and
    // its lower ten, 0x200, added to 0xDC00 give 0xDE00.
    ASSERT_EQ(text.Length(), 2u);
    EXPECT_EQ(static_cast<unsigned>(text.Data()[0]), 0xD83Du);
    EXPECT_EQ(static_cast<unsigned>(text.Data()[1]), 0xDE00u);
#else
    ASSERT_EQ(text.Length(), 1u);
    EXPECT_EQ(static_cast<std::uint32_t>(text.Data()[0]), 0x1F600u);
#endif
}

TEST(CComBSTR, DetachHandsOverABstrOfTheStringsText) {
    struct Case {
        const char* name;
        std::string utf8;
    };
    const Case cases[] = {
        {"empty", ""},
        {"ASCII", "-2147483648"},
        {"beyond sixteen bits", "r\xC3\xA9gion \xF0\x9F\x98\x80"},
        {"embedded NUL", std::string("a\0b", 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const String text(c.utf8);
        // Declared outside the inner block so that the text is read after the wrapper is
        // destroyed, which shows that Detach really passed ownership on.
        wchar_t* bstr = nullptr;
        {
            CComBSTR owner(text);
            bstr = owner.Detach();
            EXPECT_EQ(owner.Detach(), nullptr) << "the wrapper is left empty";
        }
        // Holds for the empty string too: it becomes a BSTR of length 0, not null.
        ASSERT_NE(bstr, nullptr);
        ASSERT_EQ(SysStringLen(bstr), text.Length());
        EXPECT_EQ(std::wstring(bstr, SysStringLen(bstr)), std::wstring(text.Data(), text.Length()));
        EXPECT_EQ(bstr[text.Length()], L'\0');
        SysFreeString(bstr);
    }
}

// Seen by the leak check of the sanitizer build.
TEST(CComBSTR, FreesWhatItStillOwns) {
    // There is nothing to expect here: the wrapper's destructor has to free the string, and a leak
    // would show only under a leak checker.
    const String text("never detached");
    const CComBSTR owner(text);
}

#if !defined(_WIN32)
// Reads the four bytes just in front of the text, where a BSTR keeps its length. Copying them
// avoids reading wide-character storage through a pointer to another type.
std::uint32_t StoredByteLength(const wchar_t* bstr) {
    std::uint32_t bytes = 0;
    std::memcpy(&bytes, reinterpret_cast<const unsigned char*>(bstr) - sizeof bytes, sizeof bytes);
    return bytes;
}

TEST(Bstr, StoresItsByteLengthBeforeTheTextAndANulAfterIt) {
    struct Case {
        const char* name;
        std::wstring text;
    };
    // Where wchar_t has four bytes, "region" must store 24. In the last row the final NUL is one
    // of the four counted characters, so the terminator is a further one at index 4.
    const Case cases[] = {
        {"empty", L""},
        {"text", L"region"},
        {"embedded NUL", std::wstring(L"a\0b\0", 4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        wchar_t* bstr = SysAllocStringLen(c.text.data(), static_cast<unsigned int>(c.text.size()));
        ASSERT_NE(bstr, nullptr);
        EXPECT_EQ(StoredByteLength(bstr), c.text.size() * sizeof(wchar_t));
        EXPECT_EQ(SysStringLen(bstr), c.text.size());
        EXPECT_EQ(std::wstring(bstr, c.text.size()), c.text);
        EXPECT_EQ(bstr[c.text.size()], L'\0');
        SysFreeString(bstr);
    }
}

TEST(Bstr, NullTextAndNullBstrs) {
    wchar_t* zeros = SysAllocStringLen(nullptr, 3);
    ASSERT_NE(zeros, nullptr);
    EXPECT_EQ(SysStringLen(zeros), 3u);
    // Compares four characters: the three asked for, zeroed because no text was given, and the
    // terminator.
    EXPECT_EQ(std::wstring(zeros, 4), std::wstring(4, L'\0'));
    SysFreeString(zeros);

    EXPECT_EQ(SysAllocString(nullptr), nullptr);
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    SysFreeString(nullptr);
}

TEST(Bstr, AllocStringTakesTheTextUpToItsNul) {
    wchar_t* bstr = SysAllocString(L"name\0rest");
    ASSERT_NE(bstr, nullptr);
    // Unlike SysAllocStringLen, which is told the length, this function finds it by scanning, so
    // "rest" is lost.
    EXPECT_EQ(SysStringLen(bstr), 4u);
    EXPECT_EQ(std::wstring(bstr), L"name");
    SysFreeString(bstr);
}

TEST(Bstr, LengthWhoseByteCountCannotBeStoredGivesNull) {
    // With a four-byte wchar_t the second length is 1073741823, whose text takes 4294967292 bytes.
    // That still fits 32 bits, but adding the four-byte prefix already reaches 2^32.
    for (const unsigned int length : {UINT_MAX, UINT_MAX / static_cast<unsigned int>(sizeof(wchar_t))}) {
        SCOPED_TRACE(length);
        EXPECT_EQ(SysAllocStringLen(nullptr, length), nullptr);
    }
}
#endif

}  // namespace
}  // namespace rctest
