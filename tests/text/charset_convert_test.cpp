/*
 * Converts text between code pages and checks the resulting bytes, through the engine's string
 * conversion, its appending UTF-16 calls and the charset-name settings of CharsetConvert. Most
 * tests use one helper that builds a fresh engine for a conversion, so no converter cached by one
 * case can affect the next; the tests of caching, appending and threads hold engines of their own.
 * Text shorter than MultiLangImpl::kTwoStepThreshold takes a one-step path and longer text a
 * two-step path, so several tests build input on both sides of that size. Expected bytes are
 * literals, a small result repeated, or the output of a separately built encoder.
 */
#include "text/charset_convert.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "data/data_buffer.h"
#include "support/recording_log.h"
#include "text/multi_lang_code_pages.h"
#include "text/multi_lang_converter.h"
#include "text/multi_lang_impl.h"
#include "text/string_buffer.h"

namespace {

// The length comes from getSize, not from a terminating zero: UTF-16 text such as 41 00 E9 00
// would otherwise end after its first byte.
std::string bytesOf(const StringBuffer& text) {
    return std::string(text.getString(), static_cast<size_t>(text.getSize()));
}
std::string bytesOf(const DataBuffer& data) {
    return std::string(reinterpret_cast<const char*>(data.getData()), data.getSize());
}

// The caller owns the engine. The check is an EXPECT because gtest's ASSERT macros cannot be used
// in a function that returns a value.
std::unique_ptr<MultiLangImpl> makeEngine() {
    std::unique_ptr<MultiLangImpl> engine(MultiLangImpl::create(nullptr));
    EXPECT_NE(engine, nullptr);
    return engine;
}

// Converts bytes with a fresh engine; the result, or "<failed>" with the
// bytes left alone checked.
std::string convert(int32_t from, int32_t to, const std::string& bytes,
                    RecordingLog* log = nullptr) {
    auto engine = makeEngine();
    // convertString works in place, so the input is copied into a buffer first and bytes stays
    // available for the comparison after a failure.
    StringBuffer text(bytes.data(), static_cast<int32_t>(bytes.size()));
    if (!engine->convertString(from, to, text, log)) {
        EXPECT_EQ(bytesOf(text), bytes) << "a failed conversion changed the text";
        return "<failed>";
    }
    return bytesOf(text);
}

// Whether bytes are well-formed UTF-8 (no surrogates, no overlongs).
bool isValidUtf8(const std::string& s) {
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // n is the number of trail bytes the lead byte announces: 0xE3 >> 4 is 14, so two follow.
        // Stray trail bytes (0x80 to 0xBF) and leads from 0xF8 up match no pattern and give -1.
        int n = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        // The last trail byte sits at i + n, so that index must lie inside the string; this
        // rejects a sequence cut off at the end. Leads 0xC0 and 0xC1 could only encode values
        // below 0x80, which makes them overlong.
        if (n < 0 || (n == 1 && c < 0xC2) || i + n >= s.size()) return false;
        // The mask keeps the payload bits of the lead: 0x1F for n = 1, 0x0F for 2, 0x07 for 3. For
        // E3 81 82 the value goes 3, then 0xC1, then 0x3042.
        uint32_t cp = n == 0 ? c : c & (0x3F >> n);
        for (int k = 1; k <= n; ++k) {
            unsigned char t = static_cast<unsigned char>(s[i + k]);
            if ((t & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (t & 0x3F);
        }
        // These limits need the whole value: E0 80 80 is an overlong zero, ED A0 80 is the
        // surrogate U+D800, and F4 90 80 80 is 0x110000, one past the last code point.
        if ((n == 2 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
            (n == 3 && (cp < 0x10000 || cp > 0x10FFFF)))
            return false;
        i += n + 1;
    }
    return true;
}

// Table entries without an engine are left out. The tests that loop over this list therefore
// follow the table, and a code page that gains an engine is covered without a change here.
std::vector<int32_t> supportedCodePages() {
    std::vector<int32_t> pages;
    for (int32_t i = 0; i < kCodePageImplementationCount; ++i) {
        if (kCodePageImplementations[i].engine != CodePageEngine::None)
            pages.push_back(kCodePageImplementations[i].codePage);
    }
    return pages;
}

// U+00E9 in UTF-8. It is a std::string, not a char pointer, so that the tables can join it to
// literals with +.
const std::string kEAcuteUtf8 = "\xC3\xA9";

}  // namespace

// Code page 1200 is UTF-16 with the low byte first and 1201 with the high byte first, so "A" is 41
// 00 in one and 00 41 in the other. Strings holding zero bytes are built with an explicit length,
// or they would end at the first zero.
TEST(MultiLang, KnownConversions) {
    const struct {
        int32_t from, to;
        std::string in, out;
    } cases[] = {
        {65001, 28591, kEAcuteUtf8, "\xE9"},
        {28591, 65001, "\xE9", kEAcuteUtf8},
        {65001, 1252, "\xE2\x82\xAC", "\x80"},
        {1252, 65001, "caf\xE9 \x80", "caf\xC3\xA9 \xE2\x82\xAC"},
        {65001, 1200, "A" + kEAcuteUtf8, std::string("A\0\xE9\0", 4)},
        {1200, 65001, std::string("A\0\xE9\0", 4), "A" + kEAcuteUtf8},
        {65001, 1201, "A", std::string("\0A", 2)},
        {65001, 932, "\xE3\x81\x82", "\x82\xA0"},
        {932, 51932, "\x82\xA0", "\xA4\xA2"},
        {65001, 37, "A1", "\xC1\xF1"},
        {65001, 20127, "ok", "ok"},
        // What the target lacks becomes its question mark; EBCDIC's is 0x6F.
        {65001, 28591, "\xE2\x82\xAC", "?"},
        {65001, 37, "\xE2\x82\xAC", "\x6F"},
        // Malformed input becomes U+FFFD.
        {28591, 65001, "\xFF", "\xC3\xBF"},
        {932, 65001, "a\x82", "a\xEF\xBF\xBD"},
        {51932, 65001, "a\xA4", "a\xEF\xBF\xBD"},
        // The same code page on both sides leaves even invalid bytes alone.
        {65001, 65001, "\xFF\xFE", "\xFF\xFE"},
        {932, 932, "\x82", "\x82"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(convert(c.from, c.to, c.in), c.out) << c.from << " -> " << c.to;
}

// From UTF-8 to 932, the pair C2 A0 becomes a plain space before the conversion. The literals are
// split before "b" because a hex escape takes in every hex digit that follows, and b is one.
TEST(MultiLang, NoBreakSpaceToShiftJisOnTheOneStepPath) {
    EXPECT_EQ(convert(65001, 932,
                      "a\xC2\xA0"
                      "b\xC2\xA0"),
              "a b ");
    // Only the UTF-8 pair: a lone 0xA0 is malformed UTF-8 and a lone 0xC2 at
    // the end is cut off.
    EXPECT_EQ(convert(65001, 932,
                      "a\xA0"
                      "b\xC2"),
              "a?b?");
    // Other pairs keep their no-break spaces.
    EXPECT_EQ(convert(65001, 28591, "\xC2\xA0"), "\xA0");
}

// Each sample consists of whole characters and needs no state carried between copies, so the
// conversion of many copies must equal the small result repeated as often.
TEST(MultiLang, BothPathsGiveTheSameText) {
    const struct {
        int32_t from, to;
        std::string sample;
    } cases[] = {
        {65001, 932, "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E text \xEF\xBD\xB1 "},
        {1252, 65001, "caf\xE9 \x80 na\xEFve "},
        {932, 51932, "\x93\xFA\x96\x7B\x8C\xEA abc \xB1 "},
        {65001, 1361, "\xED\x95\x9C\xEA\xB5\xAD\xEC\x96\xB4 "},
        {866, 20866, "\x8F\xE0\xA8\xA2\xA5\xE2 "},
    };
    for (const auto& c : cases) {
        std::string small = convert(c.from, c.to, c.sample);
        ASSERT_NE(small, "<failed>") << c.from << " -> " << c.to;
        // A sample that came out unchanged would prove nothing: an engine that did no work at all
        // would pass the comparison below.
        ASSERT_NE(small, c.sample);
        // The division rounds down and the added copy lifts the total above the threshold: with a
        // threshold of 100 and a sample of 30 bytes, 3 + 1 copies make 120.
        size_t copies = MultiLangImpl::kTwoStepThreshold / c.sample.size() + 1;
        std::string big, expected;
        for (size_t i = 0; i < copies; ++i) {
            big += c.sample;
            expected += small;
        }
        EXPECT_EQ(convert(c.from, c.to, big), expected) << c.from << " -> " << c.to;
    }
}

// UTF-8 text with every character of the Basic Multilingual Plane and a
// spread of the others, and malformed UTF-8 of every kind between letters:
// stray and overlong bytes, cut-off sequences, encoded surrogates, values
// above U+10FFFF, and a cut-off sequence at the very end.
std::string everyKindOfUtf8() {
    std::string s;
    // Encodes one code point by hand, so that the input does not depend on the converters under
    // test. U+00E9 gives 0xC0 | 3 and 0x80 | 0x29, which is C3 A9.
    auto add = [&s](uint32_t cp) {
        if (cp < 0x80) {
            s += static_cast<char>(cp);
        } else if (cp < 0x800) {
            s += static_cast<char>(0xC0 | (cp >> 6));
            s += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            s += static_cast<char>(0xE0 | (cp >> 12));
            s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            s += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            s += static_cast<char>(0xF0 | (cp >> 18));
            s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            s += static_cast<char>(0x80 | (cp & 0x3F));
        }
    };
    // Surrogates are skipped because they have no well-formed UTF-8; their encoded forms come in
    // below as malformed input, through lead 0xED with a trail of 0xA0 or 0xBF.
    for (uint32_t cp = 1; cp < 0x10000; ++cp) {
        if (cp < 0xD800 || cp > 0xDFFF) add(cp);
    }
    // Every 97th code point gives 10,811 four-byte characters, few enough to keep the whole string
    // under the two-step threshold, which the test using it asserts.
    for (uint32_t cp = 0x10000; cp <= 0x10FFFF; cp += 97) add(cp);
    // Values on both sides of the limits: 7F and C0 lie just outside the trail range, 8F and 90
    // border the second byte allowed after F4 and F0, and 9F and A0 the one after ED and E0.
    const char trails[] = {'\x7F', '\x80', '\x8F', '\x90', '\x9F', '\xA0', '\xBF', '\xC0', '\xFF'};
    for (int lead = 0x80; lead <= 0xFF; ++lead) {
        const std::string head(1, static_cast<char>(lead));
        // The letter before each sequence shows whether a decoder consumed too much: after a
        // broken sequence, the next letter must still come out.
        s += "a" + head;
        for (char t1 : trails) {
            s += "b" + head + t1;
            // A lead below 0xE0 takes at most one trail byte, so longer sequences would add no new
            // case; the check for 0xF0 below does the same for the third trail byte.
            if (lead < 0xE0) continue;
            for (char t2 : trails) {
                s += "c" + head + t1 + t2;
                if (lead < 0xF0) continue;
                for (char t3 : {'\x7F', '\x80', '\xBF', '\xC0'}) s += "d" + head + t1 + t2 + t3;
            }
        }
    }
    // Three bytes of a four-byte character, with nothing after them, so the decoder meets the end
    // of its input in mid-sequence.
    s += "\xF0\x9F\x98";
    return s;
}

// From UTF-8 the engine converts in one step of ICU's own; the bytes must be
// those of the platform's UTF-8 decoding followed by the encoder, on both
// paths, in every code page ICU implements.
TEST(MultiLang, DirectRouteFromUtf8GivesTheBytesOfTheTwoSteps) {
    const std::string small = everyKindOfUtf8();
    ASSERT_LT(small.size(), static_cast<size_t>(MultiLangImpl::kTwoStepThreshold));
    std::string big = small;
    while (big.size() < static_cast<size_t>(MultiLangImpl::kTwoStepThreshold)) big += small;
    // Builds the expected bytes without the engine's direct route: platform decoding to UTF-16,
    // then an encoder from 1200. The text is taken by value because the 932 case edits it.
    auto reference = [](int32_t to, std::string text, bool oneStep) {
        if (oneStep && to == 932) {
            // The one-step path's no-break-space pass.
            for (size_t at; (at = text.find("\xC2\xA0")) != std::string::npos;)
                text.replace(at, 2, " ");
        }
        // The first call has no output buffer and only returns the number of UTF-16 units needed.
        // With flags 0, malformed bytes are replaced instead of failing the call.
        const int units =
            MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
        std::vector<WCHAR> wide(static_cast<size_t>(units));
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                            units);
        std::unique_ptr<MultiLangConverter> encoder = MultiLangConverter::create(1200, to);
        std::vector<uint8_t> area(1 << 16);
        // Gathers the encoder's output however many writes it arrives in, since the result can be
        // larger than the 64 KiB work area.
        struct Collect : ByteSink {
            std::string bytes;
            void write(const uint8_t* b, size_t n) override {
                bytes.append(reinterpret_cast<const char*>(b), n);
            }
        } sink;
        // The encoder counts its input in bytes, so the number of units is multiplied by the size
        // of a WCHAR.
        EXPECT_TRUE(encoder->convert(reinterpret_cast<const uint8_t*>(wide.data()),
                                     wide.size() * sizeof(WCHAR), area.data(), area.size(), sink))
            << to;
        return sink.bytes;
    };
    auto engine = makeEngine();
    int checked = 0;
    for (int32_t i = 0; i < kCodePageImplementationCount; ++i) {
        const CodePageImplementation& page = kCodePageImplementations[i];
        // UTF-8 as the target is left out because equal code pages on both sides leave the bytes
        // alone, malformed ones included, while the reference would replace those.
        if (page.engine != CodePageEngine::Icu || page.codePage == 65001) continue;
        // The cast gives both list elements the same type; &big alone is a pointer to a non-const
        // string, and the list's type could not be deduced.
        for (const std::string* input : {&small, static_cast<const std::string*>(&big)}) {
            const bool oneStep = input == &small;
            StringBuffer text(input->data(), static_cast<int32_t>(input->size()));
            ASSERT_TRUE(engine->convertString(65001, page.codePage, text, nullptr))
                << page.codePage;
            const std::string want = reference(page.codePage, *input, oneStep);
            // Comparing inside EXPECT_TRUE keeps a failure message to the two sizes instead of
            // printing both texts in full.
            EXPECT_TRUE(bytesOf(text) == want)
                << page.codePage << (oneStep ? " one step" : " two steps") << ": "
                << bytesOf(text).size() << " bytes, want " << want.size();
            ++checked;
        }
    }
    // Two checks are made per page, so this needs at least 51 pages and catches a loop that
    // skipped nearly everything.
    EXPECT_GT(checked, 100);
}

TEST(MultiLang, OutputLargerThanTheWorkAreaIsKeptWhole) {
    // GB18030 needs four bytes for a y with diaeresis: more than the
    // three bytes per input byte of the one-step area, and more than the two
    // per UTF-16 byte of the area from Unicode.
    const struct {
        int32_t from;
        std::string unit;
        size_t copies;
    } cases[] = {
        {28591, "\xFF", 60000},
        {1200, std::string("\xFF\0", 2), 60000},
        {28591, "\xFF", 400000},
    };
    for (const auto& c : cases) {
        std::string one = convert(c.from, 54936, c.unit);
        // Ensures that the input really outgrows the area: 60,000 bytes of FF become 240,000,
        // against 180,000 at three bytes per input byte.
        ASSERT_EQ(one.size(), 4u);
        std::string text, expected;
        for (size_t i = 0; i < c.copies; ++i) {
            text += c.unit;
            expected += one;
        }
        EXPECT_TRUE(convert(c.from, 54936, text) == expected) << c.from << " x" << c.copies;
    }
}

TEST(MultiLang, EnginesOnSeveralThreadsAtOnce) {
    const struct {
        int32_t from, to;
        std::string in;
    } work[] = {
        {65001, 932, "\xE6\x97\xA5\xE6\x9C\xAC \xC2\xA0x"},
        {1252, 65001, "caf\xE9 \x80"},
        {65001, 51949, "\xED\x95\x9C\xEA\xB5\xAD"},
        {866, 1251, "\x8F\xE0\xA8"},
    };
    // The expected texts are made on this thread before the others start, and are only read from
    // then on.
    std::vector<std::string> expected;
    for (const auto& w : work) expected.push_back(convert(w.from, w.to, w.in));
    std::vector<std::thread> threads;
    // One counter per thread, so no two threads write the same element and no lock is needed. They
    // are read only after every join.
    std::vector<int> mismatches(4, 0);
    for (size_t t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            // Each thread has its own engine because a conversion changes the converter pair the
            // engine holds.
            std::unique_ptr<MultiLangImpl> engine(MultiLangImpl::create(nullptr));
            for (int round = 0; round < 200; ++round) {
                // Thread t starts at entry t and moves on each round, so every engine changes its
                // pair each time and the threads start on different ones.
                const auto& w = work[(t + round) % 4];
                StringBuffer text(w.in.data(), static_cast<int32_t>(w.in.size()));
                if (!engine->convertString(w.from, w.to, text, nullptr) ||
                    bytesOf(text) != expected[(t + round) % 4])
                    ++mismatches[t];
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(mismatches, std::vector<int>(4, 0));
}

// The engine holds one direct pair, 28591 to 28591 at first, and a conversion of another pair
// replaces it. The text is plain ASCII, which all the code pages used here share, so it survives
// both conversions.
TEST(MultiLang, DirectConverterIsCachedPerPair) {
    auto engine = makeEngine();
    EXPECT_EQ(engine->directFromCodePage(), 28591);
    EXPECT_EQ(engine->directToCodePage(), 28591);
    StringBuffer text("abc");
    ASSERT_TRUE(engine->convertString(65001, 932, text, nullptr));
    EXPECT_EQ(engine->directFromCodePage(), 65001);
    EXPECT_EQ(engine->directToCodePage(), 932);
    ASSERT_TRUE(engine->convertString(932, 1252, text, nullptr));
    EXPECT_EQ(engine->directFromCodePage(), 932);
    EXPECT_EQ(engine->directToCodePage(), 1252);
    EXPECT_EQ(bytesOf(text), "abc");
}

// The input is a byte order mark followed by U+00E9. For 932 the single question mark stands for
// the letter, which that code page lacks, so the mark is gone; for 28591 the mark itself becomes
// the question mark, and UTF-8 keeps it as EF BB BF.
TEST(MultiLang, ByteOrderMarkSkippedOnlyForOtherTargets) {
    const std::string marked("\xFF\xFE\xE9\0", 4);
    EXPECT_EQ(convert(1200, 1252, marked), "\xE9");
    EXPECT_EQ(convert(1200, 932, marked), "?");
    EXPECT_EQ(convert(1200, 65001, marked), "\xEF\xBB\xBF" + kEAcuteUtf8);
    EXPECT_EQ(convert(1200, 28591, marked), "?\xE9");
}

TEST(MultiLang, UnicodeSidesAppendAndKeepOutputOnFailure) {
    auto engine = makeEngine();
    DataBuffer out;
    // The buffer starts with a byte of its own, so a call that overwrote instead of appending
    // would show.
    out.append("x", 1);
    ASSERT_TRUE(engine->toUnicode(932, "\x82\xA0", 2, out, nullptr));
    EXPECT_EQ(bytesOf(out), std::string("x\x42\x30", 3));
    ASSERT_TRUE(engine->fromUnicode(51932, "\x42\x30", 2, out, nullptr));
    EXPECT_EQ(bytesOf(out), std::string("x\x42\x30\xA4\xA2", 5));
    // Empty input succeeds and adds nothing, so the size stays at the five bytes gathered so far.
    ASSERT_TRUE(engine->toUnicode(65001, "", 0, out, nullptr));
    ASSERT_TRUE(engine->fromUnicode(28591, "", 0, out, nullptr));
    ASSERT_TRUE(engine->fromUnicode(932, "", 0, out, nullptr));
    EXPECT_EQ(out.getSize(), 5u);
    EXPECT_FALSE(engine->toUnicode(10001, "abc", 3, out, nullptr));
    EXPECT_EQ(out.getSize(), 5u);
}

// The lines depend on where the unsupported page stands. With 1200 on one side, the message names
// the other side as fromCodePage or toCodePage. Texts are compared letter for letter, so the
// spelling in this table must match what the engine logs.
TEST(MultiLang, MessagesOfUnsupportedCodePages) {
    const struct {
        int32_t from, to;
        std::vector<std::string> lines;
    } cases[] = {
        {65001,
         10001,
         {"E:Failed to convert from Unicode to code page 10001",
          "I:charset convert NOT successful"}},
        {10001, 65001, {"I:charset convert NOT successful"}},
        {1234, 28591, {"I:charset convert NOT successful"}},
        {10001,
         1200,
         {"E:Failed to create Unicode charset converter", "D:fromCodePage=10001",
          "E:Failed to create Unicode coverter"}},
        {1200,
         50000,
         {"E:Failed to create Unicode charset converter", "D:toCodePage=50000",
          "E:Failed to create Unicode coverter"}},
    };
    for (const auto& c : cases) {
        // A new log for each case, since the recorded lines are compared as a whole.
        RecordingLog log;
        EXPECT_EQ(convert(c.from, c.to, "abc", &log), "<failed>") << c.from << " -> " << c.to;
        EXPECT_EQ(log.lines, c.lines) << c.from << " -> " << c.to;
    }
}

TEST(MultiLang, HostileBytesInEveryCodePage) {
    // Every byte value, every lead byte cut off at the end, and runs of
    // shift and escape bytes: decoded through UTF-16 to UTF-8 they give
    // well-formed text.
    std::vector<std::string> inputs;
    std::string all;
    for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
    inputs.push_back(all);
    for (int b = 0x80; b < 256; ++b) inputs.push_back(std::string("ab") + static_cast<char>(b));
    // From here on, sequences that switch state or stop midway: ISO-2022 escapes and shifts, HZ,
    // UTF-7, a four-byte GB18030 character one byte short, and a surrogate pair followed by a lone
    // high surrogate.
    inputs.push_back("\x1B$B\x30");
    inputs.push_back("\x1B$)C\x0E\x30\x0F\x0E");
    inputs.push_back("~{\x30~");
    inputs.push_back("+AAA-+Zz");
    inputs.push_back(std::string("\x81\x30\x81", 3));
    inputs.push_back(std::string("\0\xD8\0\xDC\0\xD8", 6));
    for (int32_t page : supportedCodePages()) {
        for (const std::string& input : inputs) {
            // The two hops go through UTF-16 because a decoder may leave lone surrogates there;
            // the second hop must still produce well-formed UTF-8.
            std::string wide = convert(page, 1200, input);
            ASSERT_NE(wide, "<failed>") << page;
            std::string decoded = convert(1200, 65001, wide);
            ASSERT_NE(decoded, "<failed>") << page;
            EXPECT_TRUE(isValidUtf8(decoded)) << page;
        }
    }
}

TEST(MultiLang, LoneSurrogatesToEveryCodePage) {
    // The units are A, D800, B, DC00: a high and a low surrogate kept apart by a letter, so they
    // form no pair.
    const std::string lone(
        "A\0\0\xD8"
        "B\0\0\xDC",
        8);
    for (int32_t page : supportedCodePages()) {
        // With 1200 on both sides nothing would be encoded.
        if (page == 1200) continue;
        std::string encoded = convert(1200, page, lone);
        ASSERT_NE(encoded, "<failed>") << page;
        std::string back = convert(page, 65001, encoded);
        EXPECT_TRUE(isValidUtf8(back)) << page;
        // Whatever a surrogate turns into, it must not swallow the letter beside it.
        EXPECT_NE(back.find('A'), std::string::npos) << page;
        EXPECT_NE(back.find('B'), std::string::npos) << page;
    }
}

TEST(CharsetConvert, DefaultsAndCharsetSettings) {
    RecordingLog log;
    CharsetConvert converter(&log);
    ASSERT_TRUE(converter.hasEngine());
    EXPECT_EQ(bytesOf(converter.fromCharset()), "iso-8859-1");
    EXPECT_EQ(converter.fromCodePage(), 28591);
    EXPECT_EQ(converter.toCodePage(), 28591);
    // The leading space does not stop the name from being recognized, and the stored name keeps
    // it.
    EXPECT_TRUE(converter.setFromCharset(" Shift_JIS", &log));
    EXPECT_EQ(bytesOf(converter.fromCharset()), " Shift_JIS");
    EXPECT_EQ(converter.fromCodePage(), 932);
    EXPECT_TRUE(converter.setToCharset("UTF-8", &log));
    // A rejected name, unknown or empty, leaves the earlier name and code page in force, as the
    // checks below show.
    EXPECT_FALSE(converter.setToCharset("bogus", &log));
    EXPECT_FALSE(converter.setFromCharset("", &log));
    EXPECT_EQ(bytesOf(converter.toCharset()), "UTF-8");
    EXPECT_EQ(converter.toCodePage(), 65001);
    EXPECT_EQ(converter.fromCodePage(), 932);
    // Only the two rejected names wrote to the log, two lines each; the accepted settings added
    // none.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"E:TO Charset not recognized", "D:charset=bogus",
                                                   "E:FROM Charset not recognized", "D:charset="}));
    // Uses the settings that survived, 932 to 65001: 82 A0 is U+3042, which is E3 81 82 in UTF-8.
    StringBuffer text("\x82\xA0");
    EXPECT_TRUE(converter.convert(text, &log));
    EXPECT_EQ(bytesOf(text), "\xE3\x81\x82");
    StringBuffer empty;
    EXPECT_TRUE(converter.convert(empty, &log));
    EXPECT_TRUE(empty.isEmpty());
}
