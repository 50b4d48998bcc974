/*
 * Checks how a charset name becomes a code page number. A name is copied into a StringBuffer,
 * normalizeCharsetName rewrites it in place, and charsetToCodePage looks up the result; normalized
 * and resolve wrap the first step and the whole path for the tests. Expected values come from the
 * reference table or from hand-written cases. Some tests skip the rewriting and query the lookup
 * directly, so a failure there points at the table rather than the rules.
 */
#include "text/charset_names.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>

#include "text/charset_reference_table.h"
#include "text/string_buffer.h"

namespace {

std::string normalized(const char* name) {
    StringBuffer text(name);
    normalizeCharsetName(text);
    // Pointer and size are both passed, so a zero byte inside the buffer would be kept instead of
    // ending the result early.
    return std::string(text.getString(), static_cast<size_t>(text.getSize()));
}

int32_t resolve(const char* name) {
    StringBuffer text(name);
    return charsetToCodePage(normalizeCharsetName(text));
}

}  // namespace

// A rewritten name can lose its own table row: "x-mac-arabic" becomes "x-mac-iso-8859-6", which no
// row has, so 0 is expected although the reference lists 10004.
TEST(CharsetNames, EveryTableNameResolvesThroughNormalisation) {
    // Names that the rewriting rules turn into another name, which then
    // resolves on its own (to another page, or to nothing).
    const std::map<std::string, int32_t> rewritten = {
        {"cp367", 1252},
        {"iso-ir-6", 1252},
        {"korean", 51949},
        {"csibmthai", 874},
        {"ibm-thai", 874},
        {"x-mac-thai", 874},
        {"csisolatin1", 0},
        {"csisolatin2", 0},
        {"csisolatin4", 0},
        {"csisolatinarabic", 0},
        {"csisolatincyrillic", 0},
        {"csisolatingreek", 0},
        {"csisolatinhebrew", 0},
        {"cskoi8r", 0},
        {"ebcdic-cyrillic", 0},
        {"greek8", 0},
        {"x-chinese-cns", 0},
        {"x-chinese-eten", 0},
        {"x-ebcdic-koreanextended", 0},
        {"x-euc", 0},
        {"x-mac-arabic", 0},
        {"x-mac-chinesesimp", 0},
        {"x-mac-chinesetrad", 0},
        {"x-mac-cyrillic", 0},
        {"x-mac-greek", 0},
        {"x-mac-hebrew", 0},
        {"x-mac-korean", 0},
    };
    const std::map<std::string, int32_t> reference = referenceCharsetNames();
    // A name listed twice collapses into one map key, so this count also catches duplicates in the
    // reference text. It must change whenever a name is added or removed.
    ASSERT_EQ(reference.size(), 398u);
    for (const auto& [name, codePage] : reference) {
        auto override = rewritten.find(name);
        int32_t expected = override == rewritten.end() ? codePage : override->second;
        EXPECT_EQ(resolve(name.c_str()), expected) << name;
    }
}

// Equal counts, a reference hit for each entry and strictly rising names together prove that both
// tables hold the same set; without the order check a repeated entry could hide an absent one.
TEST(CharsetNames, TableMatchesTheReferenceAndIsSorted) {
    const std::map<std::string, int32_t> reference = referenceCharsetNames();
    ASSERT_EQ(kCharsetNameCount, static_cast<int32_t>(reference.size()));
    for (int32_t i = 0; i < kCharsetNameCount; ++i) {
        const CharsetNameEntry& entry = kCharsetNameTable[i];
        auto hit = reference.find(entry.name);
        ASSERT_NE(hit, reference.end()) << entry.name;
        EXPECT_EQ(entry.codePage, hit->second) << entry.name;
        if (i > 0) {
            // The order is by byte value, as strcmp sees it: "iso-8859-15" comes before
            // "iso-8859-1:1987" because '5' is less than ':'.
            EXPECT_LT(std::strcmp(kCharsetNameTable[i - 1].name, entry.name), 0) << entry.name;
        }
    }
}

