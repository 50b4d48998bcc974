#include "xml/parse_engine.h"

#include "log/log_base.h"
#include "xml/geometric_append.h"

namespace {
inline unsigned char lowerAscii(unsigned char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c;
}
}  // namespace

void ParseEngine::restart() {
    m_bytes = reinterpret_cast<const unsigned char*>(m_text.getString());
    const void* nul = std::memchr(m_bytes, 0, static_cast<size_t>(m_text.getSize()));
    m_end = nul ? static_cast<int32_t>(static_cast<const unsigned char*>(nul) - m_bytes) : m_text.getSize();
    m_pos = 0;
}

bool ParseEngine::startsWithNoCase(const char* literal, int32_t n, int32_t offset) const {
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
    return true;
}

void ParseEngine::captureUntil(unsigned char c, StringBuffer& out) {
    int32_t start = m_pos;
    skipTo(c);
    appendGrowing(out, bytesAt(start), m_pos - start);
}

void ParseEngine::captureUntilAny(const ByteSet& stop, StringBuffer& out) {
    int32_t start = m_pos;
    while (m_pos < m_end && !stop.has(m_bytes[m_pos])) ++m_pos;
    appendGrowing(out, bytesAt(start), m_pos - start);
}

bool ParseEngine::captureBalanced(unsigned char open, unsigned char close, int32_t depth, StringBuffer& out) {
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
    for (int32_t at = m_pos; at <= m_end - n; ++at) {
        if (lowerAscii(m_bytes[at]) != first) continue;
        int32_t i = 1;
        while (i < n && lowerAscii(m_bytes[at + i]) == lowerAscii(static_cast<unsigned char>(marker[i]))) ++i;
        if (i == n) {
            int32_t start = m_pos;
            m_pos = at + n;
            appendGrowing(out, bytesAt(start), m_pos - start);
            return true;
        }
    }
    return false;
}

bool ParseEngine::skipPast(const char* marker) {
    size_t n = std::strlen(marker);
    if (n == 0) return true;
    const unsigned char* from = m_bytes + m_pos;
    const unsigned char* last = m_bytes + m_end;
    while (static_cast<size_t>(last - from) >= n) {
        const void* hit = std::memchr(from, static_cast<unsigned char>(marker[0]),
                                      static_cast<size_t>(last - from) - n + 1);
        if (!hit) return false;
        const unsigned char* at = static_cast<const unsigned char*>(hit);
        if (std::memcmp(at, marker, n) == 0) {
            m_pos = static_cast<int32_t>(at - m_bytes) + static_cast<int32_t>(n);
            return true;
        }
        from = at + 1;
    }
    return false;
}
