// MultiByteToWideChar / WideCharToMultiByte for the code pages the component
// uses: UTF-8 (also the ANSI code page) and ISO-8859-1.
//
// Both directions run one pass that counts what it would write and writes
// while the destination has room; a destination length of 0 only counts.
#include <winbase.h>
#include <winerror.h>
#include <winnls.h>

#include <climits>
#include <cstring>
#include <string>

namespace {

constexpr UINT kLatin1 = 28591;
constexpr OLECHAR kReplacement = 0xFFFD;

enum class Encoding { Utf8, Latin1, Unsupported };

Encoding encodingOf(UINT codePage) {
    switch (codePage) {
        case CP_ACP:
        case CP_THREAD_ACP:
        case CP_UTF8:
            return Encoding::Utf8;
        case kLatin1:
            return Encoding::Latin1;
        default:
            return Encoding::Unsupported;
    }
}

int fail(DWORD error) {
    SetLastError(error);
    return 0;
}

// Counts and (when it has a buffer) stores output units.
template <typename Unit>
class Output {
  public:
    Output(Unit* buffer, int capacity)
        : m_buffer(capacity > 0 ? buffer : nullptr), m_capacity(capacity) {}

    void put(Unit unit) {
        if (m_buffer) {
            if (m_count >= m_capacity) {
                m_full = true;
                return;
            }
            m_buffer[m_count] = unit;
        }
        ++m_count;
    }
    bool full() const { return m_full; }
    bool tooLong() const { return m_count > INT_MAX; }
    int count() const { return static_cast<int>(m_count); }

