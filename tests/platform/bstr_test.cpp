// BSTR allocation: the length prefix, the terminator, embedded NULs, null
// handling and lengths too large to represent.
#include <gtest/gtest.h>
#include <oleauto.h>

#include <cstring>

#include "platform/automation_test_support.h"

using platform_test::ScopedBstr;
using platform_test::textOf;

namespace {

UINT prefixOf(BSTR s) {
    UINT count;
    std::memcpy(&count, reinterpret_cast<const char*>(s) - sizeof count, sizeof count);
    return count;
}

}  // namespace

TEST(Bstr, PrefixHoldsTheByteCountAndTheTextIsTerminated) {
    ScopedBstr s(u"h\u00E9llo");
    ASSERT_NE(nullptr, s.get());
    EXPECT_EQ(10u, prefixOf(s.get()));
    EXPECT_EQ(5u, SysStringLen(s.get()));
    EXPECT_EQ(10u, SysStringByteLen(s.get()));
    EXPECT_EQ(0, s.get()[5]);
    EXPECT_EQ(u"h\u00E9llo", textOf(s.get()));
}

TEST(Bstr, EmbeddedNulsAreKept) {
    const char16_t source[] = u"a\0b\0";
    BSTR s = SysAllocStringLen(source, 4);
    ASSERT_NE(nullptr, s);
    EXPECT_EQ(4u, SysStringLen(s));
    EXPECT_EQ(std::u16string(source, 4), textOf(s));
    EXPECT_EQ(0, s[4]);

    // Reallocation keeps them too.
    ASSERT_TRUE(SysReAllocStringLen(&s, u"x\0y", 3));
    EXPECT_EQ(std::u16string(u"x\0y", 3), textOf(s));
    SysFreeString(s);
}

TEST(Bstr, NullSourcesAndNullStrings) {
    EXPECT_EQ(nullptr, SysAllocString(nullptr));
    EXPECT_EQ(0u, SysStringLen(nullptr));
    EXPECT_EQ(0u, SysStringByteLen(nullptr));
    SysFreeString(nullptr);

    ScopedBstr empty(u"");
    ASSERT_NE(nullptr, empty.get());
    EXPECT_EQ(0u, SysStringLen(empty.get()));
    EXPECT_EQ(0, empty.get()[0]);

    // A null source gives zeroed content of the requested length.
    ScopedBstr zeroed(SysAllocStringLen(nullptr, 3));
    ASSERT_NE(nullptr, zeroed.get());
    EXPECT_EQ(std::u16string(3, u'\0'), textOf(zeroed.get()));
}

TEST(Bstr, ByteLengthsMayBeOdd) {
    ScopedBstr s(SysAllocStringByteLen("abc", 3));
    ASSERT_NE(nullptr, s.get());
    EXPECT_EQ(3u, SysStringByteLen(s.get()));
    EXPECT_EQ(1u, SysStringLen(s.get()));
    EXPECT_EQ(0, std::memcmp(s.get(), "abc\0\0", 5));  // bytes, then a 16-bit NUL

    ScopedBstr zeroed(SysAllocStringByteLen(nullptr, 5));
    ASSERT_NE(nullptr, zeroed.get());
    EXPECT_EQ(0, std::memcmp(zeroed.get(), "\0\0\0\0\0\0\0", 7));
}

TEST(Bstr, ReallocationReplacesKeepsOrFails) {
    BSTR s = SysAllocString(u"first");
    ASSERT_TRUE(SysReAllocString(&s, u"second one"));
    EXPECT_EQ(u"second one", textOf(s));

    // The source may be part of the string being replaced.
    ASSERT_TRUE(SysReAllocString(&s, s + 7));
    EXPECT_EQ(u"one", textOf(s));
    ASSERT_TRUE(SysReAllocStringLen(&s, s + 1, 2));
    EXPECT_EQ(u"ne", textOf(s));

    // Without a source the old characters are kept and new ones zeroed.
    ASSERT_TRUE(SysReAllocStringLen(&s, nullptr, 4));
    EXPECT_EQ(std::u16string(u"ne\0\0", 4), textOf(s));
    ASSERT_TRUE(SysReAllocStringLen(&s, nullptr, 1));
    EXPECT_EQ(u"n", textOf(s));

    EXPECT_FALSE(SysReAllocString(nullptr, u"x"));
    EXPECT_FALSE(SysReAllocStringLen(nullptr, u"x", 1));
    EXPECT_FALSE(SysReAllocStringLen(&s, nullptr, 0x80000000u));
    EXPECT_EQ(u"n", textOf(s));  // unchanged by the failure
    SysFreeString(s);
}

TEST(Bstr, LengthsBeyondThirtyTwoBitsGiveNull) {
    const UINT tooLong[] = {0xFFFFFFFFu, 0x80000000u, 0x7FFFFFFDu};
    for (UINT length : tooLong) {
        EXPECT_EQ(nullptr, SysAllocStringLen(nullptr, length)) << length;
    }
    EXPECT_EQ(nullptr, SysAllocStringByteLen(nullptr, 0xFFFFFFFFu));
    EXPECT_EQ(nullptr, SysAllocStringByteLen(nullptr, 0xFFFFFFFAu));
}
