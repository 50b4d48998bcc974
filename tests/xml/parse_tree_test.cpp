// What the parser builds from a text: a table of inputs and the exact trees.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support/recording_log.h"
#include "support/temp_dir.h"
#include "sys/common_strings.h"
#include "xml/parse_engine.h"
#include "xml/parse_tree_dump.h"
#include "xml/xml_parser.h"

namespace {
// Parses texts and compares the trees through dumpTree, whose single string shows tags,
// attributes, text, CDATA flag, declaration and document type together. The helpers append the
// bytes to a ParseEngine, call restart() and then parseXml, and a unique_ptr takes over the root.
// The first tests are tables of input and picture, in which malformed input has an exact expected
// tree as well. Later tests compare parses from a file, from memory and from a given-up buffer
// with each other, and check node links, tag counts and declaration attributes directly.
std::unique_ptr<TreeNode> parse(const std::string& text, LogBase* log = nullptr) {
    ParseEngine engine;
    engine.text().appendBytes(text.data(), static_cast<int32_t>(text.size()));
    engine.restart();
    return std::unique_ptr<TreeNode>(parseXml(engine, log, nullptr));
}

std::string parsed(const std::string& text) {
    return dumpTree(parse(text).get());
}

// The input is a std::string so that a row can hold a NUL by giving its length.
struct Case {
    std::string in;
    const char* tree;
};

void expectTrees(const std::vector<Case>& cases) {
    for (const Case& c : cases) EXPECT_EQ(parsed(c.in), c.tree) << "input: " << c.in;
}
}  // namespace

// Text pieces around a child are joined in the parent with one space: "x" and "y" around b become
// "x y". Only the outer whitespace of a piece goes; the newline within " one\n two " stays.
// References are decoded once, so "&amp;lt;" ends as "&lt;", and &apos;, numeric and unknown
// references stay as written.
TEST(ParseTree, TextRuns) {
    expectTrees({
        {"<a>x<b/>y</a>", "a\"x y\"(b)"},
        {"<a>x<b/></a>", "a\"x\"(b)"},
        {"<a>  text \r\n\t</a>", "a\"text\""},
        {"<a> one\n two <b>in</b> three </a>", "a\"one\n two three\"(b\"in\")"},
        {"<a>   </a>", "a"},
        {"<a>&amp;lt;&lt;&gt;&quot;&amp;</a>", "a\"&lt;<>\"&\""},
        {"<a>&#65;&apos;&unknown;&amp</a>", "a\"&#65;&apos;&unknown;&amp\""},
        {"<a>AT&T;&&lt;</a>", "a\"AT&T;&<\""},
        {"<a>plain run &lt;b&gt; more plain &amp; then &quot;q&quot; end&gt;</a>",
         "a\"plain run <b> more plain & then \"q\" end>\""},
        {"<a>x<b/>&lt;y &amp</a>", "a\"x <y &amp\"(b)"},  // decoded in a joined run too
        {"before <a>in</a> after", "a\"in\""},
        {"<a>1 < 2</a>", "a\"1\"(2[a=\"\"])"},  // a stray '<' starts a tag
    });
}

// Whitespace and text runs of every length around the scanner's 16-byte
// steps: leading and trailing whitespace is dropped whatever its length,
// a reference is found wherever it falls in a long run.
TEST(ParseTree, RunsOfAnyLength) {
    const std::string spaces = " \t\r\n";
    // Lengths 0 to 40 cross the 16-byte step at 16 and at 32, with room on both sides for an
    // off-by-one.
    for (size_t n = 0; n <= 40; ++n) {
        std::string pad;
        for (size_t i = 0; i < n; ++i) pad += spaces[i % 4];
        // One longer than the padding, so the word is not empty even for n = 0 and the expected
        // picture has content in each round.
        std::string word(n + 1, 'w');
        EXPECT_EQ(parsed("<a>" + pad + word + pad + "</a>" + pad), "a\"" + word + "\"") << n;
        EXPECT_EQ(parsed("<a>" + pad + "<b>" + pad + "</b>" + pad + "</a>"), "a(b)") << n;
        EXPECT_EQ(parsed("<a>" + word + "&amp;" + word + "</a>"), "a\"" + word + "&" + word + "\"")
            << n;
        // Whitespace inside a quoted value is kept in full, while the same padding as element text
        // vanishes.
        EXPECT_EQ(parsed("<a k=\"" + word + "&lt;" + pad + "\">" + pad + "</a>"),
                  "a[k=\"" + word + "<" + pad + "\"]")
            << n;
    }
}

