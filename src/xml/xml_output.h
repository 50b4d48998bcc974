// XmlOutput: a write cursor on a StringBuffer for the XML writer and the
// attribute list. It writes straight into the buffer's block, checks the room
// inline and grows the block geometrically (appendGrowing's rule), so that a
// document made of millions of small pieces costs a copy per piece and no
// call. The buffer's length (and its NUL) is brought up to date by commit()
// and on destruction; between those the buffer must not be used directly.
//
// Given a sink, the buffer is a work area instead: whenever a piece does not
// fit in the room left, the bytes so far go to the sink and the area starts
// over, so the text is never held whole; a piece longer than the area goes
// to the sink directly. The block grows only for a piece that reserve()
// needs in one place and the area cannot hold. flush() hands on the rest.
//
// Escaping: '&', '<', '>' and '"' become "&amp;", "&lt;", "&gt;" and
// "&quot;"; every other byte is copied. Runs of plain bytes are found 16 at a
// time where the processor has SSE2, a byte at a time through a table
// elsewhere, and copied in one piece.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>

#if defined(__SSE2__) && defined(__GNUC__)
#include <emmintrin.h>
#define ORVALEX_XML_OUTPUT_SSE2 1
#endif

#include "text/byte_sink.h"
#include "xml/geometric_append.h"

#if defined(__GNUC__)
#define ORVALEX_XML_OUTPUT_COLD __attribute__((noinline, cold))
#else
#define ORVALEX_XML_OUTPUT_COLD
#endif

namespace xml_output {
// What the writer does with each byte: kEscaped for the four escaped bytes,
// kBreak for the two at which a long line may wrap (space and LF), 0 else.
constexpr unsigned char kEscaped = 1, kBreak = 2;

struct ByteClasses {
    unsigned char of[256] = {};
    constexpr ByteClasses() {
        of[static_cast<unsigned char>('&')] = kEscaped;
        of[static_cast<unsigned char>('<')] = kEscaped;
        of[static_cast<unsigned char>('>')] = kEscaped;
        of[static_cast<unsigned char>('"')] = kEscaped;
        of[static_cast<unsigned char>(' ')] = kBreak;
        of[static_cast<unsigned char>('\n')] = kBreak;
    }
};
inline constexpr ByteClasses kClasses{};

inline unsigned char classOf(char c) {
    return kClasses.of[static_cast<unsigned char>(c)];
}

#if ORVALEX_XML_OUTPUT_SSE2
// Bit i set when byte i of the 16 at p is one of the escaped bytes.
inline unsigned escapedMask(const char* p) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    __m128i hit = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('&')), _mm_cmpeq_epi8(v, _mm_set1_epi8('<'))),
        _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('>')), _mm_cmpeq_epi8(v, _mm_set1_epi8('"'))));
    return static_cast<unsigned>(_mm_movemask_epi8(hit));
}

// The same, with space and LF as well.
inline unsigned escapedOrBreakMask(const char* p) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    __m128i hit = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('&')), _mm_cmpeq_epi8(v, _mm_set1_epi8('<'))),
        _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('>')), _mm_cmpeq_epi8(v, _mm_set1_epi8('"'))));
    hit = _mm_or_si128(hit, _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(' ')),
                                         _mm_cmpeq_epi8(v, _mm_set1_epi8('\n'))));
    return static_cast<unsigned>(_mm_movemask_epi8(hit));
}

inline size_t lowestBit(unsigned mask) {
    return static_cast<size_t>(__builtin_ctz(mask));
}
#endif

#if defined(__GNUC__) && defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
#define ORVALEX_XML_OUTPUT_SWAR 1
// Eight bytes at a time in a 64-bit word: the high bit of byte i of the
// result is set when byte i of x is c. Above a byte that is c a byte may be
// flagged wrongly (the borrow runs on), never below, so the lowest flag is
// exact, and it stays exact when the results for several bytes are or-ed.
inline uint64_t bytesEqual(uint64_t x, unsigned char c) {
    constexpr uint64_t kOnes = 0x0101010101010101ull;
    uint64_t v = x ^ (kOnes * c);
    return (v - kOnes) & ~v & (kOnes * 0x80);
}

template <unsigned char stop>
inline uint64_t wordMask(const char* p) {
    uint64_t x;
    std::memcpy(&x, p, 8);
    uint64_t hit =
        bytesEqual(x, '&') | bytesEqual(x, '<') | bytesEqual(x, '>') | bytesEqual(x, '"');
    if (stop & kBreak) hit |= bytesEqual(x, ' ') | bytesEqual(x, '\n');
    return hit;
}

inline size_t lowestByte(uint64_t mask) {
    return static_cast<size_t>(__builtin_ctzll(mask)) / 8;
}

// plainRun (below) for n >= 8, a word at a time.
template <unsigned char stop>
inline size_t plainRunInWords(const char* p, size_t n) {
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t mask = wordMask<stop>(p + i);
        if (mask) return i + lowestByte(mask);
    }
    if (i < n) {
        uint64_t mask = wordMask<stop>(p + n - 8) >> (8 * (8 - (n - i)));
        if (mask) return i + lowestByte(mask);
    }
    return n;
}
#endif

