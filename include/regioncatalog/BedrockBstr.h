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

BEDROCK_API wchar_t* SysAllocString(const wchar_t* text);                         /**< null for null text */
BEDROCK_API wchar_t* SysAllocStringLen(const wchar_t* text, unsigned int length); /**< null text: zeros */
BEDROCK_API unsigned int SysStringLen(wchar_t* bstr);                             /**< 0 for null */
BEDROCK_API void SysFreeString(wchar_t* bstr);                                    /**< null: nothing */

#  ifdef __cplusplus
}
#  endif
#endif

#endif /* BEDROCK_BSTR_H */