// A section keeps its whitespace and its references undecoded, and text between its end and the
// next tag is dropped. Without "]]>" it runs to the end of the input. In "pre<![CDATA[x>y]]>" the
// skip stops at the '>' after x, so "y]]>" is ordinary text and joins "pre" as "pre y]]>". Text
// after a child still joins a section's content, and the CDATA flag stays set.
TEST(ParseTree, CdataSections) {
    expectTrees({
        {"<a><![CDATA[1<2 &amp;]]></a>", "a!\"1<2 &amp;\""},
        {"<a>  <![CDATA[ x ]]>dropped</a>", "a!\" x \""},
        {"<a><![CDATA[x]y]]z]]></a>", "a!\"x]y]]z\""},
        {"<a><![CDATA[]]></a>", "a!\"\""},
        {"<a><![CDATA[open", "a!\"open\""},
        // only where text begins: elsewhere it is skipped to its first '>'
        {"<a>pre<![CDATA[x]]></a>", "a\"pre\""},
        {"<a>pre<![CDATA[x>y]]></a>", "a\"pre y]]>\""},
        {"<a><![CDATA[x]]><b/>tail</a>", "a!\"x tail\"(b)"},
    });
}

// An unquoted value runs on to the '>', spaces included, so "x=1 y=2" is one attribute. In x="1>2"
// the '>' ends the tag despite the quotes, and the rest becomes text. Repeated names are both
// kept, in order; a value without a name is dropped.
TEST(ParseTree, Attributes) {
    expectTrees({
        {"<a x=\"1\" y='2'>", "a[x=\"1\" y=\"2\"]"},
        {"<a x=1 y=2>", "a[x=\"1 y=2\"]"},
        {"<a checked b = \"3\" c>", "a[checked=\"\" b=\"3\" c=\"\"]"},
        {"<a x=\"it's\" y='say \"hi\"'>", "a[x=\"it's\" y=\"say \"hi\"\"]"},
        {"<a x=\"a&lt;b&quot;&amp;amp;\">", "a[x=\"a<b\"&amp;\"]"},
        {"<a x=\"1>2\">", "a[x=\"1\"]\"2\">\""},
        {"<a \"q\"='v' <z>", "a[q=\"v\" z=\"\"]"},
        {"<a x=\"1\" x=\"2\"/>", "a[x=\"1\" x=\"2\"]"},
        {"<a x='1'/><b/>", "b"},
        {"<a/ x='1'>", "a[x=\"1\"]"},
        {"<a =5>", "a"},
    });
}

// An end tag closes the innermost open element whatever name it carries, so "<a><b></a></b>" gives
// a(b). A later root replaces the earlier one only when it is closed: "<a/><b/>" gives b, but
// "<a/><b><c>" gives a. With no finished root, the open elements are the result. A tag cut off
// inside its name adds no node, while one cut off inside an attribute value does.
TEST(ParseTree, ElementsAndEndTags) {
    expectTrees({
        {"<a><b></a></b>", "a(b)"},
        {"<a><b></wrong><c/></a>", "a(b c)"},
        {"<a/><b/>", "b"},
        {"<a></a><b><c/></b>", "b(c)"},
        {"<<a>", "a"},
        {"< a>", "a"},
        {"<a\tx='1'\n/>", "a[x=\"1\"]"},
        {"<>", "#"},
        {"</a><a/>", "a"},
        {"<a><b><c>text", "a(b(c\"text\"))"},
        {"<a/><b><c>", "a"},
        {"<a><b x=\"1", "a(b[x=\"1\"])"},
        {"<a><b", "a"},
        {"<abc", "<none>"},
        {"", "<none>"},
        {"no markup at all", "<none>"},
        {"<!-- only a comment -->", "<none>"},
        {"<?xml version=\"1.0\"?>", "<none>"},
        {"<a><!-- c --></a>", "a"},
        {"<a><!--></a>", "a"},
        {"<a><!ELEMENT skipped>x</a>", "a\"x\""},
        {"<r>\xC3\xA9\xFF\xFE<t\xFF>\x80</t\xFF></r>", "r\"\xC3\xA9\xFF\xFE\"(t\xFF\"\x80\")"},
    });
}

TEST(ParseTree, TextEndsAtItsFirstNul) {
    // The lengths are needed because a std::string built from a bare literal would stop at the
    // NUL. An element open at that point is kept, just as when the input breaks off.
    expectTrees({
        {std::string("<a>x\0y</a>", 10), "a\"x\""},
        {std::string("<a><b/>\0<c/></a>", 16), "a(b)"},
        {std::string("\0<a/>", 5), "<none>"},
    });
}

