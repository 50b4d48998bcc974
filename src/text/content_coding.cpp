#include "text/content_coding.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "data/data_buffer.h"
#include "sys/malloc_block.h"
#include "text/string_buffer.h"

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
const char kHexDigits[] = "0123456789ABCDEF";

constexpr signed char kSkip = -1;

// Six-bit values of the alphabet; everything else is skipped.
struct DecodeTable {
    signed char value[256];
    DecodeTable() {
        std::memset(value, kSkip, sizeof value);
        for (int i = 0; i < 64; ++i)
            value[static_cast<unsigned char>(kAlphabet[i])] = static_cast<signed char>(i);
    }
};
const DecodeTable kDecode;

// The fast decoding path takes four characters at a time: each character's
// six bits already shifted into place for its position in the group, so
// that one OR gives the group's 24 bits; a character outside the alphabet
// ("=", NUL, whitespace and stray bytes alike) sets kNotClean, and one test
// of the combined word sends the group to the character-by-character path.
constexpr uint32_t kNotClean = 0x80000000u;

struct GroupTables {
    uint32_t shifted[4][256];
    GroupTables() {
        for (int pos = 0; pos < 4; ++pos) {
            for (int c = 0; c < 256; ++c) {
                const signed char v = kDecode.value[c];
                shifted[pos][c] = v == kSkip ? kNotClean : uint32_t(v) << (18 - 6 * pos);
            }
        }
    }
};
const GroupTables kGroups;

// The two characters for every 12-bit value: the encoder writes a group of
// three bytes as two lookups.
struct PairTable {
    char pair[4096][2];
    PairTable() {
        for (int v = 0; v < 4096; ++v) {
            pair[v][0] = kAlphabet[v >> 6];
            pair[v][1] = kAlphabet[v & 63];
        }
    }
};
const PairTable kPairs;

inline uint64_t loadBe64(const unsigned char* p) {
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    v = __builtin_bswap64(v);
#endif
    return v;
}

// Writes the top 32 bits of v as bytes, most significant first.
inline void storeBe32(unsigned char* p, uint32_t v) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    v = __builtin_bswap32(v);
#endif
    std::memcpy(p, &v, sizeof v);
}

inline void storeBe64(unsigned char* p, uint64_t v) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    v = __builtin_bswap64(v);
#endif
    std::memcpy(p, &v, sizeof v);
}

unsigned char* allocBlock(uint64_t n) {
    if (n > UINT32_MAX) throw std::bad_alloc();
    auto* p = static_cast<unsigned char*>(std::malloc(n ? static_cast<size_t>(n) : 1));
    if (!p) throw std::bad_alloc();
    return p;
}

inline void putPair(char* o, uint32_t v12) {
    std::memcpy(o, kPairs.pair[v12], 2);
}

// Writes `groups` whole groups of three bytes from in as 4 * groups
// characters; end is the end of the readable input (the wide step reads
// eight bytes for the six it encodes).
char* encodeGroups(const unsigned char* in, uint32_t groups, const unsigned char* end, char* o) {
    const unsigned char* stop = in + size_t(groups) * 3;
    while (stop - in >= 6 && end - in >= 8) {
        const uint64_t v = loadBe64(in);
        putPair(o, uint32_t(v >> 52));
        putPair(o + 2, uint32_t(v >> 40) & 0xFFF);
        putPair(o + 4, uint32_t(v >> 28) & 0xFFF);
        putPair(o + 6, uint32_t(v >> 16) & 0xFFF);
        in += 6;
        o += 8;
    }
    for (; in < stop; in += 3, o += 4) {
        const uint32_t v = (uint32_t(in[0]) << 16) | (uint32_t(in[1]) << 8) | in[2];
        putPair(o, v >> 12);
        putPair(o + 2, v & 0xFFF);
    }
    return o;
}

