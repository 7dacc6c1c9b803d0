/** \file
 * The platform string library's BSTR functions, readable by C and C++. On Windows BSTRs are the
 * operating system's (<oleauto.h>, OLEAUT32) and this header declares nothing; elsewhere the string
 * library provides the same functions with the Windows signatures over wchar_t.
 *
 * BSTR layout: a 32-bit byte length stored just before the text, and a terminating NUL after it. */
#ifndef BEDROCK_BSTR_H
#define BEDROCK_BSTR_H

#if defined(_WIN32)
#  if defined(BEDROCK_BUILD)
#    define BEDROCK_API __declspec(dllexport)
#  else
#    define BEDROCK_API __declspec(dllimport)
#  endif
#else
#  define BEDROCK_API __attribute__((visibility("default")))
#endif

#if !defined(_WIN32)
#  include <wchar.h>

#  ifdef __cplusplus
extern "C" {
#  endif

/**
 * Makes a BSTR of a NUL-terminated text.
 *
 * @param text the text, or null.
 * @return the new BSTR, freed with SysFreeString; null for null text or when memory runs out.
 */
BEDROCK_API wchar_t* SysAllocString(const wchar_t* text);

/**
 * Makes a BSTR of `length` characters.
 *
 * @param text the characters, or null: then the BSTR holds `length` zeros.
 * @param length the number of characters.
 * @return the new BSTR, freed with SysFreeString; null when memory runs out.
 */
BEDROCK_API wchar_t* SysAllocStringLen(const wchar_t* text, unsigned int length);

/**
 * The number of characters of a BSTR.
 *
 * @param bstr the BSTR, or null.
 * @return its length in characters; 0 for null.
 */
BEDROCK_API unsigned int SysStringLen(wchar_t* bstr);

/**
 * Frees a BSTR.
 *
 * @param bstr the BSTR, or null: then nothing happens.
 */
BEDROCK_API void SysFreeString(wchar_t* bstr);

#  ifdef __cplusplus
}
#  endif
#endif

#endif /* BEDROCK_BSTR_H */
