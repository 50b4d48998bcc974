/*
 * Checks InflateState2 on hand-built streams and on streams from zlib, with zlib's own inflate as
 * a second opinion. Hand-built streams come from BlockCoder and the header helpers, which append
 * to one shared BitWriter, so each block has to be opened, filled and ended in stream order. The
 * verdict is read from the count that inflate returns: the stream's size for success, kDataError
 * for bad data, a count past the end for a stream cut short, and zero when the sink fails. The
 * later tests sweep zlib's settings, then large, shortened and damaged streams.
 */
#include "zip/inflate_state2.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "deflate_stream_writer.h"

namespace {

// Entry i is the shortest length that symbol 257 + i stands for; the extra bits add the rest. The
// values must ascend, because match searches them from the top.
const uint16_t kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                  31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
const uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                  2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
// Same scheme for distances: distance 6 is entry 4 (base 5) with the one extra bit set.
const uint16_t kDistBase[30] = {1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                                33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                                1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
// There are 30 entries, so distance codes 30 and 31 can't go through distanceSymbol; a test that
// wants one writes it with putCode.
const uint8_t kDistExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// Order in which a dynamic header stores the lengths of the code-length code: the first three bits
// belong to symbol 16, the last to symbol 15.
const int kClOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

// Writes symbols of one Huffman block with the given literal/length and distance lengths.
struct BlockCoder {
    // Shared by reference, so the next block continues at the bit where this one stopped. The
    // writer must outlive the coder.
    BitWriter& w;
    // Must stay declared before the codes: members are initialised in declaration order, and
    // canonicalCodes reads these lengths.
    std::vector<uint8_t> litLens, distLens;
    std::vector<uint32_t> litCodes, distCodes;
    BlockCoder(BitWriter& writer, std::vector<uint8_t> lit, std::vector<uint8_t> dist)
        : w(writer),
          litLens(std::move(lit)),
          distLens(std::move(dist)),
          litCodes(canonicalCodes(litLens)),
          distCodes(canonicalCodes(distLens)) {}
    // A symbol whose length is 0 writes no bits at all, while one beyond the table throws from
    // at().
    void symbol(uint32_t s) { w.putCode(litCodes.at(s), litLens.at(s)); }
    void literal(unsigned char c) { symbol(c); }
    void end() { symbol(256); }
    // Kept apart from match so that a distance symbol can be written without a search. The extra
    // bits follow the code, least significant bit first.
    void distanceSymbol(uint32_t d, uint32_t extra) {
        w.putCode(distCodes.at(d), distLens.at(d));
        w.put(extra, kDistExtra[d]);
    }
    void match(uint32_t length, uint32_t distance) {
        // Finds the last base not above length, which needs length to be at least 3 or the index
        // runs below 0. Length 12 stops at entry 8 (base 11): symbol 265, then 1 in one extra bit.
        // Length 258 stops at once at entry 28, which has no extra bits.
        int lc = 28;
        while (kLengthBase[lc] > length) --lc;
        symbol(257 + lc);
        w.put(length - kLengthBase[lc], kLengthExtra[lc]);
        // The same search for the distance, which must be at least 1.
        int dc = 29;
        while (kDistBase[dc] > distance) --dc;
        distanceSymbol(dc, distance - kDistBase[dc]);
    }
};

std::vector<uint8_t> fixedLitLens() {
    std::vector<uint8_t> l(288);
    // All 288 symbols get lengths, although 286 and 287 stand for no match length: they fill up
    // the code. The 24 codes of seven bits come first, so literal 0 starts the eight-bit codes at
    // 48 (00110000).
    for (int i = 0; i < 288; ++i) l[i] = i < 144 ? 8 : i < 256 ? 9 : i < 280 ? 7 : 8;
    return l;
}
std::vector<uint8_t> fixedDistLens() {
    // With 30 codes of five bits, each code equals its symbol number, and 30 and 31 stay
    // unassigned.
    return std::vector<uint8_t>(30, 5);
}

// Writes the three header bits and hands back a coder for the body; the caller must call end(). An
// empty final block is 1, then 1 in two bits, then seven zeros for symbol 256: the bytes 0x03
// 0x00.
BlockCoder fixedBlock(BitWriter& w, bool final) {
    w.put(final ? 1 : 0, 1);
    w.put(1, 2);
    return BlockCoder(w, fixedLitLens(), fixedDistLens());
}

// A code-length code that can write every code-length symbol: 0..12 in four
// bits, 13..18 in five (complete).
std::vector<uint8_t> fullClLens() {
    std::vector<uint8_t> cl(19);
    // Complete because 13/16 + 6/32 = 1, so these lengths suit any sequence of code-length
    // symbols.
    for (int i = 0; i < 19; ++i) cl[i] = i < 13 ? 4 : 5;
    return cl;
}

struct ClSymbol {
    int symbol;
    // Raw value of the repeat count's extra bits, ignored for symbols below 16. Symbols 16 and 17
    // add 3 to it and 18 adds 11, so {18, 127} stands for 138 zeros.
    uint32_t extra;
};

// Each length written as itself.
std::vector<ClSymbol> plainSequence(const std::vector<uint8_t>& lit,
                                    const std::vector<uint8_t>& dist) {
    // Both tables form one run, literal/length first, with nothing marking the border; the decoder
    // splits it by the counts in the header.
    std::vector<ClSymbol> seq;
    for (uint8_t l : lit) seq.push_back({l, 0});
    for (uint8_t l : dist) seq.push_back({l, 0});
    return seq;
}

// Writes everything up to the block's first symbol. The sequence is not checked against hlit +
// hdist, which lets a case overrun it or leave it empty. hlit must lie in 257..288 and hdist in
// 1..32, since put drops the bits that don't fit.
void dynamicHeader(BitWriter& w, bool final, size_t hlit, size_t hdist,
                   const std::vector<uint8_t>& cl, const std::vector<ClSymbol>& seq) {
    w.put(final ? 1 : 0, 1);
    w.put(2, 2);
    w.put(static_cast<uint32_t>(hlit - 257), 5);
    w.put(static_cast<uint32_t>(hdist - 1), 5);
    // The field holds the count minus 4.
    w.put(15, 4);  // all 19 code-length lengths
    for (int i = 0; i < 19; ++i) w.put(cl[kClOrder[i]], 3);
    std::vector<uint32_t> clCodes = canonicalCodes(cl);
    // The extra bits come straight after their symbol, before the next code.
    for (const ClSymbol& s : seq) {
        w.putCode(clCodes.at(s.symbol), cl.at(s.symbol));
        if (s.symbol == 16) w.put(s.extra, 2);
        if (s.symbol == 17) w.put(s.extra, 3);
        if (s.symbol == 18) w.put(s.extra, 7);
    }
}

// A dynamic block with the given codes whose lengths are written plainly.
BlockCoder dynamicBlock(BitWriter& w, bool final, const std::vector<uint8_t>& lit,
                        const std::vector<uint8_t>& dist) {
    // Header and coder get the same lengths, so the codes that the decoder rebuilds are those the
    // body is written with.
    dynamicHeader(w, final, lit.size(), dist.size(), fullClLens(), plainSequence(lit, dist));
    return BlockCoder(w, lit, dist);
}

// Sparse literal/length table: symbols not listed have no code. The default of 258 entries just
// reaches 257, the symbol for length 3; a listed symbol past the end throws.
std::vector<uint8_t> litWith(std::initializer_list<std::pair<int, uint8_t>> codes, size_t n = 258) {
    std::vector<uint8_t> l(n, 0);
    for (auto& c : codes) l.at(c.first) = c.second;
    return l;
}

// How inflate's count is judged: Whole means the stream's size, DataError means kDataError, and
// CutShort means neither of the two.
enum class Expect { Whole, DataError, CutShort };

struct HandCase {
    const char* name;
    // A recipe and not the bytes, so each test that goes through the table builds its own copy.
    std::function<Bytes()> build;
    Expect expect;
    std::string output;      // checked for Whole
    // False where our inflater accepts what zlib refuses. The test then skips the zlib checks and
    // doesn't demand that zlib fails.
    bool zlibAgrees = true;  // zlib's inflate gives the same verdict and output
};

std::string str(const Bytes& b) {
    return std::string(b.begin(), b.end());
}

// Each pair is a final flag and the block's content, which may hold at most 65535 bytes because
// the length field has 16 bits.
Bytes stored(std::initializer_list<std::pair<bool, std::string>> blocks,
             bool badComplement = false) {
    BitWriter w;
    for (auto& b : blocks) {
        w.put(b.first ? 1 : 0, 1);
        w.put(0, 2);
        // The length fields of a stored block start on a byte boundary, so the bits left after the
        // header are padded with zeros.
        w.alignToByte();
        const uint32_t len = static_cast<uint32_t>(b.second.size());
        w.put(len, 16);
        // badComplement flips the lowest bit: for "abc" the length is 3 and its complement 0xFFFC
        // becomes 0xFFFD.
        w.put((~len & 0xFFFF) ^ (badComplement ? 1 : 0), 16);
        for (char c : b.second) w.putByte(static_cast<unsigned char>(c));
    }
    return w.bytes();
}

std::string pattern(size_t n, uint32_t seed) {
    std::string s(n, 0);
    // Steps of 7 through 26 letters visit each letter before repeating, so a shifted or lost byte
    // shows up. Seed 1 starts with B, I, P.
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>('A' + (i * 7 + seed) % 26);
    return s;
}

// The table is built on the first call and shared by the tests. Most error cases break a single
// rule and keep the rest of the stream valid, so that the verdict can be traced to that rule.
const std::vector<HandCase>& handCases() {
    static const std::vector<HandCase> cases = {
        {"empty final fixed block",
         [] {
             BitWriter w;
             fixedBlock(w, true).end();
             return w.bytes();
         },
         Expect::Whole, ""},
        {"stored block of 65535 bytes",
         [] {
             // The largest content that the 16-bit length field can announce.
             return stored({{true, pattern(65535, 1)}});
         },
         Expect::Whole, pattern(65535, 1)},
        {"stored blocks in a row",
         [] {
             // Begins with an empty block that isn't final, which must not end the stream. The
             // 70000 bytes in all exceed deflate's 32768-byte window.
             return stored({{false, ""}, {false, pattern(40000, 2)}, {true, pattern(30000, 3)}});
         },
         Expect::Whole, pattern(40000, 2) + pattern(30000, 3)},
        {"stored NLEN not the complement",
         [] {
             return stored({{true, "abc"}}, true);
         },
         Expect::DataError, ""},
        {"distance 1 length 258 repeats",
         [] {
             BitWriter w;
             BlockCoder c = fixedBlock(w, true);
             c.literal('a');
             // The match reads bytes that it has just written, so the source must be copied in
             // order: one 'a' grows to 1 + 258 = 259.
             c.match(258, 1);
             c.literal('b');
             c.end();
             return w.bytes();
         },
         Expect::Whole, std::string(259, 'a') + "b"},
        {"overlapping match of period 3",
         [] {
             BitWriter w;
             BlockCoder c = fixedBlock(w, true);
             for (char ch : std::string("xyz")) c.literal(ch);
             // Length exceeds distance, so the three letters are reread as they are produced: 3 +
             // 10 = 13 characters.
             c.match(10, 3);
             c.end();
             return w.bytes();
         },
         Expect::Whole, "xyzxyzxyzxyzx"},
        {"block type 3",
         [] {
             BitWriter w;
             w.put(1, 1);
             w.put(3, 2);
             // Zero bits as padding: the verdict must come from the reserved type and not from
             // input running out. Other error cases pad their streams likewise.
             w.put(0, 16);
             return w.bytes();
         },
         Expect::DataError, ""},
        {"trailing bytes after the final block",
         [] {
             BitWriter w;
             BlockCoder c = fixedBlock(w, true);
             c.literal('q');
             c.end();
             Bytes b = w.bytes();
             // The expected count is still the size of the whole input, so these four bytes are
             // counted although nothing is decoded from them.
             b.insert(b.end(), {0xFF, 0x00, 0x13, 0x37});
             return b;
         },
         Expect::Whole, "q"},
        {"fixed literal/length code 286",
         [] {
             BitWriter w;
             BlockCoder c = fixedBlock(w, true);
             // The fixed table does assign 286 an eight-bit code, so the decoder finds a symbol
             // and must then reject it for having no length.
             c.symbol(286);
             c.end();
             return w.bytes();
         },
         Expect::DataError, ""},
        {"fixed distance code 30",
         [] {
             BitWriter w;
             BlockCoder c = fixedBlock(w, true);
             c.literal('a');
             c.symbol(257);
             // Follows a valid length symbol. The table ends at symbol 29, hence the code is
             // written by hand.
             w.putCode(30, 5);
             c.end();
             return w.bytes();
         },
         Expect::DataError, ""},
        {"distance before the first byte",
         [] {
             BitWriter w;
             BlockCoder c = fixedBlock(w, true);
             c.literal('a');
             // Only one byte has been output, so distance 2 points before the start.
             c.match(3, 2);
             c.end();
             return w.bytes();
         },
         Expect::DataError, ""},
        {"dynamic with HLIT 31 and HDIST 31",
         [] {
             std::vector<uint8_t> lit(288), dist(32, 5);
             // Both codes are complete: 224/256 + 64/512 = 1 for the literals and 32/32 for the
             // distances. The unusual table sizes are thus the one thing out of the ordinary.
             for (int i = 0; i < 288; ++i) lit[i] = i < 224 ? 8 : 9;
             BitWriter w;
             BlockCoder c = dynamicBlock(w, true, lit, dist);
             c.literal('H');
             c.literal('i');
             c.match(3, 2);
             c.end();
             return w.bytes();
         },
         Expect::Whole, "HiHiH", false},  // zlib stops at 286 and 30 codes
        {"dynamic, fixed and stored blocks in one stream",
         [] {
             BitWriter w;
             BlockCoder d = dynamicBlock(w, false, litWith({{'a', 1}, {256, 1}}), {1, 1});
             d.literal('a');
             d.literal('a');
             d.end();
             BlockCoder f = fixedBlock(w, false);
             // Reaches back into the previous block: the window must survive a change of block
             // type. Two letters and a match of four give six.
             f.match(4, 2);
             f.end();
             w.put(1, 1);
             w.put(0, 2);
             w.alignToByte();
             w.put(1, 16);
             // Complement of the length 1.
             w.put(0xFFFE, 16);
             w.putByte('!');
             return w.bytes();
         },
         Expect::Whole, "aaaaaa!"},
        {"literal code with one 1-bit code counts as complete",
         [] {
             BitWriter w;
             // The one-bit code uses half of the code space, yet must be accepted. The single
             // distance length of 0 means that no distances are used.
             dynamicBlock(w, true, litWith({{256, 1}}), {0}).end();
             return w.bytes();
         },
         Expect::Whole, ""},
        {"literal code incomplete",
         [] {
             BitWriter w;
             // Two codes of two bits fill only half of the code space. Unlike a lone one-bit code,
             // this must be refused.
             BlockCoder c = dynamicBlock(w, true, litWith({{'a', 2}, {256, 2}}), {1, 1});
             c.end();
             return w.bytes();
         },
         Expect::DataError, ""},
        {"literal code empty",
         [] {
             BitWriter w;
             dynamicBlock(w, true, litWith({}), {1, 1});
             w.put(0, 16);
             return w.bytes();
         },
         Expect::DataError, ""},
        {"literal code over-subscribed",
         [] {
             BitWriter w;
             // Three one-bit codes claim 3/2 of the code space.
             dynamicBlock(w, true, litWith({{'a', 1}, {'b', 1}, {256, 1}}), {1, 1});
             w.put(0, 16);
             return w.bytes();
         },
         Expect::DataError, ""},
        {"distance code empty, literals only",
         [] {
             BitWriter w;
             // An empty distance code is no error in itself, as long as no length symbol turns up.
             BlockCoder c = dynamicBlock(w, true, litWith({{'z', 1}, {256, 1}}), {0});
             c.literal('z');
             c.end();
             return w.bytes();
         },
         Expect::Whole, "z"},
        {"distance code empty, length used",
         [] {
             BitWriter w;
             // The literal code is complete (1/2 + 1/4 + 1/4), so the trouble starts only when
             // symbol 257 asks for a distance.
             BlockCoder c = dynamicBlock(w, true, litWith({{'z', 1}, {256, 2}, {257, 2}}), {0});
             c.literal('z');
             c.symbol(257);
             w.put(0, 8);
             c.end();
             return w.bytes();
         },
         Expect::DataError, ""},
        {"distance code over-subscribed",
         [] {
             BitWriter w;
             // This time the distance code is the one that claims 3/2 of the space; the literal
             // code is complete.
             dynamicBlock(w, true, litWith({{'z', 1}, {256, 1}}), {1, 1, 1});
             w.put(0, 16);
             return w.bytes();
         },
         Expect::DataError, ""},
        {"distance code incomplete but used validly",
         [] {
             BitWriter w;
             // One distance code of two bits, 00 for distance 1, fills a quarter of the space. The
             // match uses just that code, so decoding must succeed.
             BlockCoder c =
                 dynamicBlock(w, true, litWith({{'z', 1}, {256, 2}, {257, 2}}), {2, 0, 0, 0});
             c.literal('z');
             c.match(3, 1);
             c.end();
             return w.bytes();
         },
         Expect::Whole, "zzzz", false},  // zlib refuses incomplete distance codes
        {"distance code incomplete, unassigned code met",
         [] {
             BitWriter w;
             // The same tables as in the case before; what differs is the distance code that the
             // body uses.
             BlockCoder c =
                 dynamicBlock(w, true, litWith({{'z', 1}, {256, 2}, {257, 2}}), {2, 0, 0, 0});
             c.literal('z');
             c.symbol(257);
             w.putCode(3, 2);  // "11" belongs to no distance symbol
             c.end();
             return w.bytes();
         },
         Expect::DataError, ""},
        {"code-length code incomplete",
         [] {
             BitWriter w;
             std::vector<uint8_t> cl(19, 0);
             // Three codes of two bits fill 3/4 of the space.
             cl[0] = 2;
             cl[1] = 2;
             cl[18] = 2;
             // Smallest table sizes and no sequence: the decoder should stop at the code-length
             // code, before it reads any lengths.
             dynamicHeader(w, true, 257, 1, cl, {});
             w.put(0, 32);
             return w.bytes();
         },
         Expect::DataError, ""},
        {"code-length code empty",
         [] {
             BitWriter w;
             dynamicHeader(w, true, 257, 1, std::vector<uint8_t>(19, 0), {});
             w.put(0, 32);
             return w.bytes();
         },
         Expect::DataError, ""},
        {"code-length code over-subscribed",
         [] {
             BitWriter w;
             std::vector<uint8_t> cl(19, 0);
             cl[0] = cl[1] = cl[2] = 1;
             dynamicHeader(w, true, 257, 1, cl, {});
             w.put(0, 32);
             return w.bytes();
         },
         Expect::DataError, ""},
        {"repeat past the end of the lengths",
         [] {
             BitWriter w;
             // Two runs of 138 zeros make 276 lengths, but the header announces only 257 + 1 =
             // 258.
             dynamicHeader(w, true, 257, 1, fullClLens(), {{18, 127}, {18, 127}});
             w.put(0, 32);
             return w.bytes();
         },
         Expect::DataError, ""},
        {"repeat 16 at the start repeats zero; runs cross into the distances",
         [] {
             // 97 zeros, 'a' = 1, 158 zeros, 256 = 1, three zeros (257 and two
             // distances), then distances 2 and 3 of length 1.
             std::vector<ClSymbol> seq = {{16, 0}, {18, 83}, {1, 0}, {18, 127}, {18, 9},
                                          {1, 0},  {17, 0},  {1, 0}, {1, 0}};
             BitWriter w;
             // The sequence yields 97 + 1 + 158 + 1 + 3 + 2 = 262 lengths, exactly 258 + 4. The
             // first 97 are the three from symbol 16 plus 83 + 11 from symbol 18.
             dynamicHeader(w, true, 258, 4, fullClLens(), seq);
             // Built directly because the header was written from a sequence; these lengths must
             // match what that sequence expands to.
             BlockCoder c(w, litWith({{'a', 1}, {256, 1}}, 258), {0, 0, 1, 1});
             c.literal('a');
             c.literal('a');
             c.end();
             return w.bytes();
         },
         Expect::Whole, "aa", false},  // zlib refuses a leading repeat
    };
    return cases;
}

TEST(InflateState2Test, HandMadeStreams) {
    for (const HandCase& c : handCases()) {
        SCOPED_TRACE(c.name);
        const Bytes in = c.build();
        const InflateResult r = inflateOurs(in);
        Bytes reference;
        // zlib runs on every case, but its verdict is used only where the case says that both
        // agree.
        const bool zlibOk = zlibRawInflate(in, reference);
        switch (c.expect) {
            case Expect::Whole:
                EXPECT_EQ(r.count, in.size());
                EXPECT_EQ(str(r.output), c.output);
                if (c.zlibAgrees) {
                    EXPECT_TRUE(zlibOk);
                    EXPECT_EQ(str(reference), c.output);
                }
                break;
            case Expect::DataError:
                EXPECT_EQ(r.count, InflateState2::kDataError);
                if (c.zlibAgrees) {
                    EXPECT_FALSE(zlibOk);
                }
                break;
            case Expect::CutShort:
                EXPECT_NE(r.count, in.size());
                EXPECT_NE(r.count, InflateState2::kDataError);
                break;
        }
    }
}

// Every stream zlib's deflate writes, at every level and with every strategy,
// decodes to exactly its input.
TEST(InflateState2Test, DecodesZlibStreamsOfEveryLevelAndStrategy) {
    const struct {
        const char* name;
        Bytes data;
    } inputs[] = {{"empty", {}},
                  {"one byte", {0x5A}},
                  {"text", textSample(150000)},
                  {"random", randomSample(70000)},
                  {"repetitive", repeatedSample(300000)}};
    const int strategies[] = {Z_DEFAULT_STRATEGY, Z_FILTERED, Z_HUFFMAN_ONLY, Z_RLE, Z_FIXED};
    for (const auto& input : inputs) {
        for (int level = 0; level <= 9; ++level) {
            for (int strategy : strategies) {
                SCOPED_TRACE(std::string(input.name) + " level " + std::to_string(level) +
                             " strategy " + std::to_string(strategy));
                // Five inputs, ten levels and five strategies give 250 streams; level 0 yields
                // stored blocks only.
                const Bytes stream = zlibDeflate(input.data, level, strategy);
                const InflateResult r = inflateOurs(stream);
                ASSERT_EQ(r.count, stream.size());
                ASSERT_TRUE(r.output == input.data);
            }
        }
    }
}

// Smaller windows, other memory levels, and flushes that cut the stream into
// many blocks (with empty stored blocks between them).
TEST(InflateState2Test, DecodesZlibStreamsWithFlushesAndSmallWindows) {
    const Bytes text = textSample(400000, 7);
    // Negative for raw deflate: the windows are 512, 4096 and 32768 bytes.
    for (int windowBits : {-9, -12, -15}) {
        for (int memLevel : {1, 9}) {
            // Packs both settings into one number for the failure message: -12 and 9 show as
            // -1191.
            SCOPED_TRACE(windowBits * 100 + memLevel);
            const Bytes stream = zlibDeflate(text, 9, Z_DEFAULT_STRATEGY, windowBits, memLevel);
            const InflateResult r = inflateOurs(stream);
            EXPECT_EQ(r.count, stream.size());
            EXPECT_TRUE(r.output == text);
        }
    }
    for (int flush : {Z_SYNC_FLUSH, Z_FULL_FLUSH, Z_PARTIAL_FLUSH, Z_BLOCK}) {
        SCOPED_TRACE(flush);
        z_stream z{};
        ASSERT_EQ(deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY), Z_OK);
        // The spare 100000 bytes leave room for what the flushes add. The output pointer is set
        // once and never renewed, so the buffer must hold the whole stream.
        Bytes stream(text.size() + 100000);
        z.next_out = stream.data();
        z.avail_out = static_cast<uInt>(stream.size());
        // The 400000 bytes go in as 41 pieces, the last of 1080 bytes, with a flush after each.
        for (size_t at = 0; at < text.size(); at += 9973) {
            z.next_in = const_cast<Bytef*>(text.data() + at);
            z.avail_in = static_cast<uInt>(std::min<size_t>(9973, text.size() - at));
            ASSERT_EQ(deflate(&z, flush), Z_OK);
        }
        // The pieces were sent with a flush and not with Z_FINISH, so this call has to write the
        // final block.
        ASSERT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
        stream.resize(z.total_out);
        deflateEnd(&z);
        const InflateResult r = inflateOurs(stream);
        EXPECT_EQ(r.count, stream.size());
        EXPECT_TRUE(r.output == text);
    }
}

// Sizes far beyond the window, so it wraps many times. The repetitive input shrinks to a small
// stream that expands enormously, while the random one stays about as large as it was.
TEST(InflateState2Test, DecodesLargeInputs) {
    const struct {
        const char* name;
        Bytes data;
        int level;
    } inputs[] = {{"text 16 MB", textSample(16u << 20, 11), 1},
                  {"random 8 MB", randomSample(8u << 20, 12), 6},
                  {"repetitive 100 MB", repeatedSample(100u << 20), 6}};
    for (const auto& input : inputs) {
        SCOPED_TRACE(input.name);
        const Bytes stream = zlibDeflate(input.data, input.level, Z_DEFAULT_STRATEGY);
        const InflateResult r = inflateOurs(stream);
        EXPECT_EQ(r.count, stream.size());
        // Compared on its own first, so that a failure prints the two sizes.
        ASSERT_EQ(r.output.size(), input.data.size());
        EXPECT_TRUE(r.output == input.data);
    }
}

// Every proper prefix of a valid stream is reported as cut short: a count past
// its length, never the length and never a data error; what was decoded is a
// prefix of the whole output.
TEST(InflateState2Test, StreamsCutShortReturnAnotherCount) {
    std::vector<Bytes> streams = {
        zlibDeflate(textSample(300), 6, Z_DEFAULT_STRATEGY),
        zlibDeflate(textSample(6000, 3), 9, Z_DEFAULT_STRATEGY),
        zlibDeflate(textSample(2000, 4), 0, Z_DEFAULT_STRATEGY),
        zlibDeflate(textSample(800, 5), 6, Z_FIXED),
    };
    // Trailing bytes are left out because cutting only those would still leave a complete stream.
    for (const HandCase& c : handCases())
        if (c.expect == Expect::Whole && std::string(c.name).find("trailing") == std::string::npos)
            streams.push_back(c.build());
    for (const Bytes& stream : streams) {
        const InflateResult whole = inflateOurs(stream);
        ASSERT_EQ(whole.count, stream.size());
        // Every cut of short streams; of long ones, cuts spread over the
        // stream and every cut near its end.
        const size_t step = stream.size() > 4096 ? 97 : 1;
        // Begins with the empty prefix and stays below the full size, which would be a success.
        for (size_t cut = 0; cut < stream.size(); cut += (stream.size() - cut > 64 ? step : 1)) {
            // Copy the prefix so that reading past it would be caught.
            const Bytes prefix(stream.begin(), stream.begin() + cut);
            const InflateResult r = inflateOurs(prefix.data(), prefix.size());
            SCOPED_TRACE(cut);
            ASSERT_NE(r.count, InflateState2::kDataError);
            // Beyond the prefix, so it can be mistaken neither for success nor for the zero of a
            // failed sink.
            ASSERT_GT(r.count, cut);
            // Must come before the comparison below: std::equal reads as many bytes from the whole
            // output as the partial one has.
            ASSERT_LE(r.output.size(), whole.output.size());
            ASSERT_TRUE(std::equal(r.output.begin(), r.output.end(), whole.output.begin()));
        }
    }
}

// Random bytes and bit flips: the decoder ends, never reads outside the input,
// expands at most as far as the format allows, and whenever zlib accepts the
// stream it gives the same bytes.
TEST(InflateState2Test, CorruptStreamsEndCleanlyAndAgreeWithZlib) {
    // The fixed seed makes every run test the same streams, so a failure can be repeated.
    std::mt19937 rng(99);
    std::vector<Bytes> streams;
    for (int i = 0; i < 1500; ++i) {
        Bytes b(rng() % 400);
        for (auto& x : b) x = static_cast<unsigned char>(rng());
        // Every second stream gets block type 2 in bits 1 and 2, while the final flag in bit 0
        // stays as drawn: 0xFF becomes 0xFD. Otherwise many streams would never reach the
        // table-building code.
        if (!b.empty() && i % 2)
            b[0] = static_cast<unsigned char>((b[0] & ~6) | 4);  // dynamic header
        streams.push_back(b);
    }
    const Bytes good = zlibDeflate(textSample(20000, 8), 6, Z_DEFAULT_STRATEGY);
    for (int i = 0; i < 1500; ++i) {
        Bytes b = good;
        // One to three flipped bits; two flips may hit the same bit and cancel out.
        for (int flips = 1 + rng() % 3; flips > 0; --flips)
            b[rng() % b.size()] ^= 1u << (rng() % 8);
        streams.push_back(b);
    }
    int accepted = 0;
    for (const Bytes& stream : streams) {
        const InflateResult r = inflateOurs(stream.data(), stream.size());
        // 2064 is 8 * 258, a longest match for every single input bit.
        ASSERT_LE(r.output.size(), 2064 * stream.size() + 1);
        Bytes reference;
        // Checked in one direction only: our inflater also takes some streams that zlib refuses,
        // so for those the size limit is the sole check.
        if (zlibRawInflate(stream, reference)) {
            ++accepted;
            ASSERT_EQ(r.count, stream.size());
            ASSERT_TRUE(r.output == reference);
        }
    }
    // Without an accepted stream the comparison above would never have run.
    EXPECT_GT(accepted, 0);
}

TEST(InflateState2Test, SinkFailureEndsTheCallWithZero) {
    const Bytes stream = zlibDeflate(textSample(100000), 6, Z_DEFAULT_STRATEGY);
    InflateState2 state;
    DataBuffer out;
    // Less than the 100000 bytes the stream decodes to, so the limit is hit midway.
    DataBufferSink sink(&out, 40000);
    state.attachSink(&sink);
    EXPECT_EQ(state.inflate(stream.data(), static_cast<uint32_t>(stream.size())), 0u);
    EXPECT_TRUE(sink.limitReached());
    // Output leaves in whole windows: the first fits, the second would pass 40000 and is refused
    // without a partial write.
    EXPECT_EQ(out.getSize(), InflateState2::kWindowSize);  // the first window went out

    // A missing sink must end the call like a failing one.
    InflateState2 noSink;
    EXPECT_EQ(noSink.inflate(stream.data(), static_cast<uint32_t>(stream.size())), 0u);
}

}  // namespace