// Names go in without normalisation, so "cp367" gives its table value 20127 here, while the full
// path gives 1252.
TEST(CharsetNames, CommonNameShortcutAgreesWithTheTable) {
    for (int32_t i = 0; i < kCharsetNameCount; ++i) {
        const char* name = kCharsetNameTable[i].name;
        EXPECT_EQ(charsetToCodePage(name),
                  charsetTableLookup(name, static_cast<int32_t>(std::strlen(name))))
            << name;
    }
}

TEST(CharsetNames, NormalisationAndLookup) {
    const struct {
        const char* name;
        // 0 means that no code page was found. A "windows-" number needs no table row:
        // "windows-932" gives 932, and 2147483647 is the largest value an int32_t holds.
        int32_t codePage;
    } cases[] = {
        {"ISO_8859-1", 28591},
        {" Latin1 ", 28591},
        {"\t\r\nlatin1\n", 28591},
        {"iso8859_1", 28591},
        {"Shift_JIS", 932},
        {"UTF-8", 65001},
        {"UTF8", 0},
        {"x-cp20001", 20001},
        {"windows-932", 932},
        {"koi", 20866},
        {"KOI8", 20866},
        {"koi8-ru", 21866},
        {"korean", 51949},
        {"cp367", 1252},
        {"iso-ir-6", 1252},
        {"ascii", 20127},
        {"US-ASCII", 20127},
        {"x-unicode-2-0-utf-8", 65001},
        {"utf-16", 1200},
        {"ucs-4", 0},
        {"x-mac-arabic", 0},
        {"x-mac-japanese", 10001},
        {"", 0},
        {"   ", 0},
        // Replace rules work anywhere in the name, and only once.
        {"my-latin1", 0},
        {"iso8859-15", 28605},
        // Contains rules take over the whole name.
        {"some utf-7 variant", 65000},
        {"vietnamese", 1258},
        {"thai-tis", 874},
        {"cp874", 874},
        // The number after "windows-" stops at the first non-digit.
        {"windows-1252x", 1252},
        {"windows-28597.1", 28597},
        {"windows-", 0},
        {"windows-x1", 0},
        {"WINDOWS-65001", 65001},
        // A number too large for a code page is no code page.
        {"windows-99999999999", 0},
        {"windows-2147483647", 2147483647},
        {"unknown-charset", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(resolve(c.name), c.codePage) << '"' << c.name << '"';
}

TEST(CharsetNames, NormalisedForms) {
    const struct {
        const char* name;
        // The exact text after rewriting, which shows a wrong rule even where the lookup would
        // give 0 either way.
        const char* form;
    } cases[] = {
        {"  ISO_8859-1 ", "iso-8859-1"},
        {"x-cp1250", "windows-1250"},
        {"x-mac-arabic", "x-mac-iso-8859-6"},
        {"CSISOLatin1", "csisoiso-8859-1"},
        {"koi8", "koi8-r"},
        {"koi8-r-koi8", "koi8-r-koi8"},
        {"unicode-1-1-UTF-7", "utf-7"},
        {"x-euc-jp", "euc-jp"},
        {"iso-ir-6us", "us-ascii"},
    };
    for (const auto& c : cases) EXPECT_EQ(normalized(c.name), c.form) << c.name;
}

// The buffer holds 5 + 1 + 1 = 7 bytes. A comparison that stopped at the zero byte would see
// "utf-8" and wrongly answer 65001, so lookups must respect the length.
TEST(CharsetNames, NamesWithNulBytesAreNotRecognised) {
    StringBuffer name("utf-8", 5);
    name.appendChar('\0');
    name.append("x");
    EXPECT_EQ(charsetToCodePage(name), 0);
    EXPECT_EQ(charsetTableLookup("utf-8\0x", 7), 0);
    EXPECT_EQ(charsetTableLookup("utf-8", 5), 65001);
    EXPECT_EQ(charsetToCodePage(static_cast<const char*>(nullptr)), 0);
}
