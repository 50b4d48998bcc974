// MultiByteToWideChar / WideCharToMultiByte: tables of conversions in both
// directions, each also checked as a size query and against a buffer one
// unit too small; then NUL-terminated input, argument errors and last-error.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

// Code page in which a byte and a code unit of the same value stand for each other, so characters
// up to U+00FF convert without a change in length. It is also the page the tests use for the
// default-character arguments, which UTF-8 calls refuse.
constexpr UINT kLatin1 = 28591;

// One call of MultiByteToWideChar and its result. The input is passed with its explicit length, so
// no terminator is counted and output.size() is exactly the return value expected. In failing rows
// output stays empty and is not compared.
struct DecodeCase {
    const char* row;
    UINT codePage;
    DWORD flags;
    // A std::string can hold a NUL, but building one from a bare literal stops at the first NUL; a
    // row with an embedded NUL must therefore give the constructor a length.
    std::string input;
    std::u16string output;
    DWORD error;  // ERROR_SUCCESS when the conversion succeeds
};

// Without the strict flag, malformed UTF-8 yields one U+FFFD for each maximal valid prefix, or for
// each byte that fits nowhere. E2 82 41 gives U+FFFD and 'A', because E2 82 is a good start that
// 41 cannot continue. E0 80 80 gives three, because 80 may not follow E0 and so every byte stands
// alone. The literal for the first of these is split in two because "\x82A" would be read as one
// longer hex escape.
const DecodeCase kDecodeCases[] = {
    {"ASCII", CP_UTF8, 0, "hello", u"hello", ERROR_SUCCESS},
    {"two-byte", CP_UTF8, 0, "caf\xC3\xA9", u"caf\u00E9", ERROR_SUCCESS},
    {"three-byte", CP_UTF8, 0, "\xE2\x82\xAC", u"\u20AC", ERROR_SUCCESS},
    {"four-byte to a surrogate pair", CP_UTF8, 0, "a\xF0\x9F\x98\x80z", u"a\U0001F600z",
     ERROR_SUCCESS},
    {"largest scalar", CP_UTF8, 0, "\xF4\x8F\xBF\xBF", u"\U0010FFFF", ERROR_SUCCESS},
    {"embedded NUL with a length", CP_UTF8, 0, std::string("a\0b", 3), std::u16string(u"a\0b", 3),
     ERROR_SUCCESS},
    {"the ANSI code page is UTF-8", CP_ACP, 0, "\xE2\x82\xAC", u"\u20AC", ERROR_SUCCESS},
    {"lone continuation byte", CP_UTF8, 0, "a\x80z", u"a\uFFFDz", ERROR_SUCCESS},
    {"overlong two-byte: two subparts", CP_UTF8, 0, "\xC0\xAF", u"\uFFFD\uFFFD", ERROR_SUCCESS},
    {"overlong three-byte: three subparts", CP_UTF8, 0, "\xE0\x80\x80", u"\uFFFD\uFFFD\uFFFD",
     ERROR_SUCCESS},
    {"truncated sequence: one subpart", CP_UTF8, 0,
     "\xE2\x82"
     "A",
     u"\uFFFDA", ERROR_SUCCESS},
    {"truncated at the end", CP_UTF8, 0, "x\xF0\x9F\x98", u"x\uFFFD", ERROR_SUCCESS},
    {"encoded surrogate", CP_UTF8, 0, "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD", ERROR_SUCCESS},
    {"above U+10FFFF", CP_UTF8, 0, "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD", ERROR_SUCCESS},
    {"bytes that never start a sequence", CP_UTF8, 0, "\xF5\xFF\xC1", u"\uFFFD\uFFFD\uFFFD",
     ERROR_SUCCESS},
    {"strict, valid", CP_UTF8, MB_ERR_INVALID_CHARS, "\xC3\xA9", u"\u00E9", ERROR_SUCCESS},
    {"strict, invalid", CP_UTF8, MB_ERR_INVALID_CHARS, "ok\x80", u"", ERROR_NO_UNICODE_TRANSLATION},
    {"strict, truncated", CP_UTF8, MB_ERR_INVALID_CHARS, "\xE2\x82", u"",
     ERROR_NO_UNICODE_TRANSLATION},
    {"Latin-1 maps every byte", kLatin1, 0, "\xE9\xFF\x80\x01", u"\u00E9\u00FF\u0080\u0001",
     ERROR_SUCCESS},
    {"Latin-1 accepts composition flags", kLatin1, MB_PRECOMPOSED, "\xE9", u"\u00E9",
     ERROR_SUCCESS},
    {"UTF-8 refuses other flags", CP_UTF8, MB_PRECOMPOSED, "a", u"", ERROR_INVALID_FLAGS},
    {"unsupported code page", 1252, 0, "a", u"", ERROR_INVALID_PARAMETER},
};

