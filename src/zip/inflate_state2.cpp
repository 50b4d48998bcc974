/*
 * Decodes a raw deflate stream held in one input buffer and passes the output to a DataSink.
 * inflate runs the block steps in turn; they read bits through m_bits, write into the circular
 * window m_window, and call flushWindow when it is full. The window is also the history that
 * matches copy from, so its bytes stay in place after a flush. The bit reader pads the input with
 * zero bits past its end, so a step must ask overran() before it acts on what it has read.
 */
#include "zip/inflate_state2.h"

#include <algorithm>
#include <cstring>

#include "data/data_sink.h"

namespace {

constexpr uint32_t kLiteralRootBits = 10;
constexpr uint32_t kDistanceRootBits = 8;
// A code-length code is at most 7 bits long (its length is sent in 3 bits), so this table has no
// links and dynamicHeader looks up once.
constexpr uint32_t kCodeLengthRootBits = 7;

// Order in which the code-length code lengths are stored (RFC 1951, 3.2.7).
const uint8_t kCodeLengthOrder[19] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                      11, 4,  12, 3, 13, 2, 14, 1, 15};

// The literal code spans 288 symbols because 286 and 287 take part in the code lengths though they
// decode as invalid. The 30 distance codes of 5 bits leave 2 of the 32 values unused, which also
// stay invalid.
struct FixedTables {
    HuffmanTable literals;
    HuffmanTable distances;
    FixedTables() {
        uint8_t lengths[288];
        std::fill(lengths, lengths + 144, 8);
        std::fill(lengths + 144, lengths + 256, 9);
        std::fill(lengths + 256, lengths + 280, 7);
        std::fill(lengths + 280, lengths + 288, 8);
        literals.build(lengths, 288, HuffmanTable::Alphabet::LiteralLength, kLiteralRootBits);
        std::fill(lengths, lengths + 30, 5);
        distances.build(lengths, 30, HuffmanTable::Alphabet::Distance, kDistanceRootBits);
    }
};

// Built on first use, once per process (thread-safe static initialisation).
const FixedTables& fixedTables() {
    static const FixedTables tables;
    return tables;
}

inline uint64_t load64le(const unsigned char* p) {
    uint64_t w;
    std::memcpy(&w, p, 8);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    w = __builtin_bswap64(w);
#endif
    return w;
}

}  // namespace

void InflateState2::Bits::refill() {
    if (end - in >= 8) {
        // Whole bytes up to 56..63 bits; bits above the count are the
        // following input bits, which a later refill ORs in again unchanged.
        buffer |= load64le(in) << count;
        in += (63 - count) >> 3;
        // For count 13, (63 - 13) >> 3 takes 6 bytes, and 13 | 56 is 61, which is 13 + 48.
        count |= 56;
        return;
    }
    while (count <= 56) {
        if (in < end) {
            buffer |= uint64_t(*in++) << count;
        } else {
            // Past the end the missing bytes read as zero; counting them is what lets overran()
            // tell padding from input.
            ++phantomBytes;
        }
        count += 8;
    }
}

void InflateState2::Bits::seekByte(uint64_t offset) {
    in = start + offset;
    // refill ORs into buffer, so old bits left here would corrupt the next ones.
    buffer = 0;
    count = 0;
    phantomBytes = 0;
}

InflateState2::InflateState2() {
    fixedTables();
    std::memset(m_lengths, 0, sizeof m_lengths);
}

InflateState2::~InflateState2() = default;

void InflateState2::attachSink(DataSink* sink) {
    m_sink = sink;
    m_bits = Bits();
}

// Turns the bit position into bytes, rounded down to an even number, but no less than length + 1,
// so the caller can tell it from success: with length 10, bit 100 gives 12 and bit 70 gives 11. A
// count that would reach kDataError becomes 0.
uint32_t InflateState2::cutShortCount(uint32_t length) const {
    const uint64_t unit = (m_bits.position() / 16) * 2;
    const uint64_t count = std::max<uint64_t>(unit, uint64_t(length) + 1);
    return count >= kDataError ? 0 : static_cast<uint32_t>(count);
}

