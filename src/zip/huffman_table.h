// HuffmanTable: a decoding table for one canonical Huffman code of a deflate
// stream (RFC 1951), built from the code lengths of its symbols. Decoding
// looks up the next rootBits() input bits (least significant first) in one
// step; codes longer than that continue in a second-level table that the root
// entry links to. Each entry says what the code means for its alphabet:
// a literal byte (or a code-length symbol), a base value with its count of
// extra bits (lengths, distances), the end of a block, or an invalid symbol
// (symbols the format reserves, and code values no symbol was given).
#pragma once

#include <cstdint>
#include <vector>

struct HuffmanEntry {
    uint16_t value;  // literal, symbol, base value, or second-level offset
    uint8_t bits;    // bits this entry consumes at its level
    uint8_t op;      // see the kOp constants
};

class HuffmanTable {
  public:
    static constexpr uint8_t kOpLiteral = 0x00;
    static constexpr uint8_t kOpBase = 0x10;  // | extra bits
    static constexpr uint8_t kOpLink = 0x20;  // | index bits of the second level
    static constexpr uint8_t kOpEnd = 0x40;
    static constexpr uint8_t kOpInvalid = 0x80;
    static constexpr uint32_t kMaxCodeLength = 15;

    enum class Alphabet { CodeLengths, LiteralLength, Distance };
    // Complete: every code value is used (a code whose longest code is one
    // bit long counts as complete); Incomplete: values are left over; Empty:
    // no symbol has a code; OverSubscribed: more codes than the space allows
    // (no table is built then).
    enum class Shape { Complete, Incomplete, Empty, OverSubscribed };

    HuffmanTable() = default;
    HuffmanTable(const HuffmanTable&) = delete;
    HuffmanTable& operator=(const HuffmanTable&) = delete;
    virtual ~HuffmanTable();

    // lengths[i] (0..15) is the code length of symbol i; 0 means no code.
    Shape build(const uint8_t* lengths, uint32_t count, Alphabet alphabet, uint32_t maxRootBits);

    const HuffmanEntry* entries() const { return m_entries.data(); }
    uint32_t rootBits() const { return m_rootBits; }
    uint32_t rootMask() const { return (1u << m_rootBits) - 1; }
    uint32_t size() const { return static_cast<uint32_t>(m_entries.size()); }

  private:
    std::vector<HuffmanEntry> m_entries;
    uint32_t m_rootBits = 1;
};