// The counterpart for WideCharToMultiByte. UTF-8 rows must leave defaultChar null, since a default
// character given with UTF-8 is itself an error (ERROR_INVALID_PARAMETER).
struct EncodeCase {
    const char* row;
    UINT codePage;
    DWORD flags;
    std::u16string input;
    std::string output;
    DWORD error;
    // Compared only after a successful conversion into a full-sized buffer; true when some
    // character had no Latin-1 form and was replaced.
    bool usedDefault;         // for Latin-1
    const char* defaultChar;  // for Latin-1; null for the standard '?'
};

const EncodeCase kEncodeCases[] = {
    {"ASCII", CP_UTF8, 0, u"hello", "hello", ERROR_SUCCESS, false, nullptr},
    {"two-byte", CP_UTF8, 0, u"caf\u00E9", "caf\xC3\xA9", ERROR_SUCCESS, false, nullptr},
    {"three-byte", CP_UTF8, 0, u"\u20AC", "\xE2\x82\xAC", ERROR_SUCCESS, false, nullptr},
    {"surrogate pair to four bytes", CP_UTF8, 0, u"\U0001F600", "\xF0\x9F\x98\x80", ERROR_SUCCESS,
     false, nullptr},
    {"lone high surrogate", CP_UTF8, 0, u"a\xD800z", "a\xEF\xBF\xBDz", ERROR_SUCCESS, false,
     nullptr},
    {"lone low surrogate", CP_UTF8, 0, u"\xDC00", "\xEF\xBF\xBD", ERROR_SUCCESS, false, nullptr},
    {"high surrogate at the end", CP_UTF8, 0, u"a\xDBFF", "a\xEF\xBF\xBD", ERROR_SUCCESS, false,
     nullptr},
    {"reversed pair", CP_UTF8, 0, u"\xDC00\xD800", "\xEF\xBF\xBD\xEF\xBF\xBD", ERROR_SUCCESS, false,
     nullptr},
    {"embedded NUL with a length", CP_UTF8, 0, std::u16string(u"a\0b", 3), std::string("a\0b", 3),
     ERROR_SUCCESS, false, nullptr},
    {"strict, lone surrogate", CP_UTF8, WC_ERR_INVALID_CHARS, u"a\xD800", "",
     ERROR_NO_UNICODE_TRANSLATION, false, nullptr},
    {"strict, valid pair", CP_UTF8, WC_ERR_INVALID_CHARS, u"\U0001F600", "\xF0\x9F\x98\x80",
     ERROR_SUCCESS, false, nullptr},
    {"UTF-8 refuses other flags", CP_UTF8, WC_NO_BEST_FIT_CHARS, u"a", "", ERROR_INVALID_FLAGS,
     false, nullptr},
    {"Latin-1 in range", kLatin1, 0, u"\u00E9\u00FF\u0001", "\xE9\xFF\x01", ERROR_SUCCESS, false,
     nullptr},
    {"Latin-1 unmappable", kLatin1, 0, u"a\u20ACb", "a?b", ERROR_SUCCESS, true, nullptr},
    {"Latin-1 no best fit", kLatin1, 0, u"\u0100", "?", ERROR_SUCCESS, true, nullptr},
    {"Latin-1 given default", kLatin1, 0, u"a\u0394", "a*", ERROR_SUCCESS, true, "*"},
    {"Latin-1 pair is one character", kLatin1, 0, u"\U0001F600!", "?!", ERROR_SUCCESS, true,
     nullptr},
    {"Latin-1 refuses the strict flag", kLatin1, WC_ERR_INVALID_CHARS, u"a", "",
     ERROR_INVALID_FLAGS, false, nullptr},
    {"unsupported code page", 437, 0, u"a", "", ERROR_INVALID_PARAMETER, false, nullptr},
};

