// Hostile and broken input: the parser ends with a tree or none, frees what
// it does not return, and stays linear on inputs built to make it slow.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>

#include "support/recording_log.h"
#include "xml/parse_engine.h"
#include "xml/tree_node.h"
#include "xml/xml_parser.h"
#include "xml/xml_writer.h"

namespace {
// The engine is gone when this returns, so the tree has to own all it needs. The restart after
// filling the text makes the engine take up the new length.
std::unique_ptr<TreeNode> parse(const std::string& text, LogBase* log = nullptr) {
    ParseEngine engine;
    engine.text().appendBytes(text.data(), static_cast<int32_t>(text.size()));
    engine.restart();
    return std::unique_ptr<TreeNode>(parseXml(engine, log, nullptr));
}

std::string written(const TreeNode* node) {
    StringBuffer out;
    writeXml(node, out);
    return std::string(out.getString(), static_cast<size_t>(out.getSize()));
}
}  // namespace

TEST(ParseBadInput, RandomMarkupNeverBreaksTheParser) {
    // Brackets, quotes and the letters of CDATA and of entity names are frequent, so that random
    // picks often form real markup. The last bytes are control characters and broken UTF-8.
    const std::string alphabet = "<<<>>>//==\"\"''  !?-[]CDATAxml&;amplt\t\n\xC3\xFF\x01";
    // A fixed seed gives the same texts on every run, so a failing round can be repeated.
    std::mt19937 random(20240611);
    // Every tree is freed within its round, so any difference from this count at the end is a node
    // the parser or the tree lost.
    int64_t liveBefore = TreeNode::liveNodeCount();
    int trees = 0;
    for (int round = 0; round < 3000; ++round) {
        std::string text(random() % 300, ' ');
        for (char& c : text) c = alphabet[random() % alphabet.size()];
        RecordingLog log;
        auto root = parse(text, &log);
        if (!root) continue;
        ++trees;
        // what we write is read back as a tree again, unless the tag itself
        // reads as other markup ("<!", "<?", "</")
        std::string once = written(root.get());
        auto again = parse(once);
        unsigned char first = static_cast<unsigned char>(root->getTag()[0]);
        if (first != '!' && first != '?' && first != '/') {
            EXPECT_NE(again, nullptr) << once;
        }
    }
    // Guards against a parser that passes by rejecting nearly everything.
    EXPECT_GT(trees, 1000);
    EXPECT_EQ(TreeNode::liveNodeCount(), liveBefore);
}

TEST(ParseBadInput, EveryTruncationOfADocumentParses) {
    const std::string doc =
        "<?xml version=\"1.0\"?><!DOCTYPE d [<!ELEMENT d ANY>]><!-- c --><d a=\"1\" b='2' c=3>"
        "t &amp; u<e/><![CDATA[x]]><?pi?><f g=\"&lt;\">v</f></d>";
    int64_t liveBefore = TreeNode::liveNodeCount();
    for (size_t n = 0; n <= doc.size(); ++n) {
        auto root = parse(doc.substr(0, n));
        // an element exists once the first tag name is complete
        bool expectTree = n > doc.find("<d ") + 2;
        EXPECT_EQ(root != nullptr, expectTree) << n;
    }
    EXPECT_EQ(TreeNode::liveNodeCount(), liveBefore);
}

TEST(ParseBadInput, EndTagsWithNothingOpen) {
    std::string text;
    for (int i = 0; i < 100000; ++i) text += "</a>";
    auto root = parse(text + "<z/>" + text);
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(root->getTag(), "z");
    // End tags alone never create an element, so the result is null rather than an empty root.
    EXPECT_EQ(parse(text), nullptr);
}

TEST(ParseBadInput, ManyAttributesWithoutValues) {
    std::string text = "<a";
    for (int i = 0; i < 30000; ++i) text += " b" + std::to_string(i % 10);
    auto root = parse(text + " last=>");
    ASSERT_NE(root, nullptr);
    // The names b0 to b9 repeat 3000 times each, and no duplicate is dropped: 30000 plus "last".
    EXPECT_EQ(root->numAttributes(), 30001);
    StringBuffer value;
    EXPECT_TRUE(root->getAttrValue("last", value));
    EXPECT_STREQ(value.getString(), "");
}

TEST(ParseBadInput, ManyRunsJoinIntoOneContent) {
    std::string text = "<a>";
    for (int i = 0; i < 200000; ++i) text += "x<b/>";
    auto root = parse(text + "</a>");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->NumChildren(), 200000);
    // Each run adds its "x" and one separating character goes between runs: 200000 + 199999.
    EXPECT_EQ(root->contentLength(), 2 * 200000 - 1);
}

// Large single text nodes of each kind: plain, with references, CDATA with
// many ']'. The benchmark program runs the same at 200 MB.
TEST(ParseBadInput, LargeSingleTextNodes) {
    const size_t size = 16 << 20;
    std::string plain(size, 'p');
    auto a = parse("<a>" + plain + "</a>");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(static_cast<size_t>(a->contentLength()), size);

    std::string refs;
    refs.reserve(size);
    while (refs.size() < size) refs += "&amp;x ";
    auto b = parse("<b>" + refs + "</b>");
    ASSERT_NE(b, nullptr);
    // Each 7-character piece decodes to the 3 characters "&x ", and the space at the very end is
    // trimmed, hence the minus one.
    EXPECT_EQ(static_cast<size_t>(b->contentLength()), refs.size() / 7 * 3 - 1);

    std::string brackets;
    brackets.reserve(size);
    while (brackets.size() < size) brackets += "]]x]";
    auto c = parse("<c><![CDATA[" + brackets + "]]></c>");
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->isCdata());
    EXPECT_EQ(static_cast<size_t>(c->contentLength()), brackets.size());
    // The tags and CDATA markers make up 19 of the 20 extra characters. The brackets inside must
    // come out unchanged, since the text never contains "]]>".
    EXPECT_EQ(written(c.get()).size(), brackets.size() + 20);
}