// Hands the sink the bytes between m_flushPosition and m_writePosition and moves both to 0 if the
// window is full. With nothing waiting it succeeds even without a sink.
bool InflateState2::flushWindow() {
    if (m_writePosition > m_flushPosition) {
        if (!m_sink) return false;
        if (!m_sink->write(m_window + m_flushPosition, m_writePosition - m_flushPosition))
            return false;
    }
    if (m_writePosition == kWindowSize) m_writePosition = 0;
    m_flushPosition = m_writePosition;
    return true;
}

// The decoder is a state machine over the blocks of the stream; each step
// reads one part and says what comes next:
//
//   Header ---BTYPE 00---> Stored          the aligned LEN/NLEN pair, then LEN bytes
//          ---BTYPE 01---> FixedHuffman    symbols with the built-in codes
//          ---BTYPE 10---> DynamicHuffman  the code lengths are read with the header,
//                                          then symbols with the codes they give
//          ---BTYPE 11---> data error
//   Stored, FixedHuffman, DynamicHuffman ---block done---> Header
//   Header, after the block marked final  ---> the window is flushed; done
//
// A step that cannot go on ends the call: a data error, input that ends
// inside the stream (CutShort: the count returned lies past the input), or
// a sink that refuses bytes.
uint32_t InflateState2::inflate(const unsigned char* input, uint32_t length) {
    if (!input) length = 0;
    m_bits.start = m_bits.in = input;
    m_bits.end = input + length;
    m_bits.buffer = 0;
    m_bits.count = 0;
    m_bits.phantomBytes = 0;
    try {
        for (;;) {
            // m_lastBlock is set as soon as the final header is read, so the phase must be Header
            // again before the stream counts as done.
            if (m_blockPhase == BlockPhase::Header && m_lastBlock)
                return flushWindow() ? length : 0;
            Step step = Step::DataError;
            switch (m_blockPhase) {
                case BlockPhase::Header:
                    step = blockHeader();
                    break;
                case BlockPhase::Stored:
                    step = storedBlock();
                    break;
                case BlockPhase::FixedHuffman:
                case BlockPhase::DynamicHuffman:
                    step = huffmanBlock();
                    break;
            }
            switch (step) {
                case Step::Continue:
                case Step::Done:
                    break;
                case Step::DataError:
                    return kDataError;
                case Step::CutShort:
                    return cutShortCount(length);
                case Step::SinkFailed:
                    return 0;
            }
        }
    } catch (...) {
        return 0;
    }
}

InflateState2::Step InflateState2::blockHeader() {
    m_bits.refill();
    const uint32_t final = m_bits.take(1);
    const uint32_t type = m_bits.take(2);
    // Checked before the type is used, because zero padding would pass for a stored block.
    if (m_bits.overran()) return Step::CutShort;
    if (type == 3) return Step::DataError;
    m_lastBlock = final != 0;
    // The cast needs Stored, FixedHuffman and DynamicHuffman to have the values 0, 1 and 2.
    m_blockPhase = static_cast<BlockPhase>(type);
    if (type == 1) {
        m_literalTable = &fixedTables().literals;
        m_distanceTable = &fixedTables().distances;
    } else if (type == 2) {
        return dynamicHeader();
    }
    return Step::Continue;
}

InflateState2::Step InflateState2::storedBlock() {
    // refill adds whole bytes, so count & 7 is what is left of the current byte: 56 bits less a
    // 3-bit header are 53, and 53 & 7 drops 5.
    m_bits.drop(m_bits.count & 7);  // to the next byte boundary
    m_bits.refill();
    const uint32_t len = m_bits.take(16);
    const uint32_t nlen = m_bits.take(16);
    if (m_bits.overran()) return Step::CutShort;
    if (nlen != (~len & 0xFFFF)) return Step::DataError;
    // The buffer has read ahead, so the data starts at the consumed bit position, not at
    // m_bits.in.
    const uint64_t offset = m_bits.position() / 8;
    const uint64_t length = uint64_t(m_bits.end - m_bits.start);
    if (offset + len > length) return Step::CutShort;  // the copy needs bytes past the end
    const unsigned char* from = m_bits.start + offset;
    m_storedRemaining = len;
    while (m_storedRemaining) {
        // A run that crosses the window's end is split: 1000 bytes at position 32000 go as 768, a
        // flush, then 232.
        const uint32_t n = std::min(m_storedRemaining, kWindowSize - m_writePosition);
        std::memcpy(m_window + m_writePosition, from, n);
        from += n;
        m_writePosition += n;
        m_totalOut += n;
        m_storedRemaining -= n;
        if (m_writePosition == kWindowSize && !flushWindow()) return Step::SinkFailed;
    }
    m_bits.seekByte(offset + len);
    m_blockPhase = BlockPhase::Header;
    return Step::Continue;
}