// Writes the base64 of count bytes to out (4 * ceil(count / 3) characters).
// With lineLength > 0, CR LF follows every lineLength characters (rounded up
// to whole groups of four) and the end.
size_t encodeInto(const unsigned char* in, uint32_t count, char* out, int32_t lineLength) {
    char* o = out;
    const unsigned char* const end = in + count;
    const uint32_t whole = count / 3;
    if (lineLength > 0) {
        // A line ends once its character count reaches lineLength.
        const uint32_t perLine = (static_cast<uint32_t>(lineLength) + 3) / 4;
        uint32_t done = 0;
        while (whole - done >= perLine) {
            o = encodeGroups(in + size_t(done) * 3, perLine, end, o);
            *o++ = '\r';
            *o++ = '\n';
            done += perLine;
        }
        o = encodeGroups(in + size_t(done) * 3, whole - done, end, o);
    } else {
        o = encodeGroups(in, whole, end, o);
    }
    const uint32_t i = whole * 3;
    if (i < count) {
        const uint32_t v = (uint32_t(in[i]) << 16) | (i + 1 < count ? uint32_t(in[i + 1]) << 8 : 0);
        o[0] = kAlphabet[v >> 18];
        o[1] = kAlphabet[(v >> 12) & 63];
        o[2] = i + 1 < count ? kAlphabet[(v >> 6) & 63] : '=';
        o[3] = '=';
        o += 4;
    }
    if (lineLength > 0 && count > 0) {
        *o++ = '\r';
        *o++ = '\n';
    }
    return static_cast<size_t>(o - out);
}

uint64_t encodedSize(uint32_t count, int32_t lineLength) {
    uint64_t chars = (uint64_t(count) + 2) / 3 * 4;
    if (lineLength > 0) chars += (chars / lineLength + 1) * 2;
    return chars;
}

void appendEncoded(const void* bytes, uint32_t count, StringBuffer& out, int32_t lineLength) {
    if (!bytes || count == 0) return;
    const uint64_t size = encodedSize(count, lineLength);
    if (size >= INT32_MAX) throw std::bad_alloc();
    MallocBlock<char> block(reinterpret_cast<char*>(allocBlock(size)));
    const size_t n =
        encodeInto(static_cast<const unsigned char*>(bytes), count, block.get(), lineLength);
    out.appendBytes(block.get(), static_cast<int32_t>(n));
}

inline uint32_t groupBits(const unsigned char* p) {
    return kGroups.shifted[0][p[0]] | kGroups.shifted[1][p[1]] | kGroups.shifted[2][p[2]] |
           kGroups.shifted[3][p[3]];
}

// Decodes into out (room for 3/4 of length + 4), returning the byte count.
// Runs of clean groups go four characters to three bytes at a time (each
// store writes one or two bytes more, past what has been decoded, within
// the room); any other character is handled one at a time: whitespace and
// stray bytes are skipped, and "=" or NUL ends the text.
uint32_t decodeInto(const char* text, uint32_t length, unsigned char* out) {
    const auto* in = reinterpret_cast<const unsigned char*>(text);
    uint32_t n = 0, bits = 0, have = 0;
    uint32_t i = 0;
    for (;;) {
        if (have == 0) {
            while (length - i >= 8) {
                const uint32_t a = groupBits(in + i), b = groupBits(in + i + 4);
                if ((a | b) & kNotClean) break;
                storeBe64(out + n, (uint64_t(a) << 40) | (uint64_t(b) << 16));
                i += 8;
                n += 6;
            }
            while (length - i >= 4) {
                const uint32_t a = groupBits(in + i);
                if (a & kNotClean) break;
                storeBe32(out + n, a << 8);
                i += 4;
                n += 3;
            }
        }
        if (i >= length) break;
        const unsigned char c = in[i++];
        if (c == '=' || c == 0) break;
        const signed char v = kDecode.value[c];
        if (v == kSkip) continue;  // CR, LF, TAB, space and stray bytes
        bits = (bits << 6) | static_cast<uint32_t>(v);
        if (++have == 4) {
            out[n++] = static_cast<unsigned char>(bits >> 16);
            out[n++] = static_cast<unsigned char>(bits >> 8);
            out[n++] = static_cast<unsigned char>(bits);
            bits = have = 0;
        }
    }
    if (have >= 2) out[n++] = static_cast<unsigned char>(bits >> (have * 6 - 8));
    if (have == 3) out[n++] = static_cast<unsigned char>(bits >> 2);
    return n;
}

