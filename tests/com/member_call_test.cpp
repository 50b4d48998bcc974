// ArgumentText: string arguments read exactly as the buffer conversion
// (StringBuffer from a BSTR, trimmed when asked) reads them, whether they
// are copied in place or converted.
#include "com/member_call.h"

#include <gtest/gtest.h>
#include <oleauto.h>

#include <string>

namespace {
// The length is passed along, so units with an embedded zero reach the BSTR whole instead of
// ending there. The cast relies on OLECHAR being 16 bits wide, like char16_t.
BSTR wide(const std::u16string& units) {
    return SysAllocStringLen(reinterpret_cast<const OLECHAR*>(units.data()),
                             static_cast<UINT>(units.size()));
}

std::string throughBuffer(BSTR text, bool trimmed) {
    StringBuffer b(text);
    if (trimmed) b.trim();
    return b.getString();
}
}  // namespace

TEST(ArgumentText, ReadsAsTheBufferConversion) {
    // Mixes plain ASCII, non-ASCII letters, an embedded zero and an unpaired surrogate, with
    // lengths of 63 and 64 units side by side, so that copying and converting are both exercised.
    const std::u16string cases[] = {
        u"",
        u"qty",
        u"  qty \t\r\n",
        u" \t ",
        u"*zulu*",
        u" a b ",
        std::u16string(62, u'x') + u" ",
        std::u16string(63, u'x'),
        std::u16string(64, u'x'),
        u"  " + std::u16string(70, u'y') + u"  ",
        u"caf\u00e9",
        u" \u65e5\u672c ",
        u"x\u0080",
        std::u16string(u"ab\0cd", 5),
        std::u16string(u"  \0  ", 5),
        u"bad\xd800half",
        u"\x7f\x01",
    };
    for (const std::u16string& units : cases) {
        BSTR text = wide(units);
        for (bool trimmed : {false, true}) {
            ArgumentText argument(text, trimmed);
            EXPECT_EQ(argument.text(), throughBuffer(text, trimmed))
                << "case of " << units.size() << " units, trimmed " << trimmed;
        }
        // argument is gone by now, so the BSTR is freed only after its last reader.
        SysFreeString(text);
    }
    for (bool trimmed : {false, true}) EXPECT_STREQ(ArgumentText(nullptr, trimmed).text(), "");
}
