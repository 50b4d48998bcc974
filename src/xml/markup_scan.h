// Scanning helpers for the parser's hot paths: a cursor over NUL-terminated
// text (the parse engine's text ends at its first NUL) and one table of byte
// classes, so that each step costs one lookup per byte and keeps the cursor
// in a register.
#pragma once

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace markup {

enum ByteClass : uint16_t {
    kEndsTagName = 1,       // whitespace, '/', '>', NUL
    kEndsAttrName = 2,      // whitespace, '=', '/', '>', NUL
    kEndsDoubleQuoted = 4,  // '"', '>', NUL
    kEndsSingleQuoted = 8,  // '\'', '>', NUL
    kEndsUnquoted = 16,     // '"', '\'', '>', NUL
    kSpace = 32,            // space, TAB, CR, LF
    kDroppedFromName = 64,  // '"', '\'', '<'
    kAmpersand = 128,       // '&'
    kLessThan = 256,        // '<'
};

struct ByteClasses {
    uint16_t of[256];
    constexpr ByteClasses() : of{} {
        for (const char* s = " \t\r\n"; *s; ++s)
            add(static_cast<unsigned char>(*s), kEndsTagName | kEndsAttrName | kSpace);
        add(0,
            kEndsTagName | kEndsAttrName | kEndsDoubleQuoted | kEndsSingleQuoted | kEndsUnquoted);
        add('/', kEndsTagName | kEndsAttrName);
        add('>',
            kEndsTagName | kEndsAttrName | kEndsDoubleQuoted | kEndsSingleQuoted | kEndsUnquoted);
        add('=', kEndsAttrName);
        add('"', kEndsDoubleQuoted | kEndsUnquoted | kDroppedFromName);
        add('\'', kEndsSingleQuoted | kEndsUnquoted | kDroppedFromName);
        add('<', kDroppedFromName | kLessThan);
        add('&', kAmpersand);
    }
    // Byte values index the table as unsigned char, never as (signed) char.
    constexpr void add(unsigned char c, int classes) { of[c] |= static_cast<uint16_t>(classes); }
};
inline constexpr ByteClasses kClasses{};

inline bool is(unsigned char c, uint16_t classes) {
    return (kClasses.of[c] & classes) != 0;
}

// Past any whitespace (most calls find none: one compare).
inline const unsigned char* skipSpace(const unsigned char* p) {
    while (*p <= ' ' && is(*p, kSpace)) ++p;
    return p;
}

// The same for runs that may be long (indentation between elements), up to
// end, sixteen bytes at a time.
inline const unsigned char* skipSpaceRun(const unsigned char* p, const unsigned char* end) {
    // Most runs are a line break alone or nothing.
    for (int i = 0; i < 4; ++i, ++p) {
        if (!(*p <= ' ' && is(*p, kSpace))) return p;
    }
#if defined(__SSE2__)
    for (; end - p >= 16; p += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i space = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(' ')),
                                                        _mm_cmpeq_epi8(v, _mm_set1_epi8('\n'))),
                                           _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\t')),
                                                        _mm_cmpeq_epi8(v, _mm_set1_epi8('\r'))));
        const unsigned other = ~static_cast<unsigned>(_mm_movemask_epi8(space)) & 0xFFFFu;
        if (other != 0) return p + __builtin_ctz(other);
    }
#else
    (void)end;  // byte by byte needs no bound: the NUL after the text ends the run
#endif
    return skipSpace(p);
}

// To the first byte of one of the classes (each class includes NUL or the
// caller knows one comes).
inline const unsigned char* scanTo(const unsigned char* p, uint16_t classes) {
    while (!is(*p, classes)) ++p;
    return p;
}

// The first a or b in [p, end), or end.
inline const unsigned char* findEither(const unsigned char* p, const unsigned char* end,
                                       unsigned char a, unsigned char b) {
#if defined(__SSE2__)
    const __m128i va = _mm_set1_epi8(static_cast<char>(a));
    const __m128i vb = _mm_set1_epi8(static_cast<char>(b));
    for (; end - p >= 16; p += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const int hit =
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, va), _mm_cmpeq_epi8(v, vb)));
        if (hit != 0) return p + __builtin_ctz(static_cast<unsigned>(hit));
    }
#endif
    while (p < end && *p != a && *p != b) ++p;
    return p;
}

// The first '<' in [p, end), or end; sawAmpersand tells whether an '&' came before it.
inline const unsigned char* findMarkup(const unsigned char* p, const unsigned char* end,
                                       bool* sawAmpersand) {
    const unsigned char* hit = findEither(p, end, '<', '&');
    *sawAmpersand = hit < end && *hit == '&';
    if (!*sawAmpersand) return hit;
    const void* lt = std::memchr(hit, '<', static_cast<size_t>(end - hit));
    return lt ? static_cast<const unsigned char*>(lt) : end;
}

}  // namespace markup
