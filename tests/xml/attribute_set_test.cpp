/*
 * Checks an ordered list of name and value pairs by filling a set, editing it and reading it back
 * by name, by index and as written markup. Names may repeat: lookups by name return the first
 * pair, value tests look at every pair of that name, and removal takes all of them. The last test
 * runs the same edits on a set made from one packed text and on one built by additions, expecting
 * equal results at each step.
 */
#include "xml/attribute_set.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "text/string_buffer.h"
#include "text/string_pair.h"

namespace {
std::string nameAt(const AttributeSet& s, int i) {
    // The buffer starts filled so that a failed lookup must clear it: an index out of range has to
    // give "", not "stale".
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
    // Both "a" pairs count, while an empty or null name adds nothing, so five calls leave three
    // pairs.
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
    // A null value or pattern stands for the empty one, so it matches "b".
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
    // Names and values lying end to end would read "xyxx" here. Removal has to go by pair
    // boundaries, or the value of "y" would be taken for a pair named "x".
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
    // Update drops both "a" pairs and appends one, so "b" comes first afterwards.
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
    // A value buffer made from null is still a usable buffer, with room for 100.
    EXPECT_EQ(q.valueBuffer().capacity(), 100);
}

// A set made whole (as the parser makes it) behaves as one built by
// additions, also once it grows out of its first block and when an added
// name or value is a view of its own bytes.
TEST(AttributeSet, MadeWholeThenEditedLikeAnyOther) {
    // Lengths alternate between name and value, three pairs in all: 1+1, 2+0 and 1+3 cut the 8
    // bytes into a="1", bb="" and a="x&y".
    const int32_t lengths[] = {1, 1, 2, 0, 1, 3};
    const char text[] = "a1bbax&y";
    std::unique_ptr<AttributeSet> made(AttributeSet::createFrom(lengths, 3, text, 8));
    AttributeSet built;
    built.add("a", "1");
    built.add("bb", "");
    built.add("a", "x&y");
    for (AttributeSet* s : {made.get(), &built}) {
        ASSERT_EQ(s->count(), 3);
        EXPECT_EQ(written(*s), " a=\"1\" bb=\"\" a=\"x&amp;y\"");
        int32_t len = 0;
        // Both arguments of the next call point into the set's own storage, so the bytes must be
        // copied before a block that is outgrown is let go.
        const char* own = s->valueBytes(2, &len);
        s->addBytes(s->nameBytes(1, nullptr), 2, own, len);  // grows out of the first block
        for (int i = 0; i < 20; ++i) s->add(("n" + std::to_string(i)).c_str(), "v");
        s->remove("a");
        s->update("bb", "new");
        // 3 + 1 + 20 pairs make 24. Removing "a" takes two, and the update replaces two "bb" pairs
        // by one at the end, which leaves 21 with "bb" at index 20.
        ASSERT_EQ(s->count(), 21);
        EXPECT_EQ(nameAt(*s, 0), "n0");
        StringBuffer v;
        EXPECT_TRUE(s->valueAt(20, v));
        EXPECT_STREQ(v.getString(), "new");
        EXPECT_FALSE(s->has("a"));
        EXPECT_TRUE(s->hasWithValue("n19", "v"));
        s->removeAll();
        EXPECT_EQ(s->count(), 0);
        s->add("z", "1");
        EXPECT_EQ(written(*s), " z=\"1\"");
    }
    std::unique_ptr<AttributeSet> none(AttributeSet::createFrom(nullptr, 0, nullptr, 0));
    EXPECT_EQ(none->count(), 0);
}
