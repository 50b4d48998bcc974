/*
 * Moves one position forward through a borrowed, NUL-terminated byte buffer. Every way of starting
 * a scan goes through startOn, which caches the pointer and the end offset, so it has to run again
 * whenever the buffer changes. The steps then share m_pos: captures append the bytes between its
 * old and new value, while the byte-exact marker searches look ahead with find and move it only
 * afterwards. Discarding trails behind the position with an offset of its own.
 */
#include "xml/parse_engine.h"

#include "sys/os_services.h"
#include "xml/geometric_append.h"

namespace {
// Bytes outside A to Z, those above 127 included, come back unchanged, so non-ASCII text still has
// to match exactly.
inline unsigned char lowerAscii(unsigned char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c;
}
}  // namespace

void ParseEngine::restart() {
    startOn(m_text.getString(), m_text.getSize());
}

void ParseEngine::restartOn(const StringBuffer& other) {
    startOn(other.getString(), other.getSize());
}

// The bytes are NUL-terminated at size (a StringBuffer's always are).
void ParseEngine::startOn(const char* bytes, int32_t size) {
    m_bytes = reinterpret_cast<const unsigned char*>(bytes);
    // The end is the first NUL or size, whichever comes first: "ab", a NUL and "cd" with size 5
    // give m_end 2.
    const void* nul = std::memchr(m_bytes, 0, static_cast<size_t>(size));
    m_end = nul ? static_cast<int32_t>(static_cast<const unsigned char*>(nul) - m_bytes) : size;
    m_pos = 0;
    // Each start turns discarding off, so readOnce and the disposable forms must set m_disposable
    // after this call.
    m_disposable = nullptr;
    m_discarded = 0;
    m_discardStep = kDiscardStep;
    m_discardMask = ~0;
}

void ParseEngine::discardUpTo(int32_t offset) {
    // Only the stretch since the last discard goes back: from 1048576 to 2097152, one megabyte.
    osDiscardPages(m_disposable + m_discarded, static_cast<size_t>(offset - m_discarded));
    m_discarded = offset;
}

bool ParseEngine::startsWithNoCase(const char* literal, int32_t n, int32_t offset) const {
    // Tested before any read: with m_end 10, m_pos 4 and offset 3, three bytes are left, so n = 4
    // is refused.
    if (offset < 0 || n > m_end - m_pos - offset) return false;
    const unsigned char* at = m_bytes + m_pos + offset;
    for (int32_t i = 0; i < n; ++i) {
        if (lowerAscii(at[i]) != lowerAscii(static_cast<unsigned char>(literal[i]))) return false;
    }
    return true;
}

void ParseEngine::skipTo(unsigned char c) {
    const void* hit = std::memchr(m_bytes + m_pos, c, static_cast<size_t>(m_end - m_pos));
    m_pos = hit ? static_cast<int32_t>(static_cast<const unsigned char*>(hit) - m_bytes) : m_end;
}

bool ParseEngine::seekEither(unsigned char a, unsigned char b) {
    while (m_pos < m_end) {
        unsigned char c = m_bytes[m_pos];
        if (c == a) return true;
        if (c == b) return false;
        ++m_pos;
    }
    // Running out of text gives the same answer as a; atEnd() tells the two apart.
    return true;
}

void ParseEngine::captureUntil(unsigned char c, StringBuffer& out) {
    int32_t start = m_pos;
    skipTo(c);
    appendGrowing(out, bytesAt(start), m_pos - start);
}

// The loop checks the end itself, so stop need not contain it, unlike the set given to
// scanUntilAny.
void ParseEngine::captureUntilAny(const ByteSet& stop, StringBuffer& out) {
    int32_t start = m_pos;
    while (m_pos < m_end && !stop.has(m_bytes[m_pos])) ++m_pos;
    appendGrowing(out, bytesAt(start), m_pos - start);
}

// With depth 1, "a(b)c)d" goes to 2 and back, captures "a(b)c)" and stops at d. Unbalanced text is
// still appended, up to the end.
bool ParseEngine::captureBalanced(unsigned char open, unsigned char close, int32_t depth,
                                  StringBuffer& out) {
    if (depth == 0) return true;
    int32_t start = m_pos;
    bool balanced = false;
    while (m_pos < m_end) {
        unsigned char c = m_bytes[m_pos++];
        if (c == close) {
            if (--depth == 0) {
                balanced = true;
                break;
            }
        } else if (c == open) {
            ++depth;
        }
    }
    appendGrowing(out, bytesAt(start), m_pos - start);
    return balanced;
}

bool ParseEngine::captureThroughNoCase(const char* marker, StringBuffer& out) {
    int32_t n = static_cast<int32_t>(std::strlen(marker));
    if (n == 0) return true;
    unsigned char first = lowerAscii(static_cast<unsigned char>(marker[0]));
    // A marker longer than the rest of the text makes the bound smaller than m_pos, so the loop
    // never runs.
    for (int32_t at = m_pos; at <= m_end - n; ++at) {
        if (lowerAscii(m_bytes[at]) != first) continue;
        int32_t i = 1;
        while (i < n &&
               lowerAscii(m_bytes[at + i]) == lowerAscii(static_cast<unsigned char>(marker[i])))
            ++i;
        if (i == n) {
            int32_t start = m_pos;
            m_pos = at + n;
            appendGrowing(out, bytesAt(start), m_pos - start);
            return true;
        }
    }
    return false;
}

// Horspool's search: the window moves by how far its last byte is from the
// end of the marker, so runs of marker-like bytes cost no more than others.
// Each occurrence of the marker's last byte (found with memchr) is checked
// for the bytes before it: linear in the text, and no table to set up for
// the short comments and sections it mostly runs over.
int32_t ParseEngine::find(const char* marker) const {
    size_t n = std::strlen(marker);
    if (n == 0) return m_pos;
    if (n > static_cast<size_t>(m_end - m_pos)) return -1;
    const unsigned char lastByte = static_cast<unsigned char>(marker[n - 1]);
    // The earliest place the marker's last byte can be, so start never falls before the position.
    // For "-->" in "--->", the search begins at 2, hits 3 and gives 1.
    const unsigned char* from = m_bytes + m_pos + n - 1;
    const unsigned char* end = m_bytes + m_end;
    while (from < end) {
        const auto* hit = static_cast<const unsigned char*>(
            std::memchr(from, lastByte, static_cast<size_t>(end - from)));
        if (!hit) return -1;
        const unsigned char* start = hit - (n - 1);
        if (std::memcmp(start, marker, n - 1) == 0) return static_cast<int32_t>(start - m_bytes);
        from = hit + 1;
    }
    return -1;
}

bool ParseEngine::skipPast(const char* marker) {
    int32_t at = find(marker);
    if (at < 0) return false;
    // find gives an offset from the start of the text, so it replaces the position instead of
    // being added to it.
    m_pos = at + static_cast<int32_t>(std::strlen(marker));
    return true;
}

bool ParseEngine::captureUntilMarker(const char* marker, StringBuffer& out) {
    int32_t at = find(marker);
    int32_t stop = at < 0 ? m_end : at;
    appendGrowing(out, bytesAt(m_pos), stop - m_pos);
    m_pos = stop;
    return at >= 0;
}