InflateState2::Step InflateState2::dynamicHeader() {
    m_bits.refill();
    // The counts come out as 257..288, 1..32 and 4..19, so m_lengths has to hold up to 320
    // entries.
    m_literalCount = m_bits.take(5) + 257;
    m_distanceCount = m_bits.take(5) + 1;
    m_codeLengthCount = m_bits.take(4) + 4;
    if (m_bits.overran()) return Step::CutShort;

    uint8_t codeLengthLengths[19] = {};
    for (uint32_t i = 0; i < m_codeLengthCount; ++i) {
        m_bits.refill();
        codeLengthLengths[kCodeLengthOrder[i]] = static_cast<uint8_t>(m_bits.take(3));
    }
    if (m_bits.overran()) return Step::CutShort;
    HuffmanTable codeLengths;
    if (codeLengths.build(codeLengthLengths, 19, HuffmanTable::Alphabet::CodeLengths,
                          kCodeLengthRootBits) != HuffmanTable::Shape::Complete) {
        return Step::DataError;
    }

    const HuffmanEntry* table = codeLengths.entries();
    const uint32_t mask = codeLengths.rootMask();
    const uint32_t total = m_literalCount + m_distanceCount;
    uint32_t i = 0;
    uint8_t last = 0;
    while (i < total) {
        m_bits.refill();
        const HuffmanEntry e = table[m_bits.buffer & mask];
        m_bits.drop(e.bits);
        // A code with a single one-bit symbol counts as Complete, so its other bit value can still
        // land here.
        if (e.op == HuffmanTable::kOpInvalid) {
            return m_bits.overran() ? Step::CutShort : Step::DataError;
        }
        const uint32_t symbol = e.value;
        if (symbol < 16) {
            if (m_bits.overran()) return Step::CutShort;
            last = static_cast<uint8_t>(symbol);
            m_lengths[i++] = last;
            continue;
        }
        uint32_t repeat;
        uint8_t value = 0;
        if (symbol == 16) {
            repeat = 3 + m_bits.take(2);
            value = last;
        } else if (symbol == 17) {
            repeat = 3 + m_bits.take(3);
            // A symbol 16 that follows must repeat this zero, not the length before it.
            last = 0;
        } else {
            repeat = 11 + m_bits.take(7);
            last = 0;
        }
        if (m_bits.overran()) return Step::CutShort;
        if (i + repeat > total) return Step::DataError;
        std::memset(m_lengths + i, value, repeat);
        i += repeat;
    }

    if (m_dynamicLiterals.build(m_lengths, m_literalCount, HuffmanTable::Alphabet::LiteralLength,
                                kLiteralRootBits) != HuffmanTable::Shape::Complete) {
        return Step::DataError;
    }
    // An incomplete or empty distance code is accepted, since a block may use few matches or none;
    // the unassigned values hold invalid entries and fail when used.
    if (m_dynamicDistances.build(m_lengths + m_literalCount, m_distanceCount,
                                 HuffmanTable::Alphabet::Distance,
                                 kDistanceRootBits) == HuffmanTable::Shape::OverSubscribed) {
        return Step::DataError;
    }
    m_literalTable = &m_dynamicLiterals;
    m_distanceTable = &m_dynamicDistances;
    return Step::Continue;
}

