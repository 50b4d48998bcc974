// The writer's layout, escaping and wrapping, byte for byte; its depth
// limit (none); the round trip through the parser; and the same bytes when
// they are handed to a sink piece by piece.
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>

#include "text/byte_sink.h"
#include "xml/attribute_set.h"
#include "xml/parse_engine.h"
#include "xml/parse_tree_dump.h"
#include "xml/xml_parser.h"
#include "xml/xml_writer.h"

namespace {
std::string written(const TreeNode* node) {
    StringBuffer out;
    writeXml(node, out);
    return std::string(out.getString(), static_cast<size_t>(out.getSize()));
}

std::string contentWritten(const std::string& content, bool cdata = false) {
    TreeNode node("t", nullptr);
    node.SetContentBytes(content.data(), static_cast<int32_t>(content.size()));
    node.setCdata(cdata);
    StringBuffer out;
    writeContent(&node, out);
    return out.getString();
}

std::unique_ptr<TreeNode> parse(const std::string& text) {
    return std::unique_ptr<TreeNode>(
        parseBytes(text.data(), static_cast<int32_t>(text.size()), nullptr));
}

std::string letters(int n, char c = 'x') {
    return std::string(static_cast<size_t>(n), c);
}

const char* entityOf(char c) {
    switch (c) {
        case '&':
            return "&amp;";
        case '<':
            return "&lt;";
        case '>':
            return "&gt;";
        case '"':
            return "&quot;";
        default:
            return nullptr;
    }
}

// The escaping and wrapping rule, one byte at a time, as the model the
// writer's bulk scanning must agree with.
std::string modelContent(const std::string& b) {
    std::string out;
    size_t pending = 0, i = 0, n = b.size();
    int column = 0;
    while (i < n) {
        const char* entity = entityOf(b[i]);
        if (entity) {
            out.append(b, pending, i - pending);
            out += entity;
            pending = i + 1;
        } else if ((b[i] == ' ' || b[i] == '\n') && column > 80) {
            if (i > pending) out.append(b, pending, i + 1 - pending);
            if (out.empty() || out.back() != '\n') out += '\n';
            size_t next = i + 1;
            while (next < n && (b[next] == ' ' || b[next] == '\n')) ++next;
            pending = i = next;
            column = 1;
            continue;
        }
        ++column;
        ++i;
    }
    out.append(b, pending, n - pending);
    return out;
}

std::string modelEscaped(const std::string& b) {
    std::string out;
    for (char c : b) {
        const char* entity = entityOf(c);
        if (entity) {
            out += entity;
        } else {
            out += c;
        }
    }
    return out;
}

// Text of runs of letters of every length around the 16-byte blocks the
// writer scans in, broken by the bytes it acts on and by others it does not.
std::string randomText(std::mt19937& rng, size_t length) {
    static const char kOthers[] = " \n&<>\"'\t;]";
    std::string text;
    while (text.size() < length) {
        text.append(rng() % 40, static_cast<char>('a' + rng() % 26));
        text += kOthers[rng() % (sizeof kOthers - 1)];
        if (rng() % 4 == 0) text.append(rng() % 4, rng() % 2 ? ' ' : '\n');
    }
    text.resize(length);
    return text;
}
// What a streamed write hands on, piece by piece.
struct Pieces : ByteSink {
    std::string text;
    size_t count = 0;
    size_t largest = 0;
    void write(const uint8_t* bytes, size_t n) override {
        text.append(reinterpret_cast<const char*>(bytes), n);
        ++count;
        largest = std::max(largest, n);
    }
};

std::string streamed(const TreeNode* node) {
    Pieces pieces;
    writeXml(node, pieces);
    return pieces.text;
}

// The streamed writer's work area holds this much, its NUL included.
constexpr size_t kArea = 1 << 20;
}  // namespace

