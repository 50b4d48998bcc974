/*
 * Turns a list of code lengths into a lookup table indexed by the next input bits. build counts
 * the lengths, rejects an over-full set, assigns canonical codes, sizes a second-level table for
 * root prefixes that need one, then fills in the entries. meaningOf supplies what a symbol stands
 * for and build adds the bits to consume, so a decoder needs one lookup, or two when it meets a
 * link.
 */
#include "zip/huffman_table.h"

#include <algorithm>

namespace {

// RFC 1951, 3.2.5: base lengths and extra bits of length codes 257..285, and
// base distances and extra bits of distance codes 0..29.
const uint16_t kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                  31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
const uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                  2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
const uint16_t kDistanceBase[30] = {1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                                    33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                                    1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
const uint8_t kDistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                    6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// bits is left 0 for build to fill in. Length symbol 265 gives base 11 and op 0x11, one extra bit,
// so it covers lengths 11 and 12. Symbols 286 and up, and distance symbols 30 and up, keep the
// invalid op although they may hold codes.
HuffmanEntry meaningOf(uint32_t symbol, HuffmanTable::Alphabet alphabet) {
    HuffmanEntry e{0, 0, HuffmanTable::kOpInvalid};
    switch (alphabet) {
        case HuffmanTable::Alphabet::CodeLengths:
            if (symbol < 19) e = {static_cast<uint16_t>(symbol), 0, HuffmanTable::kOpLiteral};
            break;
        case HuffmanTable::Alphabet::LiteralLength:
            if (symbol < 256) {
                e = {static_cast<uint16_t>(symbol), 0, HuffmanTable::kOpLiteral};
            } else if (symbol == 256) {
                e = {0, 0, HuffmanTable::kOpEnd};
            } else if (symbol < 286) {
                e = {kLengthBase[symbol - 257], 0,
                     static_cast<uint8_t>(HuffmanTable::kOpBase | kLengthExtra[symbol - 257])};
            }
            break;
        case HuffmanTable::Alphabet::Distance:
            if (symbol < 30) {
                e = {kDistanceBase[symbol], 0,
                     static_cast<uint8_t>(HuffmanTable::kOpBase | kDistanceExtra[symbol])};
            }
            break;
    }
    return e;
}

// Deflate sends a code's first bit first while the decoder indexes with the low bits of its
// buffer, so codes are stored reversed: 110 of length 3 becomes 011.
uint32_t reverseBits(uint32_t code, uint32_t length) {
    uint32_t r = 0;
    for (uint32_t i = 0; i < length; ++i) {
        r = (r << 1) | (code & 1);
        code >>= 1;
    }
    return r;
}

}  // namespace

HuffmanTable::~HuffmanTable() = default;

HuffmanTable::Shape HuffmanTable::build(const uint8_t* lengths, uint32_t count, Alphabet alphabet,
                                        uint32_t maxRootBits) {
    uint32_t lengthCount[kMaxCodeLength + 1] = {};
    uint32_t longest = 0;
    for (uint32_t s = 0; s < count; ++s) {
        const uint32_t len = std::min<uint32_t>(lengths[s], kMaxCodeLength);
        lengthCount[len]++;
        longest = std::max(longest, len);
    }
    // Symbols without a code must not count, or the first code of length 1 would be shifted.
    lengthCount[0] = 0;

    const HuffmanEntry invalid{0, 0, kOpInvalid};
    if (longest == 0) {
        // Two invalid entries keep a lookup with a rootMask() of 1 inside the table.
        m_rootBits = 1;
        m_entries.assign(2, invalid);
        return Shape::Empty;
    }
    int64_t left = 1;
    for (uint32_t len = 1; len <= kMaxCodeLength; ++len) {
        // left is the number of codes still free at this length: lengths 1, 2, 2 give 1, then 0,
        // while 1, 1, 1 give -1, more codes than exist.
        left = (left << 1) - lengthCount[len];
        if (left < 0) {
            m_entries.clear();
            return Shape::OverSubscribed;
        }
    }
    const Shape shape = left > 0 && longest > 1 ? Shape::Incomplete : Shape::Complete;

    // Canonical codes: the first code of each length, then one per symbol.
    uint32_t nextCode[kMaxCodeLength + 2] = {};
    uint32_t code = 0;
    for (uint32_t len = 1; len <= kMaxCodeLength; ++len) {
        // Lengths 2, 1, 3, 3 give the first codes 0, 10 and 110 for lengths 1, 2 and 3.
        code = (code + lengthCount[len - 1]) << 1;
        nextCode[len] = code;
    }

    const uint32_t root = std::max<uint32_t>(1, std::min(maxRootBits, longest));
    const uint32_t rootSize = 1u << root;
    const uint32_t rootMaskValue = rootSize - 1;

    // First pass: the depth of the second-level table under each root prefix.
    std::vector<uint8_t> subBits;
    std::vector<uint32_t> reversed(count, 0);
    {
        uint32_t codeOf[kMaxCodeLength + 2];
        std::copy(nextCode, nextCode + kMaxCodeLength + 2, codeOf);
        for (uint32_t s = 0; s < count; ++s) {
            const uint32_t len = std::min<uint32_t>(lengths[s], kMaxCodeLength);
            if (len == 0) continue;
            reversed[s] = reverseBits(codeOf[len]++, len);
            if (len > root) {
                if (subBits.empty()) subBits.assign(rootSize, 0);
                // Codes that share their low root bits share one table, which must be deep enough
                // for the longest: with root 10, lengths 11 and 13 under one prefix give depth 3,
                // or 8 entries.
                uint8_t& depth = subBits[reversed[s] & rootMaskValue];
                depth = std::max<uint8_t>(depth, static_cast<uint8_t>(len - root));
            }
        }
    }
    uint32_t total = rootSize;
    std::vector<uint32_t> subOffset;
    if (!subBits.empty()) {
        subOffset.assign(rootSize, 0);
        for (uint32_t p = 0; p < rootSize; ++p) {
            if (!subBits[p]) continue;
            subOffset[p] = total;
            total += 1u << subBits[p];
        }
    }
    m_rootBits = root;
    m_entries.assign(total, invalid);
    for (uint32_t p = 0; p < rootSize && !subBits.empty(); ++p) {
        if (subBits[p]) {
            // The link consumes the root bits and tells the decoder how many more to index with.
            m_entries[p] = {static_cast<uint16_t>(subOffset[p]), static_cast<uint8_t>(root),
                            static_cast<uint8_t>(kOpLink | subBits[p])};
        }
    }

    // Second pass: every code fills the entries whose low bits it matches.
    for (uint32_t s = 0; s < count; ++s) {
        const uint32_t len = std::min<uint32_t>(lengths[s], kMaxCodeLength);
        if (len == 0) continue;
        HuffmanEntry e = meaningOf(s, alphabet);
        const uint32_t rev = reversed[s];
        if (len <= root) {
            e.bits = static_cast<uint8_t>(len);
            // The bits above the code can be anything, so its entry is repeated: with root 3,
            // reversed code 01 of length 2 fills entries 1 and 5.
            for (uint32_t i = rev; i < rootSize; i += 1u << len) m_entries[i] = e;
        } else {
            const uint32_t prefix = rev & rootMaskValue;
            const uint32_t depth = subBits[prefix];
            const uint32_t subLen = len - root;
            e.bits = static_cast<uint8_t>(subLen);
            HuffmanEntry* sub = &m_entries[subOffset[prefix]];
            for (uint32_t i = rev >> root; i < (1u << depth); i += 1u << subLen) sub[i] = e;
        }
    }
    return shape;
}
