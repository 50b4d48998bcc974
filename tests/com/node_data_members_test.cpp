/*
 * Exercises the data a node carries, its tag, content, CDATA flag and attribute list, through the
 * COM interface. The helpers call a getter and turn the BSTR it hands out into a std::string, so
 * the tests compare UTF-8 text. Each test starts on a fresh object and then depends on its own
 * order of calls, because later expectations count what earlier calls stored.
 */
#include <gtest/gtest.h>

#include "support/com_helpers.h"
#include "xml/tree_node.h"

namespace {
std::string contentOf(IOrvalexXml* node) {
    BSTR b = nullptr;
    node->get_Content(&b);
    return take(b);
}
LONG numAttributes(IOrvalexXml* node) {
    LONG n = -1;
    node->get_NumAttributes(&n);
    return n;
}
std::string attrValue(IOrvalexXml* node, const char* name) {
    Bstr n(name);
    BSTR v = nullptr;
    EXPECT_EQ(node->GetAttrValue(n, &v), S_OK);
    return take(v);
}
}  // namespace

TEST(NodeDataMembers, TagIsCleaned) {
    struct Case {
        const char* in;
        const char* out;
    };
    // Outer blanks, CR, LF, angle brackets and slashes go, while an inner space becomes an
    // underscore and an inner tab stays: "  a b/ " gives "a_b".
    const Case cases[] = {
        {"  a b/ ", "a_b"},   {"", ""},         {"<x>", "x"},
        {"\ta\tb\t", "a\tb"}, {"x\r\ny", "xy"}, {"caf\xC3\xA9", "caf\xC3\xA9"},
        {" / ", ""},
    };
    NodeRef a;
    for (const Case& c : cases) {
        Bstr t(c.in);
        EXPECT_EQ(a->put_Tag(t), S_OK);
        EXPECT_EQ(tagOf(a.get()), c.out) << c.in;
    }
}

TEST(NodeDataMembers, ContentLosesControlCharactersOnPutOnly) {
    NodeRef a;
    EXPECT_EQ(contentOf(a.get()), "");
    EXPECT_NE(a.impl()->heldNode()->contentIfAny(), nullptr);  // created by the getter
    // build the value with a byte 7 and a tab in UTF-16 directly
    const char16_t raw[] = {u'a', 7, u'\t', u'b', 0x00e9, 0};
    BSTR rawB = SysAllocString(raw);
    a->put_Content(rawB);
    SysFreeString(rawB);
    EXPECT_EQ(contentOf(a.get()), "a\tb\xC3\xA9");
    a->AppendToContent(rawB = SysAllocString(raw));
    SysFreeString(rawB);
    // The literal is split because a hex escape takes in all hex digits that follow, so the next
    // "a" would become part of the escape before it.
    EXPECT_EQ(contentOf(a.get()), std::string("a\tb\xC3\xA9"
                                              "a\x07\tb\xC3\xA9"));
    Bstr empty("");
    a->AppendToContent(empty);
    // Put stored 5 bytes (a, tab, b and two for the accented letter), append added 6 because it
    // keeps byte 7, and the empty append added none.
    EXPECT_EQ(contentOf(a.get()).size(), 11u);
}

TEST(NodeDataMembers, CdataFlag) {
    NodeRef a;
    LONG v = -1;
    a->get_Cdata(&v);
    EXPECT_EQ(v, 0);
    a->put_Cdata(-5);
    a->get_Cdata(&v);
    EXPECT_EQ(v, 1);
    a->put_Cdata(0);
    a->get_Cdata(&v);
    EXPECT_EQ(v, 0);
}