std::string rowName(const char* row, const char* pass) {
    return std::string(row) + " (" + pass + ")";
}

}  // namespace

// The size query's result sizes the buffer for the real conversion, so a wrong size ends the whole
// test by ASSERT before that buffer is used. Wrong text or a wrong error code is only recorded,
// and the remaining rows still run.
TEST(CodePage, DecodesPerTable) {
    for (const DecodeCase& c : kDecodeCases) {
        const int length = static_cast<int>(c.input.size());
        // A successful call leaves last-error alone, so a code left by an earlier row could
        // otherwise pass for this call's own.
        SetLastError(ERROR_SUCCESS);
        const int needed =
            MultiByteToWideChar(c.codePage, c.flags, c.input.data(), length, nullptr, 0);
        if (c.error != ERROR_SUCCESS) {
            EXPECT_EQ(0, needed) << c.row;
            EXPECT_EQ(c.error, GetLastError()) << c.row;
            // Sixteen units are more than any failing row's input could need, so a return of 0
            // here cannot be put down to a short buffer.
            std::vector<WCHAR> buffer(16);
            EXPECT_EQ(0, MultiByteToWideChar(c.codePage, c.flags, c.input.data(), length,
                                             buffer.data(), 16))
                << rowName(c.row, "with a buffer");
            continue;
        }
        ASSERT_EQ(static_cast<int>(c.output.size()), needed) << rowName(c.row, "size query");
        std::vector<WCHAR> buffer(needed);
        ASSERT_EQ(needed, MultiByteToWideChar(c.codePage, c.flags, c.input.data(), length,
                                              buffer.data(), needed))
            << c.row;
        EXPECT_EQ(c.output, std::u16string(buffer.begin(), buffer.end())) << c.row;
        if (needed == 1) continue;  // a capacity of 0 would be a size query
        SetLastError(ERROR_SUCCESS);
        // A short buffer must give 0, not a partial count. For U+10FFFF, which needs two units,
        // the capacity of 1 falls in the middle of the surrogate pair.
        EXPECT_EQ(0, MultiByteToWideChar(c.codePage, c.flags, c.input.data(), length, buffer.data(),
                                         needed - 1))
            << rowName(c.row, "buffer one short");
        EXPECT_EQ(ERROR_INSUFFICIENT_BUFFER, GetLastError()) << rowName(c.row, "buffer one short");
    }
}

// Takes the same steps as DecodesPerTable, except that failing rows are tried only as a size
// query.
TEST(CodePage, EncodesPerTable) {
    for (const EncodeCase& c : kEncodeCases) {
        const int length = static_cast<int>(c.input.size());
        const bool latin1 = c.codePage == kLatin1;
        BOOL usedDefault = 7;
        // UTF-8 calls must pass null here: a used-default pointer makes them fail with
        // ERROR_INVALID_PARAMETER whatever the text is.
        BOOL* usedDefaultOut = latin1 ? &usedDefault : nullptr;
        SetLastError(ERROR_SUCCESS);
        const int needed = WideCharToMultiByte(c.codePage, c.flags, c.input.data(), length, nullptr,
                                               0, c.defaultChar, usedDefaultOut);
        if (c.error != ERROR_SUCCESS) {
            EXPECT_EQ(0, needed) << c.row;
            EXPECT_EQ(c.error, GetLastError()) << c.row;
            continue;
        }
        ASSERT_EQ(static_cast<int>(c.output.size()), needed) << rowName(c.row, "size query");
        std::vector<char> buffer(needed);
        // Set again because the size query may have written the flag. As 7 is neither TRUE nor
        // FALSE, a conversion that leaves the flag untouched fails the comparison below.
        usedDefault = 7;
        ASSERT_EQ(needed, WideCharToMultiByte(c.codePage, c.flags, c.input.data(), length,
                                              buffer.data(), needed, c.defaultChar, usedDefaultOut))
            << c.row;
        EXPECT_EQ(c.output, std::string(buffer.begin(), buffer.end())) << c.row;
        if (latin1) {
            // The flag must equal TRUE or FALSE exactly; another nonzero value does not count as
            // TRUE.
            EXPECT_EQ(c.usedDefault ? TRUE : FALSE, usedDefault) << c.row;
        }
        if (needed == 1) continue;  // a capacity of 0 would be a size query
        SetLastError(ERROR_SUCCESS);
        EXPECT_EQ(0, WideCharToMultiByte(c.codePage, c.flags, c.input.data(), length, buffer.data(),
                                         needed - 1, c.defaultChar, usedDefaultOut))
            << rowName(c.row, "buffer one short");
        EXPECT_EQ(ERROR_INSUFFICIENT_BUFFER, GetLastError()) << rowName(c.row, "buffer one short");
    }
}

