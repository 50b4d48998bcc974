#include <gtest/gtest.h>

#include <string>

#include "text/string_buffer.h"
#include "xml/attribute_set.h"
#include "xml/string_pair.h"

namespace {
std::string nameAt(const AttributeSet& s, int i) {
    StringBuffer out("stale");
    s.nameAt(i, out);
    return out.getString();
}
std::string written(const AttributeSet& s) {
    StringBuffer out;
    s.write(out);
    return out.getString();
}
}  // namespace

TEST(AttributeSet, OrderDuplicatesAndLookups) {
    AttributeSet s;
    s.add("a", "1");
    s.add("b", "");
    s.add("a", "2");
    s.add("", "ignored");
    s.add(nullptr, "ignored");
    EXPECT_EQ(s.count(), 3);
    StringBuffer v;
    EXPECT_TRUE(s.valueOf("a", v));
    EXPECT_STREQ(v.getString(), "1");
    EXPECT_EQ(nameAt(s, 2), "a");
    EXPECT_TRUE(s.valueAt(1, v));
    EXPECT_STREQ(v.getString(), "");
    StringBuffer stale("stale");
    EXPECT_FALSE(s.valueAt(5, stale));
    EXPECT_STREQ(stale.getString(), "");
    EXPECT_EQ(nameAt(s, -1), "");
    EXPECT_FALSE(s.valueOf("", v));
    EXPECT_FALSE(s.has("A"));  // case-sensitive
    EXPECT_TRUE(s.has("b"));
}

TEST(AttributeSet, ValueTests) {
    AttributeSet s;
    s.add("a", "1");
    s.add("b", "");
    s.add("a", "12");
    EXPECT_TRUE(s.hasWithValue("a", "12"));  // the second "a"
    EXPECT_FALSE(s.hasWithValue("a", "123"));
    EXPECT_TRUE(s.hasWithValue("b", ""));
    EXPECT_TRUE(s.hasWithValue("b", nullptr));
    EXPECT_TRUE(s.hasMatching("a", "1*"));
    EXPECT_TRUE(s.hasMatching("a", "*2"));
    EXPECT_FALSE(s.hasMatching("a", "3*"));
    EXPECT_TRUE(s.hasMatching("b", nullptr));
    std::string longValue(2000, 'x');
    s.add("long", longValue.c_str());
    EXPECT_TRUE(s.hasMatching("long", "x*x"));
}

TEST(AttributeSet, RemoveKeepsOthersWhole) {
    AttributeSet s;
    s.add("a", "1");
    s.add("b", "");
    s.add("a", "2");
    s.remove("a");
    ASSERT_EQ(s.count(), 1);
    EXPECT_EQ(nameAt(s, 0), "b");

    // an empty value followed by a value that spells the removed name
    AttributeSet t;
    t.add("x", "");
    t.add("y", "x");
    t.add("x", "");
    t.remove("x");
    ASSERT_EQ(t.count(), 1);
    StringBuffer n, v;
    EXPECT_TRUE(t.pairAt(0, n, v));
    EXPECT_STREQ(n.getString(), "y");
    EXPECT_STREQ(v.getString(), "x");
    t.remove("missing");
    t.remove(nullptr);
    EXPECT_EQ(t.count(), 1);
    t.removeAll();
    EXPECT_EQ(t.count(), 0);
    t.add("z", "1");
    EXPECT_EQ(t.count(), 1);
}

TEST(AttributeSet, UpdateMovesToTheEnd) {
    AttributeSet s;
    s.add("a", "1");
    s.add("b", "2");
    s.add("a", "3");
    s.update("a", "4");
    ASSERT_EQ(s.count(), 2);
    EXPECT_EQ(written(s), " b=\"2\" a=\"4\"");
}

TEST(AttributeSet, WriteEscapesValuesOnly) {
    AttributeSet s;
    s.add("q", "say \"x\" & <y>");
    s.add("e", "");
    EXPECT_EQ(written(s), " q=\"say &quot;x&quot; &amp; &lt;y&gt;\" e=\"\"");
}

TEST(StringPair, MissingPartsReadEmpty) {
    StringPair p("", "v");
    EXPECT_STREQ(p.name(), "");
    EXPECT_STREQ(p.value(), "v");
    p.nameBuffer().append("n");
    EXPECT_STREQ(p.name(), "n");
    StringPair q(nullptr, nullptr);
    EXPECT_STREQ(q.value(), "");
    EXPECT_EQ(q.valueBuffer().capacity(), 100);
}
