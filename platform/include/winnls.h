// Code-page conversion between UTF-16 and byte encodings.
//
// Promises: the ANSI code page (CP_ACP, CP_THREAD_ACP, GetACP) is UTF-8
// (65001); 65001 and 28591 (ISO-8859-1) are supported, any other code page
// fails with ERROR_INVALID_PARAMETER. Windows semantics otherwise: a source
// length of -1 means NUL-terminated, and the NUL is converted and counted; a
// destination length of 0 asks for the size needed; too small a buffer gives
// 0 and ERROR_INSUFFICIENT_BUFFER (the buffer may then hold a partial result).
// Invalid UTF-8 becomes one U+FFFD per maximal invalid subpart, or fails with
// ERROR_NO_UNICODE_TRANSLATION under MB_ERR_INVALID_CHARS; a lone surrogate
// written as UTF-8 becomes U+FFFD (EF BF BD), or fails under
// WC_ERR_INVALID_CHARS. For UTF-8, flags other than those two give
// ERROR_INVALID_FLAGS and a default character ERROR_INVALID_PARAMETER.
// Deviations: for 28591 a character above U+00FF always becomes the default
// character ('?' unless given; a surrogate pair counts as one character),
// with no best-fit mapping; composition flags are accepted and ignored. The
// LOCALE_* identifiers are defined for callers; nothing here consults a locale.
#ifndef ORVALEX_PLATFORM_WINNLS_H_
#define ORVALEX_PLATFORM_WINNLS_H_

#include "windef.h"

#define CP_ACP 0
#define CP_OEMCP 1
#define CP_MACCP 2
#define CP_THREAD_ACP 3
#define CP_UTF7 65000
#define CP_UTF8 65001

#define MB_PRECOMPOSED 0x00000001
#define MB_COMPOSITE 0x00000002
#define MB_USEGLYPHCHARS 0x00000004
#define MB_ERR_INVALID_CHARS 0x00000008

#define WC_DISCARDNS 0x00000010
#define WC_SEPCHARS 0x00000020
#define WC_DEFAULTCHAR 0x00000040
#define WC_ERR_INVALID_CHARS 0x00000080
#define WC_COMPOSITECHECK 0x00000200
#define WC_NO_BEST_FIT_CHARS 0x00000400

#define LOCALE_NEUTRAL 0x0000
#define LOCALE_INVARIANT 0x007F
#define LOCALE_USER_DEFAULT 0x0400
#define LOCALE_SYSTEM_DEFAULT 0x0800

ORVALEX_PLATFORM_API_BEGIN

UINT GetACP(void);
int MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCCH lpMultiByteStr, int cbMultiByte,
                        LPWSTR lpWideCharStr, int cchWideChar);
int WideCharToMultiByte(UINT CodePage, DWORD dwFlags, LPCWCH lpWideCharStr, int cchWideChar,
                        LPSTR lpMultiByteStr, int cbMultiByte, LPCCH lpDefaultChar,
                        LPBOOL lpUsedDefaultChar);

ORVALEX_PLATFORM_API_END

#endif  // ORVALEX_PLATFORM_WINNLS_H_