// Declaration attributes go to a node of their own; document types and other instructions are
// gathered as text on the root, each followed by a newline, even when the instruction stands
// inside an element. A second declaration replaces the first, and the declaration survives when a
// later root replaces an earlier one. "<?XML" counts as a declaration and keeps its spelling, but
// "<?xml-stylesheet" does not.
TEST(ParseTree, DeclarationDocTypeAndInstructions) {
    expectTrees({
        {"<?xml version=\"1.0\" encoding='UTF-8' ?>\n"
         "<!DOCTYPE r [\n<!ELEMENT r ANY>\n<!ENTITY e \"v\">\n]>\n"
         "<?xml-stylesheet href=\"s.css\"?>\n<r/>",
         "{?xml[version=\"1.0\" encoding=\"UTF-8\"]}"
         "{dt:\"<!DOCTYPE r [\n<!ELEMENT r ANY>\n<!ENTITY e \"v\">\n]>\n<?xml-stylesheet "
         "href=\"s.css\"?>\n\"}r"},
        // unquoted declaration values run over spaces
        {"<?XML version=1.0 standalone=yes?><r/>", "{?XML[version=\"1.0 standalone=yes?\"]}r"},
        {"<?xml version=\"&lt;1&gt;\" \"v2\"=\"x\" novalue?><r/>",
         "{?xml[version=\"<1>\" v2=\"x\" novalue=\"\"]}r"},
        {"<?xml a=\"1\"?><?xml b=\"2\"?><r/>", "{?xml[b=\"2\"]}r"},
        {"<?xml version=\"1.0\"?><a/><b/>", "b"},
        {"<?xml version=\"1.0\"?><r><?pi inside?></r>",
         "{?xml[version=\"1.0\"]}{dt:\"<?pi inside?>\n\"}r"},
        {"<?broken <a/>", "{dt:\"<\n\"}a"},
        {"<?xml-stylesheet?><r/>", "{dt:\"<?xml-stylesheet?>\n\"}r"},
        {"<!doctype html><r/>", "{dt:\"<!doctype html>\n\"}r"},
        {"<!DOCTYPE a><!DOCTYPE b><r/>", "{dt:\"<!DOCTYPE a>\n<!DOCTYPE b>\n\"}r"},
    });
}

TEST(ParseTree, ProblemsAreLoggedAndTheParseGoesOn) {
    struct Logged {
        const char* in;
        const char* tree;
        std::vector<std::string> lines;
    };
    // An unclosed comment swallows the rest of the input, so the b after it is lost. An end tag
    // interrupted by '<' still closes the open element, and the new tag starts at that '<': in
    // "</b<c/>" c becomes a sibling of b. The second log line is expected only where an element
    // was open.
    const Logged cases[] = {
        {"<a><!-- never closed <b/>", "a", {"E:Unclosed comment"}},
        {"<a><b/><!-- x", "a(b)", {"E:Unclosed comment"}},
        {"<!DOCTYPE r [<!ELEMENT r ANY>", "<none>", {"E:Failed to parse DTD"}},
        {"<a><b></b<c/></a>", "a(b c)", {"E:Error in closing tag", "D:error_tag=b"}},
        {"</x<a/>", "a", {"E:Error in closing tag"}},
        {"<a>fine</a>", "a\"fine\"", {}},
    };
    for (const Logged& c : cases) {
        RecordingLog log;
        EXPECT_EQ(dumpTree(parse(c.in, &log).get()), c.tree) << c.in;
        // Whole lists are compared, so an extra message fails as well, and the well-formed row
        // must log nothing.
        EXPECT_EQ(log.lines, c.lines) << c.in;
    }
}

TEST(ParseTree, UnfinishedDoctypeIsKeptOnTheRoot) {
    RecordingLog log;
    auto root = parse("<a><!DOCTYPE r [<!ELEMENT r ANY>", &log);
    // The open a is still returned and carries the text up to the end of the input. The same
    // document type without an element before it gives no tree.
    EXPECT_EQ(dumpTree(root.get()), "{dt:\"<!DOCTYPE r [<!ELEMENT r ANY>\n\"}a");
    EXPECT_TRUE(log.has("E:Failed to parse DTD"));
}