// Long ASCII runs are converted in blocks: a character of another kind at
// every position around a block boundary, and every buffer too short, must
// give the same sizes and errors as a character-by-character conversion and
// never write past the buffer's end.
TEST(CodePage, AsciiRunsAroundOtherCharactersAndEveryShortBuffer) {
    // One character in both encodings, so that a single row drives both directions and each result
    // can be compared with the other form.
    struct Piece {
        UINT codePage;
        std::string bytes;
        std::u16string units;
    };
    // The pieces cover each ratio of bytes to units: 2 to 1, 3 to 1, 4 to 2 and 1 to 1. 7F is the
    // last ASCII value, so it checks the upper edge of what counts as an ASCII run.
    const Piece pieces[] = {
        {CP_UTF8, "\xC3\xA9", u"\u00E9"},
        {CP_UTF8, "\xE2\x82\xAC", u"\u20AC"},
        {CP_UTF8, "\xF0\x9F\x98\x80", u"\U0001F600"},
        {kLatin1, "\xE9", u"\u00E9"},
        {kLatin1, "\x7F", u"\u007F"},
    };
    // Neither guard value occurs in any expected text, so converted characters written past the
    // end cannot be mistaken for untouched filler.
    constexpr WCHAR kWideGuard = 0x5A5A;
    constexpr char kNarrowGuard = 0x5A;
    for (const Piece& piece : pieces) {
        // Offsets 0 to 34 put the piece before, on and after indexes 16 and 32, while the tail
        // lengths vary how much ASCII follows it.
        for (size_t before = 0; before <= 34; ++before) {
            for (size_t after : {0, 1, 15, 16, 33}) {
                const std::string bytes =
                    std::string(before, 'a') + piece.bytes + std::string(after, 'b');
                const std::u16string units =
                    std::u16string(before, u'a') + piece.units + std::u16string(after, u'b');
                const std::string row = std::to_string(piece.codePage) + " " + piece.bytes +
                                        " after " + std::to_string(before) + ", before " +
                                        std::to_string(after);
                // With 16 characters before U+20AC and one after, this is 16 + 3 + 1 = 20 bytes
                // against 16 + 1 + 1 = 18 units.
                const int nBytes = static_cast<int>(bytes.size());
                const int nUnits = static_cast<int>(units.size());
                ASSERT_EQ(nUnits,
                          MultiByteToWideChar(piece.codePage, 0, bytes.data(), nBytes, nullptr, 0))
                    << row;
                ASSERT_EQ(nBytes, WideCharToMultiByte(piece.codePage, 0, units.data(), nUnits,
                                                      nullptr, 0, nullptr, nullptr))
                    << row;
                // Starts at 1 because a capacity of 0 asks for the size. For 18 units, rooms 1 to
                // 17 must fail and only 18 succeeds.
                for (int room = 1; room <= nUnits; ++room) {
                    // The call is told of room units only; the four extra ones belong to the
                    // vector, so a small overrun lands in owned memory and shows up in the guard
                    // check.
                    std::vector<WCHAR> wide(static_cast<size_t>(room) + 4, kWideGuard);
                    SetLastError(ERROR_SUCCESS);
                    const int got = MultiByteToWideChar(piece.codePage, 0, bytes.data(), nBytes,
                                                        wide.data(), room);
                    if (room == nUnits) {
                        ASSERT_EQ(nUnits, got) << row;
                        EXPECT_EQ(units, std::u16string(wide.begin(), wide.begin() + room)) << row;
                    } else {
                        ASSERT_EQ(0, got) << row << " room " << room;
                        EXPECT_EQ(ERROR_INSUFFICIENT_BUFFER, GetLastError())
                            << row << " room " << room;
                    }
                    // The check begins at room: what a failed call leaves inside the buffer it was
                    // given is not tested.
                    for (size_t k = static_cast<size_t>(room); k < wide.size(); ++k)
                        ASSERT_EQ(kWideGuard, wide[k]) << row << " room " << room;
                }
                // Some of these rooms end inside a character. With U+20AC after 16 letters, 17 and
                // 18 bytes cut its three-byte sequence and must fail like any other short buffer.
                for (int room = 1; room <= nBytes; ++room) {
                    std::vector<char> narrow(static_cast<size_t>(room) + 4, kNarrowGuard);
                    SetLastError(ERROR_SUCCESS);
                    const int got = WideCharToMultiByte(piece.codePage, 0, units.data(), nUnits,
                                                        narrow.data(), room, nullptr, nullptr);
                    if (room == nBytes) {
                        ASSERT_EQ(nBytes, got) << row;
                        EXPECT_EQ(bytes, std::string(narrow.begin(), narrow.begin() + room)) << row;
                    } else {
                        ASSERT_EQ(0, got) << row << " room " << room;
                        EXPECT_EQ(ERROR_INSUFFICIENT_BUFFER, GetLastError())
                            << row << " room " << room;
                    }
                    for (size_t k = static_cast<size_t>(room); k < narrow.size(); ++k)
                        ASSERT_EQ(kNarrowGuard, narrow[k]) << row << " room " << room;
                }
            }
        }
    }
}