// The number of bytes at the start of [p, p + n) that are none of the classes
// in `stop` (a set of the class bits above). Blocks of 16 bytes (8 without
// SSE2) are tested whole; the last, short one is tested as the block that
// ends at p + n, overlapping bytes already known to be plain, so that no byte
// outside [p, p + n) is read.
template <unsigned char stop>
inline size_t plainRun(const char* p, size_t n) {
    size_t i = 0;
#if ORVALEX_XML_OUTPUT_SSE2
    if (n >= 16) {
        for (; i + 16 <= n; i += 16) {
            unsigned mask = stop == kEscaped ? escapedMask(p + i) : escapedOrBreakMask(p + i);
            if (mask) return i + lowestBit(mask);
        }
        if (i < n) {
            unsigned mask =
                stop == kEscaped ? escapedMask(p + n - 16) : escapedOrBreakMask(p + n - 16);
            mask >>= 16 - (n - i);
            if (mask) return i + lowestBit(mask);
        }
        return n;
    }
#endif
#if ORVALEX_XML_OUTPUT_SWAR
    if (n >= 8) return plainRunInWords<stop>(p, n);
#endif
    for (; i < n; ++i) {
        if (kClasses.of[static_cast<unsigned char>(p[i])] & stop) return i;
    }
    return n;
}
}  // namespace xml_output

class XmlOutput {
  public:
    explicit XmlOutput(StringBuffer& out, ByteSink* sink = nullptr) : m_out(out), m_sink(sink) {
        load();
    }
    XmlOutput(const XmlOutput&) = delete;
    XmlOutput& operator=(const XmlOutput&) = delete;
    ~XmlOutput() { commit(); }

    // Sets the buffer's length to what was written (and its NUL after it).
    void commit() { m_out.setLength(static_cast<int32_t>(m_p - m_base)); }
    // Takes up the buffer again after others appended to it.
    void load() {
        m_base = m_out.data();
        m_p = m_base + m_out.getSize();
        // One byte stays free for the NUL that commit() writes.
        m_limit = m_base + m_out.capacity() - 1;
    }

    // Makes room for n more bytes, for putReserved.
    void reserve(size_t n) {
        if (room() < n) grow(n);
    }
    // Makes room for about n more bytes ahead of a long piece put in parts,
    // when the text is built whole; with a sink the parts take room as they
    // come.
    void expect(size_t n) {
        if (!m_sink) reserve(n);
    }
    // The last byte written, 0 when nothing was.
    char last() const { return m_p > m_base ? m_p[-1] : m_lastHandedOn; }

    void put(const char* bytes, size_t n) {
        if (room() < n) return putOutOfRoom(bytes, n);
        putReserved(bytes, n);
    }
    // With a sink: hands the bytes not yet handed on to it.
    void flush() {
        if (!m_sink || m_p == m_base) return;
        m_lastHandedOn = m_p[-1];
        m_sink->write(reinterpret_cast<const uint8_t*>(m_base), static_cast<size_t>(m_p - m_base));
        m_p = m_base;
    }
    void put(char c) {
        reserve(1);
        *m_p++ = c;
    }
    // Only after reserve(n) (or more).
    void putReserved(const char* bytes, size_t n) {
        if (n <= 16) {
            copyShort(m_p, bytes, n);
        } else {
            std::memcpy(m_p, bytes, n);
        }
        m_p += n;
    }
    void putReserved(char c) { *m_p++ = c; }

    // The entity of one escaped byte ('&', '<', '>' or '"').
    void putEntity(char c) {
        reserve(6);
        switch (c) {
            case '&':
                std::memcpy(m_p, "&amp;", 5);
                m_p += 5;
                break;
            case '<':
                std::memcpy(m_p, "&lt;", 4);
                m_p += 4;
                break;
            case '>':
                std::memcpy(m_p, "&gt;", 4);
                m_p += 4;
                break;
            default:
                std::memcpy(m_p, "&quot;", 6);
                m_p += 6;
                break;
        }
    }

    // The bytes with the four escaped ones as entities.
    void putEscaped(const char* bytes, size_t n) {
        // Room for the bytes as they are: the common case needs no more.
        expect(n);
        while (n > 0) {
            size_t run = xml_output::plainRun<xml_output::kEscaped>(bytes, n);
            put(bytes, run);
            if (run == n) return;
            putEntity(bytes[run]);
            bytes += run + 1;
            n -= run + 1;
        }
    }

  private:
    // Up to 16 bytes without a call: two moves that overlap in the middle.
    static void copyShort(char* to, const char* from, size_t n) {
        if (n >= 8) {
            uint64_t head, tail;
            std::memcpy(&head, from, 8);
            std::memcpy(&tail, from + n - 8, 8);
            std::memcpy(to, &head, 8);
            std::memcpy(to + n - 8, &tail, 8);
        } else if (n >= 4) {
            uint32_t head, tail;
            std::memcpy(&head, from, 4);
            std::memcpy(&tail, from + n - 4, 4);
            std::memcpy(to, &head, 4);
            std::memcpy(to + n - 4, &tail, 4);
        } else if (n > 0) {
            to[0] = from[0];
            to[n / 2] = from[n / 2];
            to[n - 1] = from[n - 1];
        }
    }

    size_t room() const { return static_cast<size_t>(m_limit - m_p); }

    ORVALEX_XML_OUTPUT_COLD void grow(size_t n) {
        if (m_sink) {
            flush();
            if (room() >= n) return;
        }
        if (n > static_cast<size_t>(INT32_MAX)) throw std::bad_alloc();
        commit();
        reserveGrowing(m_out, static_cast<int32_t>(n));
        load();
    }

    ORVALEX_XML_OUTPUT_COLD void putOutOfRoom(const char* bytes, size_t n) {
        if (m_sink) {
            flush();
            if (room() < n) {
                m_lastHandedOn = bytes[n - 1];
                m_sink->write(reinterpret_cast<const uint8_t*>(bytes), n);
                return;
            }
        } else {
            grow(n);
        }
        putReserved(bytes, n);
    }

    StringBuffer& m_out;
    ByteSink* m_sink;  // not owned; none when the text is built whole
    char* m_base;
    char* m_p;
    char* m_limit;
    char m_lastHandedOn = 0;  // the last byte handed to the sink
};