TEST(ParseTree, WrappersAgree) {
    const std::string text = "<?xml version=\"1.0\"?><a x=\"1\">t<b/></a>";
    const std::string expected = "{?xml[version=\"1.0\"]}a[x=\"1\"]\"t\"(b)";
    StringBuffer buffer(text.c_str());
    std::unique_ptr<TreeNode> fromText(parseText(buffer, nullptr));
    std::unique_ptr<TreeNode> fromBytes(
        parseBytes(text.data(), static_cast<int32_t>(text.size()), nullptr));
    EXPECT_EQ(dumpTree(fromText.get()), expected);
    EXPECT_EQ(dumpTree(fromBytes.get()), expected);
    // A null pointer and a negative length each give no tree.
    EXPECT_EQ(parseBytes(nullptr, 5, nullptr), nullptr);
    EXPECT_EQ(parseBytes(text.data(), -1, nullptr), nullptr);
}

// A file, or a text given up to the parse, is read once, and the memory of
// what the parse has passed goes back as it goes: texts, attributes, CDATA sections and a document
// type that lie across those points must come out as they do from memory.
TEST(ParseTree, LargeFileParsesAsTheSameTextInMemory) {
    std::string text = "<?xml version=\"1.0\"?>\n<!DOCTYPE r [<!ENTITY e \"x\">]>\n<r>";
    // Grows to at least 13 MB. Each fifth record has 200000 letters and each eleventh a section of
    // 1.5 million bytes, so single items are long too; the attribute v varies from 0 to 1800
    // bytes.
    for (int i = 0; text.size() < (13u << 20); ++i) {
        text += "<rec id=\"" + std::to_string(i) + "\" v=\"" + std::string(i % 7 * 300, 'v') +
                "\">" + std::string(i % 5 == 0 ? 200000 : 40, static_cast<char>('a' + i % 26));
        if (i % 11 == 0) text += "<![CDATA[" + std::string(1500000, 'c') + "]]>";
        text += " &amp; end</rec>\n";
    }
    text += "</r>\n";
    TempDir dir;
    const std::string path = dir.write("large.xml", text);
    std::unique_ptr<TreeNode> fromFile(parseFile(path.c_str(), nullptr, false, nullptr));
    std::unique_ptr<TreeNode> fromMemory(
        parseBytes(text.data(), static_cast<int32_t>(text.size()), nullptr));
    // Needs a copy of its own, since parseTextOnce leaves the buffer empty, as the last check
    // confirms.
    StringBuffer givenUp(text.data(), static_cast<int32_t>(text.size()));
    std::unique_ptr<TreeNode> fromGivenUp(parseTextOnce(givenUp, nullptr));
    ASSERT_TRUE(fromFile && fromMemory && fromGivenUp);
    EXPECT_GT(fromFile->NumChildren(), 50);
    const std::string expected = dumpTree(fromMemory.get());
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print both dumps, megabytes long, on a
    // failure.
    EXPECT_TRUE(dumpTree(fromFile.get()) == expected);
    EXPECT_TRUE(dumpTree(fromGivenUp.get()) == expected);
    EXPECT_EQ(givenUp.getSize(), 0);
}

// Files around the size from which a file gets a block of its own (2 MB,
// with its NUL), with control characters removed or kept and with a NUL
// that ends the text early: each gives the tree of the same text in memory.
TEST(ParseTree, FilesAroundTheLargeBlockSizeParseAsInMemory) {
    const size_t large = size_t{2} << 20;
    struct Case {
        size_t size;
        bool removeControl;
        bool nul;
    };
    // The NUL adds one byte to each size: large - 2 needs 2097151 bytes, one below the limit, and
    // large - 1 needs exactly 2097152.
    const Case cases[] = {{large - 2, true, false},      {large - 1, false, false},
                          {large - 1, true, false},      {large, true, false},
                          {2 * large + 1, false, false}, {2 * large + 1, true, false},
                          {3 * large - 7, false, true}};
    TempDir dir;
    for (const Case& c : cases) {
        std::string text = "<r>";
        // Stops less than 64 bytes before the target. A line is much shorter than that, so "</r>"
        // still fits and the resize below only pads with spaces, never cutting the end tag.
        for (int i = 0; text.size() + 64 < c.size; ++i) {
            text += "<e n=\"" + std::to_string(i) + "\">a\x01b\x1f &amp;</e>\n";
            // Falls at about the first megabyte of the six, so most of the file, "<lost/>" and the
            // end tag of r included, lies behind the NUL.
            if (c.nul && i == 40000) text += std::string(1, '\0') + "<lost/>";
        }
        text += "</r>";
        text.resize(c.size, ' ');
        const std::string path = dir.write("sized.xml", text);
        std::unique_ptr<TreeNode> fromFile(
            parseFile(path.c_str(), nullptr, c.removeControl, nullptr));
        StringBuffer inMemory(text.data(), static_cast<int32_t>(text.size()));
        // The reference text must lose the same characters as the file, or the trees would differ
        // in content.
        if (c.removeControl) inMemory.removeControlChars();
        std::unique_ptr<TreeNode> expected(parseText(inMemory, nullptr));
        ASSERT_TRUE(fromFile && expected) << c.size;
        EXPECT_GT(fromFile->NumChildren(), 100) << c.size;
        EXPECT_TRUE(dumpTree(fromFile.get()) == dumpTree(expected.get())) << c.size;
    }
}

