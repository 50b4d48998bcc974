// GUID text form: the standard interface identifiers as text, round trips in
// either case, buffer sizes, rejected text, and comparisons.
#include <gtest/gtest.h>
#include <objbase.h>
#include <oleauto.h>

#include <string>

namespace {

// The text is 38 characters: 32 hex digits, 4 dashes and 2 braces. With the terminator that makes
// 39, which is also the value StringFromGUID2 returns on success.
std::u16string textOf(REFGUID guid) {
    OLECHAR buffer[39];
    EXPECT_EQ(39, StringFromGUID2(guid, buffer, 39));
    return std::u16string(buffer);
}

// Uses each hex digit, and its integer fields and byte array hold different values at each
// position within them, so a swapped byte or dropped digit changes the text.
const GUID kAllDigits = {
    0x01234567, 0x89AB, 0xCDEF, {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}};

}  // namespace

TEST(Guid, WellKnownIdentifiersAsText) {
    struct Case {
        const GUID* guid;
        const char16_t* text;
    };
    const Case cases[] = {
        {&GUID_NULL, u"{00000000-0000-0000-0000-000000000000}"},
        {&IID_IUnknown, u"{00000000-0000-0000-C000-000000000046}"},
        {&IID_IDispatch, u"{00020400-0000-0000-C000-000000000046}"},
        {&IID_IErrorInfo, u"{1CF2B120-547D-101B-8E65-08002B2BD119}"},
        {&IID_ICreateErrorInfo, u"{22F03340-547D-101B-8E65-08002B2BD119}"},
        {&IID_ISupportErrorInfo, u"{DF0B3D60-548F-101B-8E65-08002B2BD119}"},
        {&kAllDigits, u"{01234567-89AB-CDEF-0123-456789ABCDEF}"},
    };
    // Each row is checked in both directions: formatting the GUID must give the text, and parsing
    // the text must give the GUID back.
    for (const Case& c : cases) {
        EXPECT_EQ(std::u16string(c.text), textOf(*c.guid));
        CLSID parsed;
        ASSERT_EQ(S_OK, CLSIDFromString(c.text, &parsed)) << textOf(*c.guid).size();
        EXPECT_EQ(*c.guid, parsed);
    }
}

// Formatting produces upper case, so lower and mixed case are covered here with the parser alone.
// Both spellings must give the same value as the upper-case form.
TEST(Guid, ParsingIgnoresHexCase) {
    CLSID parsed;
    ASSERT_EQ(S_OK, CLSIDFromString(u"{01234567-89ab-cdef-0123-456789abcdef}", &parsed));
    EXPECT_EQ(kAllDigits, parsed);
    ASSERT_EQ(S_OK, CLSIDFromString(u"{01234567-89aB-CdEf-0123-456789AbCdEf}", &parsed));
    EXPECT_EQ(kAllDigits, parsed);
}

TEST(Guid, TextNeedsThirtyNineCharacters) {
    OLECHAR buffer[40];
    // Index 38 is just past the 38 characters offered to the first call, and is where the
    // terminator goes when the call succeeds. The marker therefore reveals a write beyond the
    // given size, and later becomes 0 when 40 characters are offered.
    buffer[38] = u'x';
    EXPECT_EQ(0, StringFromGUID2(kAllDigits, buffer, 38));
    EXPECT_EQ(u'x', buffer[38]);  // nothing written
    EXPECT_EQ(0, StringFromGUID2(kAllDigits, nullptr, 39));
    EXPECT_EQ(39, StringFromGUID2(kAllDigits, buffer, 40));
    EXPECT_EQ(0, buffer[38]);
}

TEST(Guid, MalformedTextIsRejected) {
    const char16_t* bad[] = {
        u"",
        u"01234567-89AB-CDEF-0123-456789ABCDEF",     // no braces
        u"{01234567-89AB-CDEF-0123-456789ABCDEF",    // no closing brace
        u"{01234567-89AB-CDEF-0123-456789ABCDEF}x",  // trailing text
        u"{01234567-89AB-CDEF-0123-456789ABCDE}",    // one digit short
        u"{0123456G-89AB-CDEF-0123-456789ABCDEF}",   // not hex
        u"{012345678-9AB-CDEF-0123-456789ABCDEF}",   // dash misplaced
        u"{01234567-89AB-CDEF-0123+456789ABCDEF}",   // wrong separator
        u"{01234567-89AB-CDEF-0123-456789AB CDEF}",  // blank inside
        u"Orvalex.Xml",                              // a ProgID
    };
    for (const char16_t* text : bad) {
        // Filled with a valid GUID before each call, so GUID_NULL afterwards proves that a failed
        // parse clears the output rather than leaving the old value.
        CLSID parsed = kAllDigits;
        EXPECT_EQ(CO_E_CLASSSTRING, CLSIDFromString(text, &parsed)) << std::u16string(text).size();
        EXPECT_EQ(GUID_NULL, parsed);
    }
    CLSID parsed = kAllDigits;
    // A null text counts as a request for GUID_NULL and succeeds, whereas the empty string in the
    // table above is malformed. A null output is an error even when the text is well formed.
    EXPECT_EQ(S_OK, CLSIDFromString(nullptr, &parsed));
    EXPECT_EQ(GUID_NULL, parsed);
    EXPECT_EQ(E_INVALIDARG, CLSIDFromString(u"{01234567-89AB-CDEF-0123-456789ABCDEF}", nullptr));
}

TEST(Guid, ComparisonCoversEveryByte) {
    EXPECT_TRUE(IsEqualGUID(kAllDigits, kAllDigits));
    // Flips one bit in a different byte on each of the 16 rounds. A comparison that skipped a byte
    // would call the two equal, and the message would give that byte's index.
    for (size_t byte = 0; byte < sizeof(GUID); ++byte) {
        // A fresh copy each round, so exactly one byte differs from kAllDigits.
        GUID other = kAllDigits;
        reinterpret_cast<unsigned char*>(&other)[byte] ^= 0x10;
        EXPECT_FALSE(IsEqualIID(kAllDigits, other)) << byte;
        EXPECT_FALSE(IsEqualCLSID(kAllDigits, other)) << byte;
        EXPECT_TRUE(kAllDigits != other) << byte;
        EXPECT_FALSE(kAllDigits == other) << byte;
    }
}