TEST(WriteXml, LayoutOfADocument) {
    TreeNode a("a", "hi");
    a.addAttribute("x", "1<2");
    a.AddChild(new TreeNode("b", nullptr));
    a.AddChild(new TreeNode("c", nullptr));
    setDeclarationAttr(&a, "version", "1.0");
    // with the version set again the declaration is made once, and stays one attribute
    EXPECT_EQ(written(&a), "<?xml version=\"1.0\" ?>\n<a x=\"1&lt;2\">hi<b></b>\n<c></c>\n</a>\n");
    // a node that is not a root: no declaration
    EXPECT_EQ(written(a.firstChild()), "<b></b>\n");
}

TEST(WriteXml, TagsAndAttributes) {
    TreeNode untagged(nullptr, nullptr);
    EXPECT_EQ(written(&untagged), "<nothing></nothing>\n");
    TreeNode empty("", "x");
    EXPECT_EQ(written(&empty), "<nothing>x</nothing>\n");

    TreeNode n("p:q", nullptr);
    n.addAttribute("b", "&<>\"'\t\n");
    n.addAttribute("a", "");
    n.addAttribute("b", "2");
    EXPECT_EQ(written(&n), "<p:q b=\"&amp;&lt;&gt;&quot;'\t\n\" a=\"\" b=\"2\"></p:q>\n");
}

