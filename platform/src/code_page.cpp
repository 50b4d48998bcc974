// MultiByteToWideChar / WideCharToMultiByte for the code pages the component
// uses: UTF-8 (also the ANSI code page) and ISO-8859-1.
//
// Both directions run one pass that counts what it would write and writes
// while the destination has room; a destination length of 0 only counts.
// Runs of ASCII, the bulk of markup, are found and copied several units at a
// time; everything else goes one character at a time.
#include <winbase.h>
#include <winerror.h>
#include <winnls.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

    // Bulk access for runs: whether units are stored at all, where the next
    // one goes, how many still fit, and moving on past n stored (or, when
    // only counting, counted) units.
    bool counting() const { return m_buffer == nullptr; }
    Unit* cursor() const { return m_buffer + m_count; }
    size_t room() const { return static_cast<size_t>(m_capacity - m_count); }
    void advance(size_t n) { m_count += static_cast<int64_t>(n); }

    // put() of each of the n units, in one step when they all fit.
    void putAll(const Unit* units, int n) {
        if (counting()) {
            m_count += n;
        } else if (m_capacity - m_count >= n) {
            for (int k = 0; k < n; ++k) m_buffer[m_count + k] = units[k];
            m_count += n;
        } else {
            for (int k = 0; k < n; ++k) put(units[k]);
        }
    }

  private:
    Unit* m_buffer;
    int64_t m_capacity;
    int64_t m_count = 0;
    bool m_full = false;
};

// The length of the ASCII prefix of s[0, n).
size_t asciiPrefix(const unsigned char* s, size_t n) {
    size_t i = 0;
#if defined(__SSE2__)
    for (; n - i >= 32; i += 32) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + 16));
        if (_mm_movemask_epi8(_mm_or_si128(a, b)) != 0) break;
    }
#endif
    while (n - i >= 16) {
        uint64_t a, b;
        std::memcpy(&a, s + i, 8);
        std::memcpy(&b, s + i + 8, 8);
        if ((a | b) & 0x8080808080808080ull) break;
        i += 16;
    }
    while (i < n && s[i] < 0x80) ++i;
    return i;
}

// The length of the prefix of s[0, n) below U+0080.
size_t asciiUnitPrefix(const WCHAR* s, size_t n) {
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i high = _mm_set1_epi16(static_cast<short>(0xFF80));
    const __m128i zero = _mm_setzero_si128();
    for (; n - i >= 16; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + 8));
        const __m128i above = _mm_and_si128(_mm_or_si128(a, b), high);
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(above, zero)) != 0xFFFF) break;
    }
#endif
    while (n - i >= 8) {
        uint64_t a, b;
        std::memcpy(&a, s + i, 8);
        std::memcpy(&b, s + i + 4, 8);
        if ((a | b) & 0xFF80FF80FF80FF80ull) break;
        i += 8;
    }
    while (i < n && s[i] < 0x80) ++i;
    return i;
}

// The length of a NUL-terminated UTF-16 string. Eight units at a time from
// a 16-byte boundary on: an aligned load never crosses into another page, so
// reading past the terminator within the block is safe (though outside the
// string, which is why the address and thread sanitizers are told to look
// away: the bytes read beyond the terminator are never used).
#if defined(__SSE2__) && defined(__GNUC__)
__attribute__((no_sanitize("address", "thread")))
#endif
size_t
unitLength(const WCHAR* s) {
    size_t i = 0;
#if defined(__SSE2__)
    if (reinterpret_cast<uintptr_t>(s) % alignof(WCHAR) == 0) {
        while ((reinterpret_cast<uintptr_t>(s + i) & 15) != 0) {
            if (s[i] == 0) return i;
            ++i;
        }
        const __m128i zero = _mm_setzero_si128();
        // Whole 64-byte lines (which never cross a page either) while they
        // hold no terminator.
        while ((reinterpret_cast<uintptr_t>(s + i) & 63) != 0) {
            const __m128i units = _mm_load_si128(reinterpret_cast<const __m128i*>(s + i));
            const int mask = _mm_movemask_epi8(_mm_cmpeq_epi16(units, zero));
            if (mask != 0) return i + static_cast<size_t>(__builtin_ctz(mask)) / 2;
            i += 8;
        }
        for (;; i += 32) {
            const __m128i* line = reinterpret_cast<const __m128i*>(s + i);
            const __m128i a = _mm_cmpeq_epi16(_mm_load_si128(line), zero);
            const __m128i b = _mm_cmpeq_epi16(_mm_load_si128(line + 1), zero);
            const __m128i c = _mm_cmpeq_epi16(_mm_load_si128(line + 2), zero);
            const __m128i d = _mm_cmpeq_epi16(_mm_load_si128(line + 3), zero);
            if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d))) == 0)
                continue;
            for (const __m128i block : {a, b, c, d}) {
                const int mask = _mm_movemask_epi8(block);
                if (mask != 0) return i + static_cast<size_t>(__builtin_ctz(mask)) / 2;
                i += 8;
            }
        }
    }