bool qCopied(unsigned char c) {
    return (c >= 0x21 && c <= 0x3C) || c == 0x3E || (c >= 0x40 && c <= 0x5E) ||
           (c >= 0x60 && c <= 0x7E);
}

int upperHexValue(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

unsigned char asciiLower(unsigned char c) {
    return c >= 'A' && c <= 'Z' ? c + 32 : c;
}

// First position >= from where pattern occurs (ASCII case ignored), or -1.
int64_t findFrom(const char* text, uint32_t length, uint32_t from, const char* pattern) {
    const uint32_t m = static_cast<uint32_t>(std::strlen(pattern));
    if (m == 0 || length < m) return -1;
    for (uint32_t i = from; i + m <= length; ++i) {
        uint32_t k = 0;
        while (k < m && asciiLower(static_cast<unsigned char>(text[i + k])) ==
                            asciiLower(static_cast<unsigned char>(pattern[k])))
            ++k;
        if (k == m) return i;
    }
    return -1;
}

// Appends an encoded word: "=?" charset marker payload "?=".
void appendWord(const char* charset, const char* marker, const unsigned char* payload, uint32_t n,
                StringBuffer& out) {
    out.append("=?");
    out.append(charset);
    out.append(marker);
    out.appendBytes(payload, static_cast<int32_t>(n));
    out.append("?=");
}

}  // namespace

ContentCoding::~ContentCoding() = default;

void ContentCoding::encodeBase64Lines(const void* bytes, uint32_t count, StringBuffer& out) const {
    appendEncoded(bytes, count, out, m_lineLength > 0 ? m_lineLength : kDefaultLineLength);
}

void ContentCoding::encodeBase64(const void* bytes, uint32_t count, StringBuffer& out) const {
    appendEncoded(bytes, count, out, 0);
}

unsigned char* ContentCoding::encodeBase64Bytes(const void* bytes, uint32_t count,
                                                uint32_t* length) const {
    if (length) *length = 0;
    if (!bytes || count == 0) return nullptr;
    unsigned char* block = allocBlock(encodedSize(count, 0));
    const size_t n = encodeInto(static_cast<const unsigned char*>(bytes), count,
                                reinterpret_cast<char*>(block), 0);
    if (length) *length = static_cast<uint32_t>(n);
    return block;
}

unsigned char* ContentCoding::decodeBase64(const char* text, uint32_t length,
                                           uint32_t* outLength) const {
    if (!text) length = 0;
    unsigned char* block = allocBlock(uint64_t(length) * 3 / 4 + 4);
    const uint32_t n = length ? decodeInto(text, length, block) : 0;
    if (outLength) *outLength = n;
    return block;
}

void ContentCoding::decodeBase64(const char* text, uint32_t length, DataBuffer& out) const {
    uint32_t n = 0;
    MallocBlock<unsigned char> block(decodeBase64(text, length, &n));
    out.append(block.get(), n);
}

unsigned char* ContentCoding::encodeQ(const void* bytes, uint32_t count,
                                      uint32_t* outLength) const {
    if (!bytes) count = 0;
    const auto* in = static_cast<const unsigned char*>(bytes);
    unsigned char* block = allocBlock(uint64_t(count) * 3 + 1);
    uint32_t n = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const unsigned char c = in[i];
        if (qCopied(c)) {
            block[n++] = c;
        } else if (c == ' ') {
            block[n++] = '_';
        } else {
            block[n++] = '=';
            block[n++] = static_cast<unsigned char>(kHexDigits[c >> 4]);
            block[n++] = static_cast<unsigned char>(kHexDigits[c & 15]);
        }
    }
    block[n] = 0;
    if (outLength) *outLength = n;
    return block;
}