TEST(WriteXml, PrologueOfARoot) {
    auto root = parse(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><!DOCTYPE r [<!ENTITY e \"v\">]><?pi "
        "x?><r>t</r>");
    EXPECT_EQ(written(root.get()),
              "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n"
              "<!DOCTYPE r [<!ENTITY e \"v\">]>\n<?pi x?>\n\n"
              "<r>t</r>\n");
    TreeNode bare(nullptr, nullptr);
    bare.setDeclarationNode(new TreeNode("ignored", nullptr));
    EXPECT_EQ(written(&bare), "<?xml ?>\n<nothing></nothing>\n");
}

TEST(WriteXml, AFormerRootKeepsItsPrologueInsideTheDocument) {
    TreeNode outer("outer", nullptr);
    TreeNode* inner = parse("<?xml version=\"1.0\"?><!DOCTYPE in><in/>").release();
    outer.AddChild(inner);
    EXPECT_EQ(written(&outer),
              "<outer><?xml version=\"1.0\" ?>\n<!DOCTYPE in>\n\n<in></in>\n</outer>\n");
}

TEST(WriteXml, ContentEscaping) {
    EXPECT_EQ(contentWritten("a\"b"), "a&quot;b");
    EXPECT_EQ(contentWritten("it's & <b> \xC3\xA9"), "it's &amp; &lt;b&gt; \xC3\xA9");
    EXPECT_EQ(contentWritten("&amp;"), "&amp;amp;");
    EXPECT_EQ(contentWritten("1<2", true), "<![CDATA[1<2]]>");
    // a "]]>" inside CDATA content is split across two sections
    EXPECT_EQ(contentWritten("a]]>b]]]>", true), "<![CDATA[a]]]]><![CDATA[>b]]]]]><![CDATA[>]]>");
    EXPECT_EQ(contentWritten("", true), "");
    EXPECT_EQ(contentWritten(""), "");
    TreeNode noContent("t", nullptr);
    noContent.setCdata(true);
    EXPECT_EQ(written(&noContent), "<t></t>\n");
}

TEST(WriteXml, ContentWrapping) {
    struct Case {
        std::string content;
        std::string out;
    };
    const std::string l81 = letters(81), l80 = letters(80);
    const Case cases[] = {
        {letters(100), letters(100)},
        {letters(85) + " " + letters(10, 'y'), letters(85) + " \n" + letters(10, 'y')},
        {letters(90) + "   ", letters(90) + " \n"},
        // the column is above 80 from the 82nd byte on
        {l80 + " " + letters(5, 'y'), l80 + " " + letters(5, 'y')},
        {l81 + " " + letters(5, 'y'), l81 + " \n" + letters(5, 'y')},
        // an escape counts as one column; a space right after one is dropped
        {l80 + "& y", l80 + "&amp;\ny"},
        {l80 + "&y z", l80 + "&amp;y \nz"},
        // an LF wraps like a space and is the line end itself
        {l81 + "\n   y", l81 + "\ny"},
        {l81 + " \n \n y", l81 + " \ny"},
        // the next line starts at column 1, so it wraps one byte earlier
        {l81 + " " + l80 + " z", l81 + " \n" + l80 + " \nz"},
        {l81 + " " + letters(79) + " z", l81 + " \n" + letters(79) + " z"},
        // short lines are not counted separately: the first LF after 80 bytes
        // wraps, and drops the indentation after it
        {"line one\n  line two\n  " + letters(70) + "\n  next",
         "line one\n  line two\n  " + letters(70) + "\nnext"},
    };
    for (const Case& c : cases) EXPECT_EQ(contentWritten(c.content), c.out) << c.content;
    // CDATA is never wrapped
    EXPECT_EQ(contentWritten(letters(85) + " y", true), "<![CDATA[" + letters(85) + " y]]>");
}

TEST(WriteXml, ContentAndAttributesAgreeWithTheByteByByteRule) {
    std::mt19937 rng(20261222);
    for (int round = 0; round < 600; ++round) {
        std::string text = randomText(rng, rng() % 500);
        ASSERT_EQ(contentWritten(text), modelContent(text)) << text;

        TreeNode node("t", nullptr);
        node.addAttribute("a", text.c_str());
        node.addAttribute("b", "x");
        StringBuffer out;
        writeStartTag(&node, out);
        std::string value(text.c_str());  // an attribute value ends at a NUL
        ASSERT_EQ(std::string(out.getString()), "<t a=\"" + modelEscaped(value) + "\" b=\"x\">")
            << text;
    }
    // one escaped byte at each place of a 40-byte value and content
    for (size_t at = 0; at < 40; ++at) {
        for (char c : {'&', '<', '>', '"'}) {
            std::string text = letters(40);
            text[at] = c;
            EXPECT_EQ(contentWritten(text), modelEscaped(text));
            AttributeSet set;
            set.add("v", text.c_str());
            StringBuffer out;
            set.write(out);
            EXPECT_EQ(std::string(out.getString()), " v=\"" + modelEscaped(text) + "\"");
        }
    }
}

TEST(WriteXml, ABigDocumentGrowsTheBufferAndStaysWhole) {
    // many small pieces through a buffer that starts small, and a content
    // far larger than the buffer at that point
    TreeNode root("r", nullptr);
    std::string expected = "<r>";
    for (int i = 0; i < 20000; ++i) {
        TreeNode* child = new TreeNode("c", nullptr);
        child->addAttribute("i", std::to_string(i).c_str());
        root.AddChild(child);
        expected += "<c i=\"" + std::to_string(i) + "\"></c>\n";
    }
    std::string big = letters(300000, 'q') + "&";
    root.lastChild()->SetContentBytes(big.data(), static_cast<int32_t>(big.size()));
    expected.insert(expected.size() - 5, letters(300000, 'q') + "&amp;");
    expected += "</r>\n";
    StringBuffer out;
    writeXml(&root, out);
    ASSERT_EQ(out.getSize(), static_cast<int32_t>(expected.size()));
    EXPECT_EQ(std::string(out.getString()), expected);
    EXPECT_EQ(out.getString()[out.getSize()], '\0');
}

TEST(WriteXml, AMillionLevelsDeep) {
    const int depth = 1000000;
    std::string text;
    text.reserve(depth * 8);
    for (int i = 0; i < depth; ++i) text += "<e>";
    auto root = parse(text);
    ASSERT_NE(root, nullptr);
    int levels = 1;
    for (const TreeNode* n = root.get(); n->firstChild(); n = n->firstChild()) ++levels;
    EXPECT_EQ(levels, depth);

    StringBuffer out;
    writeXml(root.get(), out);
    std::string expected = text;
    for (int i = 0; i < depth; ++i) expected += "</e>\n";
    ASSERT_EQ(out.getSize(), static_cast<int32_t>(expected.size()));
    EXPECT_EQ(std::string(out.getString()), expected);
}

TEST(WriteXml, RoundTripGivesTheSameTreeAndTheSameBytes) {
    const char* documents[] = {
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<!DOCTYPE catalog [\n  <!ELEMENT catalog ANY>\n]>\n<?xml-stylesheet href=\"c.xsl\"?>\n"
        "<catalog xmlns:x=\"urn:x\">\n"
        "  <book id=\"b1\" x:lang='en'><title>XML &amp; You</title><price "
        "cur=\"&lt;EUR&gt;\">12</price></book>\n"
        "  <book id=\"b2\"><title>&#169; &apos;quoted&apos; &quot;x&quot;</title><empty/></book>\n"
        "  <code><![CDATA[if (a < b && c > d) { x = \"]\"; }]]></code>\n"
        "  <t>\xC3\xA9t\xC3\xA9</t>\n"
        "</catalog>\n",
        "<a><b><c><d>deep</d></c></b><e f=\"1\" g=\"\"/></a>",
    };
    for (const char* doc : documents) {
        auto first = parse(doc);
        ASSERT_NE(first, nullptr);
        std::string once = written(first.get());
        auto second = parse(once);
        EXPECT_EQ(dumpTree(second.get()), dumpTree(first.get())) << once;
        EXPECT_EQ(written(second.get()), once);
    }
}

TEST(WriteXml, WrappedTextIsStableAfterOneRoundTrip) {
    std::string words;
    for (int i = 0; i < 60; ++i) words += "word" + std::to_string(i) + " ";
    auto first = parse("<p>" + words + "<q>" + words + "&amp; " + words + "</q></p>");
    std::string once = written(first.get());
    EXPECT_NE(once.find(" \n"), std::string::npos);
    std::string twice = written(parse(once).get());
    EXPECT_EQ(twice, once);
}

TEST(WriteXml, AppendsToWhatTheBufferHolds) {
    TreeNode n("a", "x");
    StringBuffer out("prefix:");
    writeXml(&n, out);
    EXPECT_STREQ(out.getString(), "prefix:<a>x</a>\n");
    StringBuffer parts;
    writeStartTag(&n, parts);
    writeEndTag(&n, parts);
    EXPECT_STREQ(parts.getString(), "<a></a>\n");
}

TEST(WriteXml, CdataHoldingItsEndMarkerReadsBackWhole) {
    TreeNode node("t", nullptr);
    node.SetContent("x]]>y");
    node.setCdata(true);
    std::string xml = written(&node);
    xmlDocPtr doc =
        xmlReadMemory(xml.data(), static_cast<int>(xml.size()), nullptr, nullptr, XML_PARSE_NONET);
    ASSERT_NE(doc, nullptr) << xml;
    xmlChar* text = xmlNodeGetContent(xmlDocGetRootElement(doc));
    EXPECT_STREQ(reinterpret_cast<const char*>(text), "x]]>y");
    xmlFree(text);
    xmlFreeDoc(doc);
}

// Every kind of piece lands on the edge of the work area: a first content
// moves the edge by one byte at a time over a stretch of start tags,
// attributes, entities, wrapped lines (with their LFs and dropped spaces),
// CDATA, end tags and bytes of other encodings (NULs and bytes above 0x7F).
// A small area makes each round cheap; the default one is the same code.
TEST(WriteXml, StreamedBytesAreTheBytesWrittenWholeAtEveryEdge) {
    constexpr int kSmallArea = 4096;
    TreeNode root("r", nullptr);
    setDeclarationAttr(&root, "version", "1.0");
    setDeclarationAttr(&root, "encoding", "utf-16");
    TreeNode* pad = new TreeNode("p", nullptr);
    root.AddChild(pad);
    const std::string wrapped = letters(78) + " \n  " + letters(90) + "\n" + letters(30) + " ";
    const std::string other("\x82\xa0\0<\0\xe9\xff\xfe\0\0", 10);
    for (int i = 0; i < 4; ++i) {
        TreeNode* item = new TreeNode(i % 2 ? "item" : "i", nullptr);
        item->addAttribute("id", std::to_string(i).c_str());
        item->addAttribute("q", "a\"b&c");
        std::string content = wrapped + "&<>" + other;
        item->SetContentBytes(content.data(), static_cast<int32_t>(content.size()));
        item->setCdata(i == 2);
        item->AddChild(new TreeNode("e", "x&y"));
        root.AddChild(item);
    }
    const std::string empty = written(&root);
    const size_t head = empty.find("<p>") + 3;
    const size_t rest = empty.size() - head;
    ASSERT_LT(rest + head, static_cast<size_t>(kSmallArea) / 2);
    for (size_t edge = 0; edge < rest; ++edge) {
        // The area is full (its NUL aside) when edge bytes of the rest are in.
        const std::string padding = letters(static_cast<int>(kSmallArea - 1 - head - edge), 'p');
        pad->SetContentBytes(padding.data(), static_cast<int32_t>(padding.size()));
        Pieces pieces;
        writeXml(&root, pieces, kSmallArea);
        ASSERT_EQ(pieces.text, empty.substr(0, head) + padding + empty.substr(head)) << edge;
        ASSERT_EQ(pieces.count, 2u) << edge;
    }
    EXPECT_EQ(streamed(&root), written(&root));
}

// Pieces longer than the work area: a content without a break (handed on
// directly, and the wrap after it sees its last byte), an escaped attribute
// value, CDATA holding its end marker, a tag; and a document of many small
// elements that crosses several edges and never comes as one piece.
TEST(WriteXml, StreamedLongPiecesAndManyEdges) {
    const std::string run = letters(static_cast<int>(2 * kArea + 7), 'z');
    for (const std::string& content :
         {run + "\n" + letters(90) + " y", run + " " + letters(3) + "\n\n z",
          letters(100) + "&" + run + "&", std::string(3 * kArea, ' ') + "x"}) {
        TreeNode node("t", nullptr);
        node.SetContentBytes(content.data(), static_cast<int32_t>(content.size()));
        ASSERT_EQ(streamed(&node), written(&node));
        node.setCdata(true);
        ASSERT_EQ(streamed(&node), written(&node));
    }
    TreeNode cdata("c", nullptr);
    const std::string marked = "]]>" + run + "]]>" + run + "]]";
    cdata.SetContentBytes(marked.data(), static_cast<int32_t>(marked.size()));
    cdata.setCdata(true);
    EXPECT_EQ(streamed(&cdata), written(&cdata));

    std::string value;
    while (value.size() < 3 * kArea) value += letters(999) + "&\"<";
    TreeNode tag(letters(static_cast<int>(kArea + 5), 'T').c_str(), "x");
    tag.addAttribute("v", value.c_str());
    tag.addAttribute(letters(static_cast<int>(kArea), 'n').c_str(), "w");
    tag.AddChild(new TreeNode("k", nullptr));
    EXPECT_EQ(streamed(&tag), written(&tag));

    TreeNode records("records", nullptr);
    for (int i = 0; i < 60000; ++i) {
        TreeNode* r = new TreeNode("record", ("value " + std::to_string(i) + " & more").c_str());
        r->addAttribute("n", std::to_string(i).c_str());
        r->AddChild(new TreeNode("tail", nullptr));
        records.AddChild(r);
    }
    Pieces pieces;
    writeXml(&records, pieces);
    const std::string whole = written(&records);
    ASSERT_GT(whole.size(), 3 * kArea);
    EXPECT_EQ(pieces.text, whole);
    EXPECT_GE(pieces.count, 3u);
    EXPECT_LT(pieces.largest, kArea);

    // A long text of short lines is never held whole either, as content or
    // as an attribute value.
    std::string words;
    while (words.size() < 3 * kArea) words += "word & <word> ";
    TreeNode text("t", nullptr);
    text.SetContentBytes(words.data(), static_cast<int32_t>(words.size()));
    text.addAttribute("a", words.c_str());
    Pieces lines;
    writeXml(&text, lines);
    EXPECT_EQ(lines.text, written(&text));
    EXPECT_LT(lines.largest, kArea);

    Pieces none;
    writeXml(nullptr, none);
    EXPECT_EQ(none.count, 0u);
}