#endif
    while (s[i] != 0) ++i;
    return i;
}

// Widens the ASCII prefix of s[0, n) to UTF-16 units in out; returns its length.
size_t widenAscii(const unsigned char* s, size_t n, WCHAR* out) {
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; n - i >= 16; i += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        if (_mm_movemask_epi8(bytes) != 0) break;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_unpacklo_epi8(bytes, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 8), _mm_unpackhi_epi8(bytes, zero));
    }
#endif
    for (; i < n && s[i] < 0x80; ++i) out[i] = s[i];
    return i;
}

// Narrows the prefix of s[0, n) below U+0080 to bytes in out; returns its length.
size_t narrowAscii(const WCHAR* s, size_t n, CHAR* out) {
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i high = _mm_set1_epi16(static_cast<short>(0xFF80));
    const __m128i zero = _mm_setzero_si128();
    for (; n - i >= 16; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + 8));
        const __m128i above = _mm_and_si128(_mm_or_si128(a, b), high);
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(above, zero)) != 0xFFFF) break;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(a, b));
    }
#endif
    for (; i < n && s[i] < 0x80; ++i) out[i] = static_cast<CHAR>(s[i]);
    return i;
}

// Stores (or only counts) the run of ASCII that starts at s[0] (n >= 1 units
// are left). When the buffer has no room, put() marks it full, as it would
// unit by unit; a run longer than the room is cut to it, and the next call
// finds the buffer full.
template <typename In, typename Unit>
size_t putAsciiRun(const In* s, size_t n, Output<Unit>& out, size_t (*prefix)(const In*, size_t),
                   size_t (*copy)(const In*, size_t, Unit*)) {
    const size_t taken =
        out.counting() ? prefix(s, n) : copy(s, std::min(n, out.room()), out.cursor());
    if (taken == 0) {
        out.put(static_cast<Unit>(s[0]));
        return 1;
    }
    out.advance(taken);
    return taken;
}

// UTF-8 to UTF-16. An ill-formed sequence is replaced by one U+FFFD per
// maximal subpart: the longest prefix of a well-formed sequence, or a single
// byte that cannot start one. False when strict and the input is ill-formed.
bool decodeUtf8(const unsigned char* s, size_t n, bool strict, Output<WCHAR>& out) {
    size_t i = 0;
    while (i < n && !out.full()) {
        const unsigned char lead = s[i];
        if (lead < 0x80) {
            i += putAsciiRun(s + i, n - i, out, asciiPrefix, widenAscii);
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
            const WCHAR pair[2] = {static_cast<WCHAR>(0xD800 + (cp >> 10)),
                                   static_cast<WCHAR>(0xDC00 + (cp & 0x3FF))};
            out.putAll(pair, 2);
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

// UTF-16 to UTF-8. When the buffer is too small the call fails, with the
// buffer filled as far as it goes (the last sequence possibly cut short).
// A lone surrogate becomes U+FFFD, or fails when strict.
bool encodeUtf8(const WCHAR* s, size_t n, bool strict, Output<CHAR>& out) {
    size_t i = 0;
    while (i < n && !out.full()) {
        uint32_t cp = s[i];
        if (cp < 0x80) {
            i += putAsciiRun(s + i, n - i, out, asciiUnitPrefix, narrowAscii);
            continue;
        }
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
        out.putAll(reinterpret_cast<const CHAR*>(bytes), length);
        ++i;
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
        // Every byte is one unit.
        const size_t taken = out.counting() ? length : std::min(length, out.room());
        if (!out.counting()) std::copy(bytes, bytes + taken, out.cursor());
        out.advance(taken);
        if (taken < length) out.put(0);  // marks the buffer full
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
    const size_t length =
        cchWideChar == -1 ? unitLength(lpWideCharStr) + 1 : static_cast<size_t>(cchWideChar);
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