  private:
    Unit* m_buffer;
    int64_t m_capacity;
    int64_t m_count = 0;
    bool m_full = false;
};

// UTF-8 to UTF-16. An ill-formed sequence is replaced by one U+FFFD per
// maximal subpart: the longest prefix of a well-formed sequence, or a single
// byte that cannot start one. False when strict and the input is ill-formed.
bool decodeUtf8(const unsigned char* s, size_t n, bool strict, Output<WCHAR>& out) {
    size_t i = 0;
    while (i < n && !out.full()) {
        const unsigned char lead = s[i];
        if (lead < 0x80) {
            out.put(lead);
            ++i;
            continue;
        }
        int trail;
        uint32_t cp;
        unsigned char lo = 0x80, hi = 0xBF;  // range of the first trail byte
        if (lead >= 0xC2 && lead <= 0xDF) {
            trail = 1;
            cp = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            trail = 2;
            cp = lead & 0x0F;
            if (lead == 0xE0) lo = 0xA0;  // no overlong forms
            if (lead == 0xED) hi = 0x9F;  // no surrogates
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            trail = 3;
            cp = lead & 0x07;
            if (lead == 0xF0) lo = 0x90;  // no overlong forms
            if (lead == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
        } else {
            trail = 0;
            cp = 0;
        }
        size_t j = i + 1;
        bool wellFormed = trail > 0;
        for (int k = 0; k < trail; ++k, ++j) {
            if (j >= n || s[j] < lo || s[j] > hi) {
                wellFormed = false;
                break;
            }
            cp = (cp << 6) | (s[j] & 0x3F);
            lo = 0x80;
            hi = 0xBF;
        }
        if (!wellFormed) {
            if (strict) return false;
            out.put(kReplacement);
        } else if (cp >= 0x10000) {
            cp -= 0x10000;
            out.put(static_cast<WCHAR>(0xD800 + (cp >> 10)));
            out.put(static_cast<WCHAR>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.put(static_cast<WCHAR>(cp));
        }
        i = j;
    }
    return true;
}

bool isHighSurrogate(uint32_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
bool isLowSurrogate(uint32_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

// UTF-16 to UTF-8; a multi-byte sequence is written whole or not at all.
// A lone surrogate becomes U+FFFD, or fails when strict.
bool encodeUtf8(const WCHAR* s, size_t n, bool strict, Output<CHAR>& out) {
    for (size_t i = 0; i < n && !out.full(); ++i) {
        uint32_t cp = s[i];
        if (isHighSurrogate(cp) && i + 1 < n && isLowSurrogate(s[i + 1])) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        } else if (isHighSurrogate(cp) || isLowSurrogate(cp)) {
            if (strict) return false;
            cp = kReplacement;
        }
        unsigned char bytes[4];
        int length;
        if (cp < 0x80) {
            bytes[0] = static_cast<unsigned char>(cp);
            length = 1;
        } else if (cp < 0x800) {
            bytes[0] = static_cast<unsigned char>(0xC0 | (cp >> 6));
            bytes[1] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
            length = 2;
        } else if (cp < 0x10000) {
            bytes[0] = static_cast<unsigned char>(0xE0 | (cp >> 12));
            bytes[1] = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
            bytes[2] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
            length = 3;
        } else {
            bytes[0] = static_cast<unsigned char>(0xF0 | (cp >> 18));
            bytes[1] = static_cast<unsigned char>(0x80 | ((cp >> 12) & 0x3F));
            bytes[2] = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
            bytes[3] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
            length = 4;
        }
        for (int k = 0; k < length; ++k) out.put(static_cast<CHAR>(bytes[k]));
    }
    return true;
}

// UTF-16 to ISO-8859-1: characters above U+00FF (a surrogate pair counting as
// one) become the default character.
void encodeLatin1(const WCHAR* s, size_t n, CHAR defaultChar, bool* usedDefault,
                  Output<CHAR>& out) {
    for (size_t i = 0; i < n && !out.full(); ++i) {
        const uint32_t c = s[i];
        if (c <= 0xFF) {
            out.put(static_cast<CHAR>(c));
            continue;
        }
        if (isHighSurrogate(c) && i + 1 < n && isLowSurrogate(s[i + 1])) ++i;
        out.put(defaultChar);
        *usedDefault = true;
    }
}

}  // namespace

extern "C" {

UINT GetACP(void) {
    return CP_UTF8;
}

int MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCCH lpMultiByteStr, int cbMultiByte,
                        LPWSTR lpWideCharStr, int cchWideChar) {
    if (!lpMultiByteStr || cbMultiByte == 0 || cbMultiByte < -1 || cchWideChar < 0 ||
        (cchWideChar > 0 && !lpWideCharStr)) {
        return fail(ERROR_INVALID_PARAMETER);
    }
    const Encoding encoding = encodingOf(CodePage);
    if (encoding == Encoding::Unsupported) return fail(ERROR_INVALID_PARAMETER);
    if (encoding == Encoding::Utf8 && (dwFlags & ~static_cast<DWORD>(MB_ERR_INVALID_CHARS))) {
        return fail(ERROR_INVALID_FLAGS);
    }
    constexpr DWORD kKnownFlags =
        MB_PRECOMPOSED | MB_COMPOSITE | MB_USEGLYPHCHARS | MB_ERR_INVALID_CHARS;
    if ((dwFlags & ~kKnownFlags) || ((dwFlags & MB_PRECOMPOSED) && (dwFlags & MB_COMPOSITE))) {
        return fail(ERROR_INVALID_FLAGS);
    }
    const size_t length =
        cbMultiByte == -1 ? std::strlen(lpMultiByteStr) + 1 : static_cast<size_t>(cbMultiByte);
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(lpMultiByteStr);
    Output<WCHAR> out(lpWideCharStr, cchWideChar);
    if (encoding == Encoding::Latin1) {
        for (size_t i = 0; i < length && !out.full(); ++i) out.put(bytes[i]);
    } else if (!decodeUtf8(bytes, length, (dwFlags & MB_ERR_INVALID_CHARS) != 0, out)) {
        return fail(ERROR_NO_UNICODE_TRANSLATION);
    }
    if (out.full()) return fail(ERROR_INSUFFICIENT_BUFFER);
    return out.count();
}

int WideCharToMultiByte(UINT CodePage, DWORD dwFlags, LPCWCH lpWideCharStr, int cchWideChar,
                        LPSTR lpMultiByteStr, int cbMultiByte, LPCCH lpDefaultChar,
                        LPBOOL lpUsedDefaultChar) {
    if (!lpWideCharStr || cchWideChar == 0 || cchWideChar < -1 || cbMultiByte < 0 ||
        (cbMultiByte > 0 && !lpMultiByteStr)) {
        return fail(ERROR_INVALID_PARAMETER);
    }
    const Encoding encoding = encodingOf(CodePage);
    if (encoding == Encoding::Unsupported) return fail(ERROR_INVALID_PARAMETER);
    if (encoding == Encoding::Utf8) {
        if (dwFlags & ~static_cast<DWORD>(WC_ERR_INVALID_CHARS)) return fail(ERROR_INVALID_FLAGS);
        if (lpDefaultChar || lpUsedDefaultChar) return fail(ERROR_INVALID_PARAMETER);
    } else {
        constexpr DWORD kKnownFlags =
            WC_COMPOSITECHECK | WC_DISCARDNS | WC_SEPCHARS | WC_DEFAULTCHAR | WC_NO_BEST_FIT_CHARS;
        if (dwFlags & ~kKnownFlags) return fail(ERROR_INVALID_FLAGS);
    }
    const size_t length = cchWideChar == -1 ? std::char_traits<WCHAR>::length(lpWideCharStr) + 1
                                            : static_cast<size_t>(cchWideChar);
    Output<CHAR> out(lpMultiByteStr, cbMultiByte);
    if (encoding == Encoding::Latin1) {
        bool usedDefault = false;
        encodeLatin1(lpWideCharStr, length, lpDefaultChar ? *lpDefaultChar : '?', &usedDefault,
                     out);
        if (lpUsedDefaultChar) *lpUsedDefaultChar = usedDefault ? TRUE : FALSE;
    } else if (!encodeUtf8(lpWideCharStr, length, (dwFlags & WC_ERR_INVALID_CHARS) != 0, out)) {
        return fail(ERROR_NO_UNICODE_TRANSLATION);
    }
    if (out.full()) return fail(ERROR_INSUFFICIENT_BUFFER);
    if (out.tooLong()) return fail(ERROR_INVALID_PARAMETER);
    return out.count();
}

}  // extern "C"