InflateState2::Step InflateState2::huffmanBlock() {
    using T = HuffmanTable;
    // Reader and positions are worked on as local copies and stored back after the loop;
    // m_writePosition must be updated before flushWindow, which reads it.
    Bits bits = m_bits;
    const HuffmanEntry* const lit = m_literalTable->entries();
    const uint32_t litMask = m_literalTable->rootMask();
    const HuffmanEntry* const dist = m_distanceTable->entries();
    const uint32_t distMask = m_distanceTable->rootMask();
    unsigned char* const window = m_window;
    uint32_t wpos = m_writePosition;
    uint64_t total = m_totalOut;
    Step result = Step::Continue;

    for (;;) {
        // One refill leaves at least 56 bits, enough for a whole match: 15 for the length code, 5
        // extra, 15 for the distance code and 13 extra make 48.
        bits.refill();
        HuffmanEntry e = lit[bits.buffer & litMask];
        if (e.op & T::kOpLink) {
            bits.drop(e.bits);
            e = lit[e.value + bits.peek(e.op & 15)];
        }
        bits.drop(e.bits);

        if (e.op == T::kOpLiteral) {
            if (bits.phantomBytes && bits.overran()) {
                result = Step::CutShort;
                break;
            }
            window[wpos++] = static_cast<unsigned char>(e.value);
            ++total;
            if (wpos == kWindowSize) {
                m_writePosition = wpos;
                if (!flushWindow()) {
                    result = Step::SinkFailed;
                    break;
                }
                wpos = m_writePosition;
            }
            continue;
        }

        if (e.op & T::kOpBase) {
            uint32_t length = e.value + bits.take(e.op & 15);
            HuffmanEntry d = dist[bits.buffer & distMask];
            if (d.op & T::kOpLink) {
                bits.drop(d.bits);
                d = dist[d.value + bits.peek(d.op & 15)];
            }
            bits.drop(d.bits);
            // An invalid distance entry carries no extra bits, so it passes through this read and
            // is refused below, after the check for cut-off input.
            const uint32_t distance = d.value + bits.take(d.op & 15);
            if (bits.phantomBytes && bits.overran()) {
                result = Step::CutShort;
                break;
            }
            if (!(d.op & T::kOpBase) || distance > total) {
                result = Step::DataError;
                break;
            }
            total += length;
            while (length) {
                // Wraps round the window, whose size must be a power of two: position 10 less
                // distance 100 gives 32678.
                const uint32_t src = (wpos - distance) & (kWindowSize - 1);
                // Stops at the window's end for source or target, whichever is nearer: from
                // position 10 and source 32678, a match of 258 copies 90 bytes, then 168.
                const uint32_t n = std::min(length, kWindowSize - std::max(wpos, src));
                if (src != wpos) {
                    unsigned char* to = window + wpos;
                    const unsigned char* from = window + src;
                    if (src > wpos || wpos - src >= n) {
                        std::memmove(to, from, n);  // a forward copy reading ahead of itself
                    } else {
                        // The source overlaps the bytes being written: the
                        // pattern of `distance` bytes repeats, doubling each copy.
                        uint32_t left = n;
                        while (left) {
                            // With distance 3 and 10 bytes to go, the copies are 3, 6 and 1 bytes.
                            const uint32_t c = std::min(left, static_cast<uint32_t>(to - from));
                            std::memcpy(to, from, c);
                            to += c;
                            left -= c;
                        }
                    }
                }
                // src == wpos: a distance of 32768 reads the very bytes it replaces.
                wpos += n;
                length -= n;
                if (wpos == kWindowSize) {
                    m_writePosition = wpos;
                    if (!flushWindow()) {
                        result = Step::SinkFailed;
                        break;
                    }
                    wpos = m_writePosition;
                }
            }
            // The break after a failed flush leaves just the inner loop, so the outer one is left
            // here.
            if (result != Step::Continue) break;
            continue;
        }

        if (bits.phantomBytes && bits.overran()) {
            result = Step::CutShort;
            break;
        }
        if (e.op & T::kOpEnd) {
            m_blockPhase = BlockPhase::Header;
            break;
        }
        result = Step::DataError;  // a reserved or unassigned literal/length code
        break;
    }

    // Stored back on failure too, since cutShortCount takes the position from m_bits.
    m_bits = bits;
    m_writePosition = wpos;
    m_totalOut = total;
    return result;
}