// The terminator is found wherever the string starts and ends relative to
// the blocks the search reads.
TEST(CodePage, TerminatorFoundAtEveryLengthAndAlignment) {
    std::vector<WCHAR> units(200, u'a');
    // Each step moves the source by one 16-bit unit, so the 32 starts cover 64 bytes of alignment.
    for (size_t start = 0; start < 32; ++start) {
        for (size_t length = 0; start + length < units.size(); ++length) {
            // The refill removes the previous round's terminator, which lies one unit earlier and
            // would end the search too soon. The loop condition keeps the new one inside the
            // vector.
            std::fill(units.begin(), units.end(), u'a');
            units[start + length] = 0;
            // A length of -1 makes the call look for the NUL and count it, so even an empty string
            // gives 1.
            EXPECT_EQ(static_cast<int>(length) + 1,
                      WideCharToMultiByte(CP_UTF8, 0, units.data() + start, -1, nullptr, 0, nullptr,
                                          nullptr))
                << "start " << start << ", length " << length;
        }
    }
}

// With a length of -1 the terminator is part of the input: it is converted, counted in the result
// and needs room in the buffer.
TEST(CodePage, TerminatedInputCountsAndConvertsTheNul) {
    const char utf8[] = "h\xC3\xA9";
    ASSERT_EQ(3, MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0));
    // Filled with ones so that the final NUL must have been written by the call and was not there
    // beforehand.
    WCHAR wide[3] = {1, 1, 1};
    ASSERT_EQ(3, MultiByteToWideChar(CP_UTF8, 0, utf8, -1, wide, 3));
    EXPECT_EQ(std::u16string(u"h\u00E9\0", 3), std::u16string(wide, 3));
    EXPECT_EQ(0, MultiByteToWideChar(CP_UTF8, 0, utf8, -1, wide, 2));  // no room for the NUL
    EXPECT_EQ(ERROR_INSUFFICIENT_BUFFER, GetLastError());

    // A sequence cut short by the terminator ends at it.
    ASSERT_EQ(2, MultiByteToWideChar(CP_UTF8, 0, "\xE2\x82", -1, wide, 3));
    // E2 82 becomes one U+FFFD, and the terminator is kept as a character of its own instead of
    // being consumed as the missing third byte. Only two units are compared, as the third is left
    // from the earlier call.
    EXPECT_EQ(std::u16string(u"\uFFFD\0", 2), std::u16string(wide, 2));

    ASSERT_EQ(4, WideCharToMultiByte(CP_UTF8, 0, u"h\u00E9", -1, nullptr, 0, nullptr, nullptr));
    char narrow[4] = {1, 1, 1, 1};
    ASSERT_EQ(4, WideCharToMultiByte(CP_UTF8, 0, u"h\u00E9", -1, narrow, 4, nullptr, nullptr));
    EXPECT_EQ(std::string("h\xC3\xA9\0", 4), std::string(narrow, 4));
    // The buffer has room for four bytes but the result is 3: the return value is the count
    // written, not the capacity.
    ASSERT_EQ(3, WideCharToMultiByte(kLatin1, 0, u"h\u00E9", -1, narrow, 4, nullptr, nullptr));
    EXPECT_EQ(std::string("h\xE9\0", 3), std::string(narrow, 3));
}