TEST(ParseTree, NodesAreOrdinaryTreeNodes) {
    auto root = parse("<a><b/><c><d/></c></a>");
    TreeNode* c = root->childAt(1);
    TreeNode* d = c->firstChild();
    EXPECT_EQ(d->root(), root.get());
    EXPECT_EQ(d->parent(), c);
    EXPECT_EQ(c->previousSibling(), root->firstChild());
    // The parser hands the tree over with no handles on it, so the unique_ptr alone owns it.
    EXPECT_EQ(root->treeHandleCount(), 0);
    EXPECT_EQ(root->parent(), nullptr);
}

// The registry counts one user per parsed node of a tag, however the parse
// ends, and none once the tree is gone.
TEST(ParseTree, TagUsersAreCountedPerNode) {
    struct Case {
        const char* text;
        int users;  // of "pt-x" while the tree lives
    };
    // The third and fourth rows differ in whether a finished root exists. Without one, the open
    // pt-y is returned with its two pt-x below it, giving 2. With the closed pt-x as root, the
    // unfinished pt-y tree is discarded and its two pt-x must be counted off again, giving 1.
    const Case cases[] = {
        {"<pt-x><pt-x/><pt-y><pt-x a='1'/></pt-y></pt-x>", 3},
        {"<pt-x/><pt-y><pt-x/><pt-x/></pt-y>", 2},   // the first root is replaced
        {"<pt-y><pt-x><pt-x>unfinished", 2},         // the open elements are kept
        {"<pt-x/><pt-y><pt-x><pt-x>unfinished", 1},  // the open elements are dropped
        {"<pt-x><pt-x/><!-- never closed", 2},
        {"<pt-x/>", 1},
    };
    CommonStrings& pool = CommonStrings::instance();
    // The registry is shared by the whole process, so a count left over from elsewhere would shift
    // the numbers below.
    ASSERT_EQ(pool.userCount("pt-x"), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto root = parse(c.text);
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(pool.userCount("pt-x"), c.users);
        // The tree has to go before the next two checks, because its nodes still count as users
        // until then.
        root.reset();
        EXPECT_EQ(pool.userCount("pt-x"), 0);
        EXPECT_EQ(pool.userCount("pt-y"), 0);
    }
}

TEST(ParseTree, DeclarationAttributes) {
    auto root = parse("<?xml version=\"1.0\" encoding=\"latin1\"?><a><b/></a>");
    TreeNode* b = root->firstChild();
    StringBuffer value;
    // Asked through b, a child: the declaration belongs to the tree and is found from a node below
    // the root.
    EXPECT_TRUE(getDeclarationAttr(b, "encoding", value));
    EXPECT_STREQ(value.getString(), "latin1");
    EXPECT_FALSE(getDeclarationAttr(b, "standalone", value));
    // A missing attribute also clears the value, so "latin1" from the previous call does not
    // remain.
    EXPECT_STREQ(value.getString(), "");

    setDeclarationAttr(b, "encoding", "utf-8");  // moves to the end
    setDeclarationAttr(root.get(), "standalone", "no");
    // Setting an existing attribute removes it and appends it again. The order goes from version,
    // encoding, standalone to encoding, standalone, version.
    setDeclarationAttr(b, "version", "1.1");
    EXPECT_EQ(dumpTree(root.get()),
              "{?xml[encoding=\"utf-8\" standalone=\"no\" version=\"1.1\"]}a(b)");

    auto bare = parse("<a/>");
    EXPECT_FALSE(getDeclarationAttr(bare.get(), "encoding", value));
    // With no declaration present, setting an attribute creates one, with version="1.0" placed
    // first.
    setDeclarationAttr(bare.get(), "encoding", "");
    EXPECT_EQ(dumpTree(bare.get()), "{?xml[version=\"1.0\" encoding=\"\"]}a");
    // An empty value still counts as present; only the result, not the value, tells it from a
    // missing attribute.
    EXPECT_TRUE(getDeclarationAttr(bare.get(), "encoding", value));
}
