// ParseEngine: the scanner the XML parser runs on. It holds the whole input
// text and the position of the next byte to look at. The text ends at its
// first NUL byte, if it has one (as a COM string would): nothing after it is
// ever looked at. Reading at or past the end gives 0, and every scanning step
// stops at the end, so no step can run off the text or loop on it.
//
// Scanning steps start at the position and leave it at the byte where they
// stopped. The capture forms append the bytes passed over to an output
// buffer. Stop sets are ByteSet tables, so a step costs one table lookup per
// byte and never allocates (outputs grow geometrically).
#pragma once

#include <cstdint>
#include <cstring>

#include "sys/os_services.h"
#include "text/string_buffer.h"

// A set of byte values, built at compile time from the bytes of a string.
// The end of the text (read as 0) can be made a member, so that "until a
// byte of the set" loops need no separate end check.
class ByteSet {
  public:
    constexpr ByteSet(const char* bytes, bool withEnd) : m_member{} {
        for (; *bytes; ++bytes) m_member[static_cast<unsigned char>(*bytes)] = true;
        m_member[0] = withEnd;
    }
    constexpr bool has(unsigned char c) const { return m_member[c]; }

  private:
    bool m_member[256];
};

class ParseEngine {
  public:
    ParseEngine() = default;
    ParseEngine(const ParseEngine&) = delete;
    ParseEngine& operator=(const ParseEngine&) = delete;
    virtual ~ParseEngine() = default;

    // The input. After changing it call restart().
    StringBuffer& text() { return m_text; }
    // Position 0; takes note of where the (possibly changed) text ends.
    void restart();
    // Scans other instead of text(): the caller keeps it alive and unchanged
    // while the engine is in use. Position 0.
    void restartOn(const StringBuffer& other);

    // The engine's own text is read once, by one parse, and looked at no
    // more afterwards (a file read only to be parsed): discardConsumed() may
    // then give back the memory of what the parse has passed.
    void readOnce() {
        if (m_bytes == reinterpret_cast<const unsigned char*>(m_text.getString()))
            m_disposable = m_text.data();
    }
    // Scans other, read once as with readOnce: the caller keeps it alive
    // while the engine is in use and afterwards only clears or frees it.
    void restartOnDisposable(StringBuffer& other) {
        startOn(other.getString(), other.getSize());
        m_disposable = other.data();
    }
    // The same for the n bytes at bytes (NUL-terminated at n) in a block of
    // large pages (osAllocateBulk): its memory goes back a whole large page
    // at a time, so that no large page is split.
    void restartOnDisposableBulk(char* bytes, int32_t n) {
        startOn(bytes, n);
        m_disposable = bytes;
        m_discardStep = static_cast<int32_t>(kOsLargePage);
        m_discardMask = ~(static_cast<int32_t>(kOsLargePage) - 1);
    }
    // When the text is read once, gives back the memory of the text before
    // the position once a megabyte of it has built up (a large page, for a
    // block of them); the caller looks at nothing before the position again.
    void discardConsumed() {
        if (m_disposable && (m_pos & m_discardMask) - m_discarded >= m_discardStep)
            discardUpTo(m_pos & m_discardMask);
    }

    int32_t position() const { return m_pos; }
    // The length of the text the scanner sees (up to its first NUL).
    int32_t length() const { return m_end; }
    bool atEnd() const { return m_pos >= m_end; }
    // The byte at the position; 0 at the end.
    unsigned char peek() const { return m_bytes[m_pos]; }
    // The byte offset bytes further on; 0 at or past the end.
    unsigned char peekAt(int32_t offset) const {
        return offset <= m_end - m_pos ? m_bytes[m_pos + offset] : 0;
    }
    // Moves on by n bytes, stopping at the end.
    void advance(int32_t n = 1) { m_pos = n < m_end - m_pos ? m_pos + n : m_end; }
    // Moves past one byte if it is c.
    bool skipIf(unsigned char c) {
        if (m_bytes[m_pos] != c || m_pos >= m_end) return false;
        ++m_pos;
        return true;
    }
    // True when the text at the position begins with literal (byte-exact).
    bool startsWith(const char* literal, int32_t n) const {
        return n <= m_end - m_pos &&
               std::memcmp(m_bytes + m_pos, literal, static_cast<size_t>(n)) == 0;
    }
    // True when the text offset bytes on begins with literal, ASCII
    // case-insensitive.
    bool startsWithNoCase(const char* literal, int32_t n, int32_t offset = 0) const;
    // The text as a cursor for scanning loops that keep it in a register:
    // the byte at the position, the end of the text (its NUL), and moving
    // the position to a cursor (between the two).
    const unsigned char* cursor() const { return m_bytes + m_pos; }
    const unsigned char* endOfText() const { return m_bytes + m_end; }
    void moveTo(const unsigned char* at) { m_pos = static_cast<int32_t>(at - m_bytes); }
    // The bytes from offset start to the position (start <= position).
    const char* bytesAt(int32_t start) const {
        return reinterpret_cast<const char*>(m_bytes) + start;
    }

    // --- Scanning steps --------------------------------------------------
    // Advances while the byte is in the set (at most four bytes, by usage).
    void skipChars(const ByteSet& set) {
        while (set.has(m_bytes[m_pos])) ++m_pos;
    }
    // Advances while the byte is space, TAB, CR or LF.
    void skipWhitespace() { skipChars(kWhitespace); }
    // Advances to the next c, or to the end.
    void skipTo(unsigned char c);
    // Advances to the next a or b: true if it stopped at a or at the end,
    // false if at b.
    bool seekEither(unsigned char a, unsigned char b);
    // Advances to the next byte of the stop set (whose ByteSet includes the end).
    void scanUntilAny(const ByteSet& stop) {
        while (!stop.has(m_bytes[m_pos])) ++m_pos;
    }
    // Appends the bytes up to the next c (or the end) to out.
    void captureUntil(unsigned char c, StringBuffer& out);
    // Appends the bytes up to the next byte of the stop set to out.
    void captureUntilAny(const ByteSet& stop, StringBuffer& out);
    // Appends bytes, the stopping byte included, while close bytes lower and
    // open bytes raise depth: true once it reaches 0, false at the end. A
    // depth of 0 gives true at once.
    bool captureBalanced(unsigned char open, unsigned char close, int32_t depth, StringBuffer& out);
    // Finds marker (ASCII case-insensitive) from the position: captures
    // through its end and returns true, or returns false with nothing done.
    bool captureThroughNoCase(const char* marker, StringBuffer& out);
    // Finds marker (byte-exact): moves past it and returns true, or false
    // with nothing done.
    bool skipPast(const char* marker);
    // Appends the bytes up to marker (byte-exact) to out and stops at the
    // marker: true; without one, captures to the end: false.
    bool captureUntilMarker(const char* marker, StringBuffer& out);

    // Space, TAB, CR and LF.
    static constexpr ByteSet kWhitespace{" \t\r\n", false};

  private:
    static constexpr int32_t kDiscardStep = 1 << 20;
    void startOn(const char* bytes, int32_t size);
    void discardUpTo(int32_t offset);
    // Offset of the first marker at or after the position, or -1.
    int32_t find(const char* marker) const;

    StringBuffer m_text;
    const unsigned char* m_bytes = reinterpret_cast<const unsigned char*>("");
    int32_t m_pos = 0;
    int32_t m_end = 0;
    char* m_disposable = nullptr;  // the text being scanned, when it is read once
    int32_t m_discarded = 0;       // the text before it may have been given back
    int32_t m_discardStep = kDiscardStep;
    int32_t m_discardMask = ~0;  // what the offsets given back are multiples of
};