unsigned char* ContentCoding::decodeQ(const char* payload, int32_t length,
                                      uint32_t* outLength) const {
    const uint32_t size = !payload      ? 0
                          : length <= 0 ? static_cast<uint32_t>(std::strlen(payload))
                                        : static_cast<uint32_t>(length);
    const auto* in = reinterpret_cast<const unsigned char*>(payload);
    unsigned char* block = allocBlock(uint64_t(size) + 1);
    uint32_t n = 0;
    for (uint32_t i = 0; i < size; ++i) {
        const unsigned char c = in[i];
        if (c == '=') {
            const int hi = i + 2 < size ? upperHexValue(in[i + 1]) : -1;
            const int lo = i + 2 < size ? upperHexValue(in[i + 2]) : -1;
            if (hi >= 0 && lo >= 0) {
                block[n++] = static_cast<unsigned char>(hi * 16 + lo);
                i += 2;
            } else {
                block[n++] = '=';  // the following bytes are read normally
            }
        } else if (c == '_') {
            block[n++] = ' ';
        } else if (qCopied(c) || c >= 0xA0) {
            block[n++] = c;
        }
    }
    block[n] = 0;
    if (outLength) *outLength = n;
    return block;
}

void ContentCoding::encodeQWord(const void* bytes, uint32_t count, const char* charset,
                                StringBuffer& out) const {
    if (!bytes || count == 0 || !charset) return;
    uint32_t n = 0;
    MallocBlock<unsigned char> q(encodeQ(bytes, count, &n));
    appendWord(charset, "?Q?", q.get(), n, out);
}

void ContentCoding::encodeBWord(const void* bytes, uint32_t count, const char* charset,
                                StringBuffer& out) const {
    if (!bytes || count == 0 || !charset) return;
    uint32_t n = 0;
    MallocBlock<unsigned char> b(encodeBase64Bytes(bytes, count, &n));
    appendWord(charset, "?B?", b.get(), n, out);
}

void ContentCoding::decodeQWords(const StringBuffer& text, DataBuffer& out) const {
    decodeWords(text, out, 'Q');
}

void ContentCoding::decodeBWords(const StringBuffer& text, DataBuffer& out) const {
    decodeWords(text, out, 'B');
}

void ContentCoding::decodeWords(const StringBuffer& text, DataBuffer& out, char kind) const {
    const char* s = text.getString();
    const uint32_t length = text.getSize() > 0 ? static_cast<uint32_t>(text.getSize()) : 0;
    const char marker[4] = {'?', kind, '?', 0};
    uint32_t pos = 0;
    while (pos < length) {
        const int64_t open = findFrom(s, length, pos, "=?");
        if (open < 0) break;
        out.append(s + pos, static_cast<uint32_t>(open) - pos);
        // The marker may share the '?' of "=?" (an empty charset name).
        const int64_t mark = findFrom(s, length, static_cast<uint32_t>(open) + 1, marker);
        const int64_t close =
            mark < 0 ? -1 : findFrom(s, length, static_cast<uint32_t>(mark) + 3, "?=");
        if (close < 0) {
            // No word here: keep the "=?" as text and scan on after it.
            out.append(s + open, 2);
            pos = static_cast<uint32_t>(open) + 2;
            continue;
        }
        const uint32_t payload = static_cast<uint32_t>(mark) + 3;
        const uint32_t payloadLength = static_cast<uint32_t>(close) - payload;
        if (payloadLength > 0) {
            uint32_t n = 0;
            MallocBlock<unsigned char> decoded(
                kind == 'Q' ? decodeQ(s + payload, static_cast<int32_t>(payloadLength), &n)
                            : decodeBase64(s + payload, payloadLength, &n));
            out.append(decoded.get(), n);
        }
        pos = static_cast<uint32_t>(close) + 2;
    }
    if (pos < length) out.append(s + pos, length - pos);
}