TEST(NodeDataMembers, AttributeLifecycle) {
    NodeRef a;
    Bstr x(" x "), one("1"), two("2"), xs("x");
    a->AddAttribute(x, one);
    a->AddAttribute(xs, two);
    EXPECT_EQ(numAttributes(a.get()), 2);
    EXPECT_EQ(attrValue(a.get(), " x\t"), "1");
    Bstr y("y"), three("3");
    a->AddAttribute(y, three);
    Bstr x3("3");
    // The list is x, x, y here; the update drops both x entries and puts one new x at the end, so
    // y moves to index 0 and x sits at index 1.
    a->UpdateAttribute(xs, x3);
    ASSERT_EQ(numAttributes(a.get()), 2);
    BSTR name = nullptr;
    a->GetAttributeName(1, &name);
    EXPECT_EQ(take(name), "x");
    BSTR value = nullptr;
    // An index past the end is no error here and gives an empty string, unlike GetAttributeName,
    // which returns E_FAIL.
    EXPECT_EQ(a->GetAttributeValue(2, &value), S_OK);
    EXPECT_EQ(take(value), "");
    EXPECT_EQ(a->GetAttributeValue(0, &value), S_OK);
    EXPECT_EQ(take(value), "3");
    EXPECT_EQ(attrValue(a.get(), "missing"), "");
    Bstr missing("nope");
    EXPECT_EQ(a->RemoveAttribute(missing), S_OK);
    Bstr yTrim(" y ");
    a->RemoveAttribute(yTrim);
    EXPECT_EQ(numAttributes(a.get()), 1);
    Bstr blank("   ");
    a->AddAttribute(blank, one);  // empty after trimming: nothing added
    EXPECT_EQ(numAttributes(a.get()), 1);
    a->RemoveAllAttributes();
    EXPECT_EQ(numAttributes(a.get()), 0);
    EXPECT_EQ(a->GetAttributeName(0, &name), E_FAIL);
    takeErrorInfo();
}

TEST(NodeDataMembers, HasAttrWithValueIsExact) {
    NodeRef a;
    Bstr k("k"), one("1"), twelve("12"), e("e"), empty("");
    a->AddAttribute(k, one);
    a->AddAttribute(e, empty);
    LONG r = -1;
    a->HasAttrWithValue(k, twelve, &r);
    EXPECT_EQ(r, 0);
    a->HasAttrWithValue(k, one, &r);
    EXPECT_EQ(r, 1);
    a->HasAttrWithValue(e, nullptr, &r);  // a null value reads as empty
    EXPECT_EQ(r, 1);
}

TEST(NodeDataMembers, UpdateAttributeKeepsBlanks) {
    NodeRef a;
    Bstr name(" n "), value(" v ");
    a->UpdateAttribute(name, value);
    BSTR got = nullptr;
    a->GetAttributeName(0, &got);
    EXPECT_EQ(take(got), " n ");
    a->GetAttributeValue(0, &got);
    EXPECT_EQ(take(got), " v ");
}

TEST(NodeDataMembers, HostileArgumentsGiveResultsNotCrashes) {
    NodeRef a;
    // UTF-16 with an embedded NUL: the argument ends at the NUL
    const char16_t withNul[] = {u't', 0, u'x', 0};
    // SysAllocString would stop at the NUL, so the length is passed to carry all three units into
    // the BSTR.
    BSTR t = SysAllocStringLen(withNul, 3);
    a->put_Tag(t);
    EXPECT_EQ(tagOf(a.get()), "t");
    Bstr high("\xC3\xBF\xC2\x80name"), value("\xE2\x82\xAC");
    a->put_Tag(high);
    EXPECT_EQ(tagOf(a.get()), "\xC3\xBF\xC2\x80name");
    a->AddAttribute(high, value);
    EXPECT_EQ(attrValue(a.get(), "\xC3\xBF\xC2\x80name"), "\xE2\x82\xAC");
    a->AddAttribute(t, value);
    SysFreeString(t);
    // Two attributes are stored by now, so 2 is the first index past the end; the other values
    // cover negative indexes and both ends of the LONG range.
    for (LONG index : {LONG(-2147483647 - 1), LONG(-1), LONG(2), LONG(2147483647)}) {
        BSTR out = nullptr;
        EXPECT_EQ(a->GetAttributeName(index, &out), E_FAIL) << index;
        EXPECT_EQ(a->GetAttributeValue(index, &out), S_OK);
        EXPECT_EQ(take(out), "");
        EXPECT_EQ(
            takeErrorInfo().description,
            "(GetAttributeName)\nNo attribute at this index\nindex: " + std::to_string(index));
    }
}
