// Test helpers for deflate streams: zlib as the reference compressor, our
// inflater run into a buffer, and a bit writer for hand-made streams (fields
// least significant bit first, Huffman codes most significant bit first,
// codes assigned canonically from their lengths as RFC 1951 describes).
#pragma once

#include <zlib.h>

#include <cstdint>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "data/data_buffer.h"
#include "data/data_buffer_sink.h"
#include "support/zlib_oracle.h"
#include "zip/inflate_state2.h"

using Bytes = std::vector<unsigned char>;

// Compresses in one call to give the expected bytes. A negative windowBits asks zlib for raw
// deflate, without header or trailer, and its absolute value sets the window size.
inline Bytes zlibDeflate(const Bytes& in, int level, int strategy, int windowBits = -15,
                         int memLevel = 8) {
    z_stream s{};
    if (deflateInit2(&s, level, Z_DEFLATED, windowBits, memLevel, strategy) != Z_OK)
        throw std::runtime_error("deflateInit2");
    // deflateBound needs the initialised state, as its worst case depends on the settings given
    // there. If the buffer were too small, deflate would return Z_OK and the check below would
    // throw.
    Bytes out(deflateBound(&s, in.size()) + 64);
    s.next_in = const_cast<Bytef*>(in.data());
    s.avail_in = static_cast<uInt>(in.size());
    s.next_out = out.data();
    s.avail_out = static_cast<uInt>(out.size());
    if (deflate(&s, Z_FINISH) != Z_STREAM_END) throw std::runtime_error("deflate");
    out.resize(s.total_out);
    deflateEnd(&s);
    return out;
}

struct InflateResult {
    // What inflate returned: the input size on success, but also kDataError or another value, so
    // compare it before using it as a length.
    uint32_t count;
    Bytes output;
};

inline InflateResult inflateOurs(const unsigned char* data, size_t size) {
    InflateState2 state;
    DataBuffer out;
    DataBufferSink sink(&out);
    state.attachSink(&sink);
    InflateResult r;
    r.count = state.inflate(data, static_cast<uint32_t>(size));
    r.output.assign(out.getData(), out.getData() + out.getSize());
    return r;
}

inline InflateResult inflateOurs(const Bytes& in) {
    return inflateOurs(in.data(), in.size());
}

// m_bit is the next free bit of the last byte; 0 means no byte is open, and putBit then appends
// one. Example: put(1, 1) and put(2, 2) send the bits 1, 0, 1 and leave the byte 5 with m_bit at
// 3.
class BitWriter {
  public:
    void put(uint32_t value, uint32_t bits) {
        for (uint32_t i = 0; i < bits; ++i) putBit((value >> i) & 1);
    }
    // A Huffman code: its most significant bit goes first.
    void putCode(uint32_t code, uint32_t length) {
        for (uint32_t i = length; i-- > 0;) putBit((code >> i) & 1);
    }
    void alignToByte() {
        while (m_bit) putBit(0);
    }
    void putByte(unsigned char b) {
        alignToByte();
        m_bytes.push_back(b);
    }
    const Bytes& bytes() const { return m_bytes; }

  private:
    void putBit(uint32_t b) {
        if (m_bit == 0) m_bytes.push_back(0);
        m_bytes.back() |= static_cast<unsigned char>(b << m_bit);
        m_bit = (m_bit + 1) & 7;
    }
    Bytes m_bytes;
    uint32_t m_bit = 0;
};

// Canonical codes for the given lengths (0: no code).
inline std::vector<uint32_t> canonicalCodes(const std::vector<uint8_t>& lengths) {
    // Lengths index these arrays, so none may exceed 15.
    uint32_t count[16] = {}, next[16] = {};
    for (uint8_t l : lengths) count[l]++;
    // Symbols without a code must not push up the first code of length 1.
    count[0] = 0;
    uint32_t code = 0;
    for (int bits = 1; bits < 16; ++bits) {
        // Lengths {2, 1, 3, 3} give first codes 0, 2 and 6 for lengths 1 to 3, so the symbols get
        // 10, 0, 110 and 111.
        code = (code + count[bits - 1]) << 1;
        next[bits] = code;
    }
    std::vector<uint32_t> codes(lengths.size(), 0);
    for (size_t s = 0; s < lengths.size(); ++s)
        if (lengths[s]) codes[s] = next[lengths[s]]++;
    return codes;
}

// Sample inputs: words with repeats, random bytes, one repeated byte.
inline Bytes textSample(size_t size, uint32_t seed = 1) {
    static const char* const words[] = {"the ",    "node ",     "content ",  "<item id=\"",
                                        "\">",     "</item>\n", "compress ", "stream ",
                                        "window ", "of ",       "and ",      "data "};
    std::mt19937 rng(seed);
    Bytes out;
    // The last round can pass size by at most ten bytes: a ten-character word and a digit on top
    // of size - 1. The resize cuts them off.
    out.reserve(size + 16);
    while (out.size() < size) {
        const char* w = words[rng() % 12];
        out.insert(out.end(), w, w + std::char_traits<char>::length(w));
        if (rng() % 7 == 0) out.push_back(static_cast<unsigned char>('0' + rng() % 10));
    }
    out.resize(size);
    return out;
}

inline Bytes randomSample(size_t size, uint32_t seed = 2) {
    std::mt19937 rng(seed);
    Bytes out(size);
    for (auto& b : out) b = static_cast<unsigned char>(rng());
    return out;
}

inline Bytes repeatedSample(size_t size) {
    return Bytes(size, 'x');
}
