/*
 * Converts trees in place with convertTreeEncoding and compares the resulting bytes. The source
 * charset is read from the declaration at the root, and the call then writes the requested name
 * there, so a second call can convert back. The small helpers copy buffers into std::string, and
 * the tests cover a round trip, unknown charset names and a very deep tree.
 */
#include "xml/tree_encoding.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/recording_log.h"
#include "text/string_buffer.h"
#include "xml/tree_node.h"
#include "xml/xml_parser.h"

namespace {

const std::string kEAcuteUtf8 = "\xC3\xA9";

// Copies by size instead of stopping at a terminator, because UTF-16 text such as "a\0b\0" has a
// zero byte after its first letter.
std::string bytesOf(const StringBuffer& text) {
    return std::string(text.getString(), static_cast<size_t>(text.getSize()));
}

TreeNode* parse(const std::string& xml) {
    StringBuffer text(xml.data(), static_cast<int32_t>(xml.size()));
    return parseText(text, nullptr);
}

std::string declared(const TreeNode* node) {
    StringBuffer value;
    getDeclarationAttr(node, "encoding", value);
    return bytesOf(value);
}

std::string attrName(const TreeNode* node, int32_t i) {
    StringBuffer name;
    node->getAttributeName(i, name);
    return bytesOf(name);
}

std::string attrValue(const TreeNode* node, int32_t i) {
    StringBuffer value;
    node->getAttributeValue(i, value);
    return bytesOf(value);
}

std::string contentOf(const TreeNode* node) {
    const StringBuffer* content = node->contentIfAny();
    return content ? bytesOf(*content) : "";
}

}  // namespace

TEST(ConvertTreeEncoding, ConvertsContentAndAttributesOfTheWholeTree) {
    // Byte 0x80 is the euro sign in windows-1252 but a control character in latin1, so its three
    // UTF-8 bytes E2 82 AC show that the declared charset was really used.
    std::unique_ptr<TreeNode> root(
        parse("<?xml version=\"1.0\" encoding=\"windows-1252\"?>"
              "<r\xE9 a=\"\xE9\" b=\"x\">caf\xE9<c n\xE9=\"\x80\">\xE8</c></r\xE9>"));
    ASSERT_NE(root, nullptr);
    RecordingLog log;
    // Any node of the tree will do: the walk starts at the root.
    EXPECT_TRUE(convertTreeEncoding(root->childAt(0), "utf-8", &log));
    EXPECT_TRUE(log.lines.empty());
    EXPECT_EQ(std::string(root->getTag()), "r\xE9");  // tags are not converted
    EXPECT_EQ(contentOf(root.get()), "caf\xC3\xA9");
    EXPECT_EQ(attrName(root.get(), 0), "a");
    EXPECT_EQ(attrValue(root.get(), 0), "\xC3\xA9");
    EXPECT_EQ(attrName(root.get(), 1), "b");
    const TreeNode* child = root->childAt(0);
    EXPECT_EQ(attrName(child, 0), "n\xC3\xA9");
    EXPECT_EQ(attrValue(child, 0), "\xE2\x82\xAC");
    EXPECT_EQ(contentOf(child), "\xC3\xA8");
    EXPECT_EQ(declared(root.get()), "utf-8");

    // Works only because the first call left "utf-8" in the declaration: that name is now the
    // source charset.
    EXPECT_TRUE(convertTreeEncoding(root.get(), "windows-1252", &log));
    EXPECT_EQ(contentOf(root.get()), "caf\xE9");
    EXPECT_EQ(attrValue(child, 0), "\x80");
    EXPECT_EQ(declared(root.get()), "windows-1252");
}

TEST(ConvertTreeEncoding, UnrecognisedNamesFallBackToTheDefaults) {
    // No declaration: the text is taken as us-ascii.
    std::unique_ptr<TreeNode> plain(parse("<r>abc</r>"));
    RecordingLog log;
    EXPECT_TRUE(convertTreeEncoding(plain.get(), "utf-16", &log));
    // The length 6 is needed, since a std::string built from the bare literal would end at the
    // first zero byte.
    EXPECT_EQ(contentOf(plain.get()), std::string("a\0b\0c\0", 6));
    EXPECT_EQ(declared(plain.get()), "utf-16");
    EXPECT_TRUE(log.lines.empty());

    std::unique_ptr<TreeNode> root(
        parse("<?xml version=\"1.0\" encoding=\"utf-8\"?><r>caf\xC3\xA9</r>"));
    // An unknown target still succeeds: the two bytes C3 A9 become the single byte E9, and the
    // declaration takes the unknown name as given.
    EXPECT_TRUE(convertTreeEncoding(root.get(), "no-such-charset", &log));
    EXPECT_EQ(log.lines,
              (std::vector<std::string>{"E:TO Charset not recognized", "D:charset=no-such-charset",
                                        "E:Invalid TO Charset (3)"}));
    EXPECT_EQ(contentOf(root.get()), "caf\xE9");
    EXPECT_EQ(declared(root.get()), "no-such-charset");

    log.lines.clear();
    std::unique_ptr<TreeNode> odd(
        parse("<?xml version=\"1.0\" encoding=\"klingon\"?><r>caf\xE9</r>"));
    EXPECT_TRUE(convertTreeEncoding(odd.get(), "utf-8", &log));
    EXPECT_EQ(log.lines,
              (std::vector<std::string>{"E:FROM Charset not recognized", "D:charset=klingon",
                                        "E:Invalid FROM Charset (11)"}));
    EXPECT_EQ(contentOf(odd.get()), "caf\xC3\xA9");
}

TEST(ConvertTreeEncoding, DeepTreesConvertWithoutRecursion) {
    constexpr int kDepth = 200000;
    std::unique_ptr<TreeNode> root(new TreeNode("r", "\xE9"));
    TreeNode* deepest = root.get();
    for (int i = 0; i < kDepth; ++i) {
        TreeNode* child = new TreeNode("c", "\xE9");
        deepest->AddChild(child);
        deepest = child;
    }
    // A tree built by hand has no declaration. Without this one the text would count as us-ascii,
    // where byte E9 has no meaning.
    setDeclarationAttr(root.get(), "encoding", "latin1");
    // Starting at the deepest node makes the call climb 200000 parents before it converts
    // anything. The null log is accepted too.
    EXPECT_TRUE(convertTreeEncoding(deepest, "utf-8", nullptr));
    EXPECT_EQ(contentOf(root.get()), kEAcuteUtf8);
    EXPECT_EQ(contentOf(deepest), kEAcuteUtf8);
}