// Each case spoils one argument and keeps the others valid, so the error can be traced to that
// argument.
TEST(CodePage, BadArgumentsAreInvalidParameters) {
    WCHAR wide[4];
    char narrow[4];
    BOOL used = FALSE;
    struct Case {
        const char* row;
        // Holding the call as a function delays it until the loop has cleared last-error.
        std::function<int()> call;
    };
    // A null buffer is an error only together with a nonzero capacity; with 0 it is a size query.
    // Likewise -1 is the one negative source length accepted. The last two rows fail as bad
    // parameters, whereas unsupported flags give ERROR_INVALID_FLAGS.
    const Case cases[] = {
        {"MB null source", [&] { return MultiByteToWideChar(CP_UTF8, 0, nullptr, 1, wide, 4); }},
        {"MB zero length", [&] { return MultiByteToWideChar(CP_UTF8, 0, "a", 0, wide, 4); }},
        {"MB length below -1", [&] { return MultiByteToWideChar(CP_UTF8, 0, "a", -2, wide, 4); }},
        {"MB negative capacity", [&] { return MultiByteToWideChar(CP_UTF8, 0, "a", 1, wide, -1); }},
        {"MB null buffer with capacity",
         [&] { return MultiByteToWideChar(CP_UTF8, 0, "a", 1, nullptr, 4); }},
        {"WC null source",
         [&] { return WideCharToMultiByte(CP_UTF8, 0, nullptr, 1, narrow, 4, nullptr, nullptr); }},
        {"WC zero length",
         [&] { return WideCharToMultiByte(CP_UTF8, 0, u"a", 0, narrow, 4, nullptr, nullptr); }},
        {"WC negative capacity",
         [&] { return WideCharToMultiByte(CP_UTF8, 0, u"a", 1, narrow, -1, nullptr, nullptr); }},
        {"WC null buffer with capacity",
         [&] { return WideCharToMultiByte(CP_UTF8, 0, u"a", 1, nullptr, 4, nullptr, nullptr); }},
        {"WC default char with UTF-8",
         [&] { return WideCharToMultiByte(CP_UTF8, 0, u"a", 1, narrow, 4, "?", nullptr); }},
        {"WC used-default with UTF-8",
         [&] { return WideCharToMultiByte(CP_UTF8, 0, u"a", 1, narrow, 4, nullptr, &used); }},
    };
    for (const Case& c : cases) {
        SetLastError(ERROR_SUCCESS);
        EXPECT_EQ(0, c.call()) << c.row;
        EXPECT_EQ(ERROR_INVALID_PARAMETER, GetLastError()) << c.row;
    }
}

// Agrees with the CP_ACP row of the decode table: that row shows the conversion, this one the
// number reported to callers.
TEST(CodePage, AnsiCodePageIsUtf8) {
    EXPECT_EQ(static_cast<UINT>(CP_UTF8), GetACP());
}

// Checks the rule that the other tests rely on when they clear last-error first: success does not
// reset it. The second thread then shows that a new thread starts at ERROR_SUCCESS and that its
// own error does not reach this one.
TEST(LastErrorThreads, SuccessLeavesItAndEachThreadHasItsOwn) {
    SetLastError(1234);
    WCHAR wide[2];
    ASSERT_EQ(1, MultiByteToWideChar(CP_UTF8, 0, "a", 1, wide, 2));
    EXPECT_EQ(1234u, GetLastError());

    DWORD seenThere = 0;
    std::thread other([&] {
        seenThere = GetLastError();
        SetLastError(ERROR_ACCESS_DENIED);
    });
    // The join must come before the checks: seenThere is written by the other thread without a
    // lock, and only the join makes that write visible here.
    other.join();
    EXPECT_EQ(static_cast<DWORD>(ERROR_SUCCESS), seenThere);
    EXPECT_EQ(1234u, GetLastError());
}
