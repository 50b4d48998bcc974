// The charset engine over MLang and the Win32 code page functions. This
// Wine's IMLangConvertCharset::DoConversion answers E_NOTIMPL: under Wine the
// one-step path is checked for its failure report, on Windows for its result.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "backends/win32_test_support.h"
#include "data/data_buffer.h"
#include "support/recording_log.h"
#include "text/charset_convert.h"
#include "text/multi_lang_impl.h"
#include "text/string_buffer.h"

namespace {

// Runs charset conversions through a MultiLangImpl made afresh for each test, with a RecordingLog
// that collects what the conversions report. Most cases go through convert, which wraps the bytes
// in a StringBuffer, converts it in place and hands back the resulting bytes with the success
// flag. The apartment member is declared before the engine, so COM is initialised before the
// engine is created and uninitialised after it is destroyed. Tests that use the engine assert
// first that it exists, because it is dereferenced without a further check.
class Win32MultiLang : public ::testing::Test {
  protected:
    ComApartment apartment;
    RecordingLog log;
    std::unique_ptr<MultiLangImpl> engine{MultiLangImpl::create(&log)};

    // The length is taken from the buffer, not from a terminator, because UTF-16 text holds zero
    // bytes: "z" is 7A 00. After a failure the buffer's content is still returned, so a caller can
    // check that the text was left as it was.
    std::string convert(int32_t from, int32_t to, const std::string& text, bool* ok) {
        StringBuffer buffer(text.data(), static_cast<int32_t>(text.size()));
        *ok = engine->convertString(from, to, buffer, &log);
        return std::string(buffer.getString(), static_cast<size_t>(buffer.getSize()));
    }
};

TEST_F(Win32MultiLang, TheMultiLanguageObjectIsCreated) {
    ASSERT_NE(engine, nullptr);
    EXPECT_FALSE(log.has("E:Failed to create multi-language object."));
}

TEST_F(Win32MultiLang, UnicodeSidesUseTheWin32FunctionsAndMLangConverters) {
    ASSERT_NE(engine, nullptr);
    bool ok = false;
    // UTF-8 and ISO-8859-1 to and from UTF-16LE through the Win32 functions.
    EXPECT_EQ(convert(65001, 1200, "\xC3\xA9z", &ok), std::string("\xE9\0z\0", 4));
    EXPECT_TRUE(ok);
    EXPECT_EQ(convert(1200, 28591, std::string("\xE9\0z\0", 4), &ok), "\xE9z");
    EXPECT_TRUE(ok);
    // Shift-JIS to Unicode and Unicode to windows-1252 through MLang.
    EXPECT_EQ(convert(932, 1200, "\x82\xA0", &ok), std::string("\x42\x30", 2));  // HIRAGANA A
    EXPECT_TRUE(ok) << ::testing::PrintToString(log.lines);
    // A leading byte-order mark is no character of the text.
    EXPECT_EQ(convert(1200, 1252, std::string("\xFF\xFE\xAC\x20", 4), &ok), "\x80");  // EURO SIGN
    EXPECT_TRUE(ok) << ::testing::PrintToString(log.lines);
    // With equal code pages the bytes come back as given.
    EXPECT_EQ(convert(1200, 1200, "same", &ok), "same");
    EXPECT_TRUE(ok);
}

TEST_F(Win32MultiLang, LongTextsTakeTheTwoStepPath) {
    ASSERT_NE(engine, nullptr);
    // One repeat is six bytes of UTF-8 ("caf", C3 A9, a space), appended until the text is at
    // least kTwoStepThreshold bytes long.
    std::string text;
    while (text.size() < MultiLangImpl::kTwoStepThreshold) text += "caf\xC3\xA9 ";
    std::string expected;
    while (expected.size() * 6 < text.size() * 5) expected += "caf\xE9 ";
    bool ok = false;
    std::string latin = convert(65001, 28591, text, &ok);
    ASSERT_TRUE(ok) << ::testing::PrintToString(log.lines);
    // Each repeat shrinks from six bytes to five, as C3 A9 becomes E9. The text consists of whole
    // repeats, so the division leaves no remainder.
    EXPECT_EQ(latin.size(), text.size() / 6 * 5);
    EXPECT_EQ(latin.substr(0, 10), "caf\xE9 caf\xE9 ");
    EXPECT_EQ(latin.find('?'), std::string::npos);
}

TEST_F(Win32MultiLang, ShortTextsTakeTheOneStepPath) {
    ASSERT_NE(engine, nullptr);
    bool ok = false;
    std::string result = convert(65001, 28591, "\xC3\xA9", &ok);
    if (runningUnderWine()) {
        std::printf(
            "[ NOTE     ] this Wine's IMLangConvertCharset::DoConversion is E_NOTIMPL: "
            "checking the failure report\n");
        EXPECT_FALSE(ok);
        EXPECT_EQ(result, "\xC3\xA9") << "a failed conversion leaves the text alone";
        EXPECT_TRUE(log.has("E:1-Step charset conversion failed"));
        EXPECT_TRUE(log.has("D:fromCodePage=65001"));
        EXPECT_TRUE(log.has("D:toCodePage=28591"));
        EXPECT_TRUE(log.has("I:charset convert NOT successful"));
    } else {
        EXPECT_TRUE(ok);
        EXPECT_EQ(result, "\xE9");
        EXPECT_EQ(convert(28591, 65001, "\xE9", &ok), "\xC3\xA9");
        // The no-break space U+00A0 comes out as a plain space. The literal is split before the b
        // because a hex escape takes in every hex digit that follows it: \xA0b would be read as
        // one escape.
        EXPECT_EQ(convert(65001, 932,
                          "a\xC2\xA0"
                          "b",
                          &ok),
                  "a b");
    }
}

TEST_F(Win32MultiLang, AMissingCodePageFailsWithItsMessages) {
    ASSERT_NE(engine, nullptr);
    // MLang refuses the converter, or (this Wine) makes one that cannot
    // convert: either way the conversion fails with its messages.
    DataBuffer out;
    EXPECT_FALSE(engine->toUnicode(4711, "ab", 2, out, &log));
    EXPECT_TRUE(log.has("D:fromCodePage=4711"));
    EXPECT_TRUE(log.has("E:Failed to create Unicode coverter") ||
                log.has("E:Failed to convert to Unicode"))
        << ::testing::PrintToString(log.lines);
    EXPECT_EQ(out.getSize(), 0u);
    // Cleared so that messages of the call above cannot satisfy the checks below.
    log.lines.clear();
    // Two bytes are one UTF-16LE unit, the letter a.
    EXPECT_FALSE(engine->fromUnicode(4711, "a\0", 2, out, &log));
    EXPECT_TRUE(log.has("D:toCodePage=4711"));
    log.lines.clear();
    // Starts as true, so the EXPECT_FALSE below shows that convert wrote the flag.
    bool ok = true;
    EXPECT_EQ(convert(4711, 4712, "text", &ok), "text");
    EXPECT_FALSE(ok);
    EXPECT_TRUE(log.has("I:charset convert NOT successful"));
}

TEST_F(Win32MultiLang, CharsetConvertResolvesNamesOverTheEngine) {
    // Only the fixture's log and apartment serve here; the engine member is not handed over.
    CharsetConvert convert(&log);
    ASSERT_TRUE(convert.setFromCharset("utf-8", &log));
    ASSERT_TRUE(convert.setToCharset("unicode", &log));
    StringBuffer text("\xC3\xA9");
    ASSERT_TRUE(convert.convert(text, &log));
    EXPECT_EQ(std::string(text.getString(), 2), std::string("\xE9\0", 2));
    EXPECT_FALSE(convert.setToCharset("no-such-charset", &log));
    EXPECT_TRUE(log.has("E:TO Charset not recognized"));
}

}  // namespace
