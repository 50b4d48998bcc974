// InflateState2: the decoder for raw deflate streams (RFC 1951; no zlib or
// gzip wrapper). It is given the whole compressed input in one call and
// writes the decoded bytes through a 32 KB window to its DataSink, in order,
// in pieces of at most 32768 bytes.
//
// inflate() returns the input length when the final block ended (bytes after
// it count as consumed), kDataError (-1) on malformed data, and some other
// count, past the end of the input, when the input ran out before the final
// block ended. Data errors: block type 3; a stored length whose complement
// does not match; a code-length or literal/length code that is empty,
// incomplete or over-subscribed; an over-subscribed distance code; a length
// repeat past the end of the lengths; an invalid or unassigned literal/length
// or distance symbol (so also any length symbol while the distance code is
// empty); and a distance reaching before the first byte of output. A failed
// sink write or an exception ends the call with 0. Output already given to
// the sink stays there.
//
// Decoding is table-driven (HuffmanTable: one lookup per symbol for codes up
// to the root width); the fixed-block tables are built once per process. One
// object decodes one stream.
#pragma once

#include <cstdint>

#include "zip/huffman_table.h"

class DataSink;

class InflateState2 {
  public:
    static constexpr uint32_t kWindowSize = 32768;
    static constexpr uint32_t kDataError = 0xFFFFFFFF;

    InflateState2();
    InflateState2(const InflateState2&) = delete;
    InflateState2& operator=(const InflateState2&) = delete;
    virtual ~InflateState2();

    void attachSink(DataSink* sink);
    uint32_t inflate(const unsigned char* input, uint32_t length);

    uint64_t totalOut() const { return m_totalOut; }

  private:
    enum class Step { Continue, Done, DataError, CutShort, SinkFailed };

    // The bit reader over the caller's input. Bits past the end read as zero;
    // such phantom bytes are counted so that using them can be detected.
    struct Bits {
        const unsigned char* start = nullptr;
        const unsigned char* in = nullptr;
        const unsigned char* end = nullptr;
        uint64_t buffer = 0;
        uint32_t count = 0;
        uint32_t phantomBytes = 0;

        void refill();
        uint32_t peek(uint32_t n) const {
            return static_cast<uint32_t>(buffer & ((1ull << n) - 1));
        }
        void drop(uint32_t n) {
            buffer >>= n;
            count -= n;
        }
        uint32_t take(uint32_t n) {
            const uint32_t v = peek(n);
            drop(n);
            return v;
        }
        // Offset, in bits from the start, of the next bit to read.
        uint64_t position() const { return (uint64_t(in - start) + phantomBytes) * 8 - count; }
        // True once bits beyond the real input have been consumed.
        bool overran() const { return phantomBytes != 0 && position() > uint64_t(end - start) * 8; }
        void seekByte(uint64_t offset);
    };

    Step blockHeader();
    Step storedBlock();
    Step dynamicHeader();
    Step huffmanBlock();
    bool flushWindow();
    uint32_t cutShortCount(uint32_t length) const;

    // Where the decoder stands between steps: before a block header, or inside
    // a block of one of the three types (their values are the header's BTYPE).
    enum class BlockPhase { Header = -1, Stored = 0, FixedHuffman = 1, DynamicHuffman = 2 };
    BlockPhase m_blockPhase = BlockPhase::Header;
    bool m_lastBlock = false;
    Bits m_bits;
    unsigned char m_window[kWindowSize];
    uint32_t m_writePosition = 0;
    uint32_t m_flushPosition = 0;
    uint64_t m_totalOut = 0;
    DataSink* m_sink = nullptr;  // not owned
    uint32_t m_storedRemaining = 0;
    uint32_t m_literalCount = 0;     // HLIT + 257
    uint32_t m_distanceCount = 0;    // HDIST + 1
    uint32_t m_codeLengthCount = 0;  // HCLEN + 4
    uint8_t m_lengths[320];
    const HuffmanTable* m_literalTable = nullptr;
    const HuffmanTable* m_distanceTable = nullptr;
    HuffmanTable m_dynamicLiterals;
    HuffmanTable m_dynamicDistances;
};
