/*
 * Tests the validating XML parser at three levels: buildTreeFromDom, which turns text into a
 * TreeNode tree, the OrvalexXml wrapper classes over the DOM, and the LoadXml and LoadXmlFile
 * calls of a COM node with its ValidatingParser flag set. Results are compared as compact text,
 * made by sketch for trees and by xmlOf for nodes. A loopback listener and inotify watches show
 * whether parsing reaches for the network or for local files, so the tests need Linux.
 */
#include "xml/validating_parser.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>

#include "support/com_helpers.h"
#include "support/temp_dir.h"
#include "text/string_buffer.h"
#include "xml/attribute_set.h"
#include "xml/orvalex_xml_document.h"
#include "xml/tree_node.h"

namespace {

// On success root is set and error is empty; on failure root is null and error holds the parser's
// reason.
struct Built {
    std::unique_ptr<TreeNode> root;
    std::string error;
};

Built build(const std::string& xml) {
    StringBuffer text(xml.data(), static_cast<int32_t>(xml.size()));
    StringBuffer error;
    Built built;
    // The returned raw pointer goes straight into the unique_ptr, which deletes the tree when the
    // Built is destroyed.
    built.root.reset(buildTreeFromDom(text, error));
    built.error.assign(error.getString(), static_cast<size_t>(error.getSize()));
    return built;
}

// The tree as text: tag[attr=value,...]{content}(children), the CDATA flag as '!'.
std::string sketch(const TreeNode* node) {
    std::string out = node->getTag();
    if (node->isCdata()) out += "!";
    if (node->numAttributes() > 0) {
        out += "[";
        for (int32_t i = 0; i < node->numAttributes(); ++i) {
            StringBuffer name, value;
            node->getAttributeName(i, name);
            node->getAttributeValue(i, value);
            out += std::string(i ? "," : "") + name.getString() + "=" + value.getString();
        }
        out += "]";
    }
    // Content and children are written separately, because a node keeps one content string however
    // the text was interleaved: <a>x<b/>y</a> gives a{xy}(b).
    if (node->HasContent()) out += std::string("{") + node->getContent() + "}";
    if (node->NumChildren() > 0) {
        out += "(";
        for (int32_t i = 0; i < node->NumChildren(); ++i)
            out += (i ? " " : "") + sketch(node->childAt(i));
        out += ")";
    }
    return out;
}

std::string shapeOf(const std::string& xml) {
    Built built = build(xml);
    // A failure becomes text too, so a table row that does not parse shows the reason in the
    // mismatch instead of dereferencing a null root.
    if (!built.root) return "<failed: " + built.error + ">";
    EXPECT_TRUE(built.error.empty());
    return sketch(built.root.get());
}

// A TCP listener on loopback that counts the connections made to it.
class CountingListener {
  public:
    CountingListener() {
        // The socket does not block, so that accept in connections() returns -1 once no client is
        // waiting, which ends its loop.
        m_socket = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        // The zeroed address asks for port 0, which lets the kernel pick a free port; getsockname
        // then reads back the number chosen. If any step fails, m_port stays 0 and the caller has
        // to check for that.
        if (bind(m_socket, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
            listen(m_socket, 8) == 0 &&
            getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
            m_port = ntohs(address.sin_port);
        }
    }
    ~CountingListener() { close(m_socket); }
    int port() const { return m_port; }
    int connections() {
        int count = 0;
        // The kernel completes connections into the listen queue by itself, so clients that
        // connected earlier are still found here. Accepting removes them, and a second call counts
        // only newer ones.
        for (int client; (client = accept(m_socket, nullptr, nullptr)) >= 0; ++count) close(client);
        return count;
    }

  private:
    int m_socket = -1;
    int m_port = 0;
};

// Counts the times a file is opened while it is watched.
class OpenWatch {
  public:
    explicit OpenWatch(const std::string& path) {
        // Without IN_NONBLOCK, the read in touched() would wait forever for a file that nobody
        // opens.
        m_fd = inotify_init1(IN_NONBLOCK);
        inotify_add_watch(m_fd, path.c_str(), IN_OPEN | IN_ACCESS);
    }
    ~OpenWatch() { close(m_fd); }
    bool touched() {
        char events[4096];
        // Any queued event gives true. Reading takes events off the queue, so the answer covers
        // what has happened since the watch was added or last read.
        return read(m_fd, events, sizeof(events)) > 0;
    }

  private:
    int m_fd;
};

}  // namespace

// Each row parses a document and compares its sketch. For example, &#233; is U+00E9 and must come
// out as the UTF-8 bytes C3 A9, and a leading byte order mark must leave no trace in the tree.
TEST(ValidatingParser, TreeShapes) {
    const struct {
        const char* xml;
        const char* shape;
    } cases[] = {
        // Text trimmed, CDATA taken as it is, joined with no separator; no CDATA flag.
        {"<a>x<![CDATA[y]]> z </a>", "a{xyz}"},
        {"<a><![CDATA[ y ]]></a>", "a{ y }"},
        {"<a>x<b/>y</a>", "a{xy}(b)"},
        {"<a>\n  <b>one</b>\n  <b>two</b>\n</a>", "a(b{one} b{two})"},
        // Comments and processing instructions become children.
        {"<a><!--c--></a>", "a(#comment{c})"},
        {"<a><?target some data?></a>", "a(target{some data})"},
        // Attributes in document order; entities expanded.
        {"<a z=\"1\" b=\"2\" m=\"&amp;&lt;\"/>", "a[z=1,b=2,m=&<]"},
        {"<a>&#233;&amp;</a>", "a{\xC3\xA9&}"},
        {"<!DOCTYPE a [<!ELEMENT a (#PCDATA)><!ENTITY e \"ent\">]><a>x&e;y</a>", "a{xenty}"},
        // Defaults of the DTD are filled in.
        {"<!DOCTYPE a [<!ELEMENT a EMPTY><!ATTLIST a k CDATA 'd'>]><a/>", "a[k=d]"},
        // Qualified names, namespace declarations first.
        {"<p:a x=\"1\" xmlns:p=\"urn:p\" p:y=\"2\"><p:b/></p:a>",
         "p:a[xmlns:p=urn:p,x=1,p:y=2](p:b)"},
        // The XML declaration is not carried over, nor does its encoding apply:
        // the text arrives in the ANSI code page.
        {"<?xml version=\"1.0\" encoding=\"windows-1252\"?><a>caf\xC3\xA9</a>", "a{caf\xC3\xA9}"},
        {"\xEF\xBB\xBF<a/>", "a"},
    };
    for (const auto& c : cases) EXPECT_EQ(shapeOf(c.xml), c.shape) << c.xml;
}

TEST(ValidatingParser, RootCarriesNoDeclarationOrDocumentType) {
    // The document has both a declaration and a DTD, so null results show that they are dropped
    // and not merely absent from the input.
    Built built = build("<?xml version=\"1.0\"?><!DOCTYPE a [<!ELEMENT a ANY>]><a/>");
    ASSERT_NE(built.root, nullptr) << built.error;
    EXPECT_EQ(built.root->declarationNode(), nullptr);
    EXPECT_EQ(built.root->docTypeText(), nullptr);
    EXPECT_FALSE(built.root->isCdata());
}

TEST(ValidatingParser, FailuresCarryTheParsersReason) {
    const struct {
        const char* xml;
        const char* reasonPart;
    } cases[] = {
        {"<!DOCTYPE a [<!ELEMENT a (b)><!ELEMENT b EMPTY>]><a><c/></a>", "does not follow the DTD"},
        {"<!DOCTYPE a [<!ELEMENT a EMPTY><!ATTLIST a n NMTOKEN #REQUIRED>]><a/>", "n"},
        {"<!DOCTYPE x [<!ELEMENT a EMPTY>]><a/>", "root"},
        {"<a><b></a>", "mismatch"},
        {"<a>", "Premature end of data"},
        {"text only", "Start tag expected"},
        {"<a/><b/>", "Extra content"},
        {"<p:a/>", "Namespace"},
        // A DTD in the document that declares no element makes every element invalid.
        {"<!DOCTYPE a [<!ENTITY e \"ent\">]><a>x&e;y</a>", "declaration"},
        {"", ""},
    };
    for (const auto& c : cases) {
        Built built = build(c.xml);
        EXPECT_EQ(built.root, nullptr) << c.xml;
        EXPECT_FALSE(built.error.empty()) << c.xml;
        // Only a fragment is compared, so the rest of the parser's wording can change without
        // breaking the row.
        EXPECT_NE(built.error.find(c.reasonPart), std::string::npos)
            << c.xml << " gave " << built.error;
        // The reason has to be a single line, without even a trailing line break.
        EXPECT_EQ(built.error.find('\n'), std::string::npos) << built.error;
    }
}

TEST(ValidatingParser, ExternalEntitiesAndDtdsAreNeverRead) {
    TempDir dir;
    std::string secret = dir.write("secret.txt", "top secret");
    std::string dtd = dir.write("a.dtd", "<!ELEMENT a (#PCDATA)><!ENTITY s \"from the dtd\">");
    CountingListener server;
    // Port 0 means the listener was not set up, and a count of zero connections would then prove
    // nothing.
    ASSERT_NE(server.port(), 0);
    const std::string url = "http://127.0.0.1:" + std::to_string(server.port());
    // The watches start after the files are written, otherwise the test's own writing would count
    // as an access.
    OpenWatch secretWatch(secret);
    OpenWatch dtdWatch(dtd);

    // The brackets make the outcome visible: a reference to something external must expand to
    // nothing and leave "[]", while a DTD that was read would give "[from the dtd]". The parse
    // itself still has to succeed.
    const std::string documents[] = {
        "<!DOCTYPE a [<!ELEMENT a ANY><!ENTITY x SYSTEM \"file://" + secret + "\">]><a>[&x;]</a>",
        "<!DOCTYPE a [<!ELEMENT a ANY><!ENTITY x SYSTEM \"" + url + "/x\">]><a>[&x;]</a>",
        "<!DOCTYPE a [<!ELEMENT a ANY><!ENTITY % p SYSTEM \"" + url + "/p\"> %p;]><a>[]</a>",
        "<!DOCTYPE a SYSTEM \"file://" + dtd + "\"><a>[&s;]</a>",
        "<!DOCTYPE a SYSTEM \"" + url + "/a.dtd\"><a>[&s;]</a>",
        "<!DOCTYPE a PUBLIC \"-//X//DTD X//EN\" \"" + url + "/b.dtd\"><a>[]</a>",
    };
    for (const std::string& xml : documents) {
        Built built = build(xml);
        ASSERT_NE(built.root, nullptr) << xml << ": " << built.error;
        EXPECT_EQ(std::string(built.root->getContent()), "[]") << xml;
    }
    // The counters are read once after all documents, so one connection or file access by any of
    // them fails the test.
    EXPECT_EQ(server.connections(), 0);
    EXPECT_FALSE(secretWatch.touched());
    EXPECT_FALSE(dtdWatch.touched());
}

TEST(ValidatingParser, EntityExpansionIsBounded) {
    std::string xml = "<!DOCTYPE a [<!ELEMENT a (#PCDATA)><!ENTITY l0 \"lol\">";
    // Each level refers ten times to the one below, so l1 is 10 copies of "lol" and l9 would be
    // 10^9 copies, about 3 GB from a very short document.
    for (int level = 1; level <= 9; ++level) {
        xml += "<!ENTITY l" + std::to_string(level) + " \"";
        for (int i = 0; i < 10; ++i) xml += "&l" + std::to_string(level - 1) + ";";
        xml += "\">";
    }
    xml += "]><a>&l9;</a>";
    Built laughs = build(xml);
    EXPECT_EQ(laughs.root, nullptr);
    EXPECT_FALSE(laughs.error.empty());

    // A long entity used many times is refused as well.
    std::string wide =
        "<!DOCTYPE a [<!ELEMENT a (#PCDATA)><!ENTITY e \"" + std::string(100000, 'x') + "\">]><a>";
    // There is no nesting here, so a limit on entity depth alone would not help: about 130 KB of
    // input would expand to 100000 x 10000 = 10^9 characters.
    for (int i = 0; i < 10000; ++i) wide += "&e;";
    Built blown = build(wide + "</a>");
    EXPECT_EQ(blown.root, nullptr);
    EXPECT_FALSE(blown.error.empty());
}

TEST(ValidatingParser, NestingWithinTheParsersLimit) {
    std::string open, close;
    for (int i = 0; i < 250; ++i) {
        open += "<n>";
        close = "</n>" + close;
    }
    Built built = build(open + "deep" + close);
    ASSERT_NE(built.root, nullptr) << built.error;
    const TreeNode* node = built.root.get();
    // Counting starts at 1 for the root, and the loop follows single children down to the
    // innermost element, which has none and holds the text.
    int depth = 1;
    while (node->NumChildren() == 1) {
        node = node->childAt(0);
        ++depth;
    }
    EXPECT_EQ(depth, 250);
    EXPECT_EQ(std::string(node->getContent()), "deep");

    std::string deeper;
    for (int i = 0; i < 100000; ++i) deeper += "<n>";
    // Far past the limit, the parser has to return with an error and not exhaust the stack.
    Built refused = build(deeper);
    EXPECT_EQ(refused.root, nullptr);
    EXPECT_FALSE(refused.error.empty());
}

TEST(ValidatingParser, WrappersExposeTheDom) {
    OrvalexXmlDocument document;
    StringBuffer text("<r a=\"1\"><!--c-->t<?pi d?><![CDATA[x]]><e/></r>");
    ASSERT_TRUE(document.loadXml(text));
    std::unique_ptr<OrvalexXmlElement> root = document.documentElement();
    ASSERT_NE(root, nullptr);
    std::unique_ptr<OrvalexXmlNodeList> children = root->childNodes();
    ASSERT_EQ(children->length(), 5);
    // Unlike the TreeNode tree, the DOM keeps text and CDATA as separate children in document
    // order. An element such as e has an empty value of its own.
    const char* names[] = {"#comment", "#text", "pi", "#cdata-section", "e"};
    const char* values[] = {"c", "t", "d", "x", ""};
    for (int32_t i = 0; i < children->length(); ++i) {
        std::unique_ptr<OrvalexXmlNode> child(children->item(i));
        StringBuffer name, value;
        child->name(name);
        child->value(value);
        EXPECT_STREQ(name.getString(), names[i]);
        EXPECT_STREQ(value.getString(), values[i]);
    }
    // Valid indexes run from 0 to length() - 1; one past the end and a negative index both give
    // null.
    EXPECT_EQ(children->item(5), nullptr);
    EXPECT_EQ(children->item(-1), nullptr);

    // A failed load also discards the document loaded before, so there is no root element
    // afterwards.
    StringBuffer bad("<r>");
    EXPECT_FALSE(document.loadXml(bad));
    EXPECT_FALSE(document.parseErrorReason().isEmpty());
    EXPECT_EQ(document.documentElement(), nullptr);
}

namespace {

std::string logOf(IOrvalexXml* node) {
    BSTR text = nullptr;
    node->get_ErrorLogText(&text);
    return take(text);
}

// The XML text of the node's subtree without the writer's line breaks.
std::string xmlOf(IOrvalexXml* node) {
    BSTR text = nullptr;
    EXPECT_EQ(node->GetXml(&text), S_OK);
    std::string xml = take(text);
    // Every line break goes, including any inside content, so expected strings are written on one
    // line.
    xml.erase(std::remove(xml.begin(), xml.end(), '\n'), xml.end());
    return xml;
}

}  // namespace

TEST(ValidatingLoad, LoadXmlUsesTheValidatingParserWhenSet) {
    NodeRef node;
    ASSERT_EQ(node->put_ValidatingParser(1), S_OK);
    // The start value -1 is neither result, so the check for 1 shows that the call really wrote to
    // it.
    LONG success = -1;
    Bstr valid(
        "<?xml version=\"1.0\"?><!DOCTYPE a [<!ELEMENT a (#PCDATA|b)*><!ELEMENT b EMPTY>]>"
        "<a>x<![CDATA[y]]> z <b/></a>");
    ASSERT_EQ(node->LoadXml(valid, &success), S_OK);
    EXPECT_EQ(success, 1);
    EXPECT_EQ(xmlOf(node.get()), "<a>xyz<b></b></a>");

    Bstr invalid("<!DOCTYPE a [<!ELEMENT a (b)><!ELEMENT b EMPTY>]><a><c/></a>");
    // LoadXml reports a failed parse through its return code and the COM error info, whereas
    // LoadXmlFile below returns S_OK with success 0 and writes the reason to the log.
    EXPECT_EQ(node->LoadXml(invalid, &success), E_FAIL);
    EXPECT_EQ(success, 0);
    EXPECT_EQ(tagOf(node.get()), "a");  // the previous document stays
    ErrorInfoText info = takeErrorInfo();
    EXPECT_NE(info.description.find("does not follow the DTD"), std::string::npos)
        << info.description;

    // Without the flag the same text goes through our own lenient parser.
    ASSERT_EQ(node->put_ValidatingParser(0), S_OK);
    EXPECT_EQ(node->LoadXml(invalid, &success), S_OK);
    EXPECT_EQ(success, 1);
}

TEST(ValidatingLoad, LoadXmlFileReadsTheFileAndLogsFailures) {
    TempDir dir;
    NodeRef node;
    ASSERT_EQ(node->put_ValidatingParser(1), S_OK);
    LONG success = -1;
    std::string good = dir.write("good.xml", "<r a=\"1\"><!--note--><c>text</c></r>");
    Bstr goodName(("file:///" + good.substr(1)).c_str());
    ASSERT_EQ(node->LoadXmlFile(goodName, &success), S_OK);
    EXPECT_EQ(success, 1);
    // A comment is an ordinary child tagged #comment, and GetXml writes it as an element of that
    // name.
    EXPECT_EQ(xmlOf(node.get()), "<r a=\"1\"><#comment>note</#comment><c>text</c></r>");
    EXPECT_NE(logOf(node.get()).find("Loaded XML File"), std::string::npos);

    Bstr missing(dir.file("missing.xml").c_str());
    EXPECT_EQ(node->LoadXmlFile(missing, &success), S_OK);
    EXPECT_EQ(success, 0);
    std::string log = logOf(node.get());
    EXPECT_NE(log.find("MSXML parser failed to parse file"), std::string::npos) << log;
    EXPECT_NE(log.find(dir.file("missing.xml")), std::string::npos) << log;

    std::string bad = dir.write("bad.xml", "<r><c></r>");
    Bstr badName(bad.c_str());
    EXPECT_EQ(node->LoadXmlFile(badName, &success), S_OK);
    EXPECT_EQ(success, 0);
    log = logOf(node.get());
    EXPECT_NE(log.find("Opening and ending tag mismatch"), std::string::npos) << log;
    EXPECT_EQ(tagOf(node.get()), "r");
}

TEST(ValidatingLoad, AutoFixRemovesControlCharactersFirst) {
    TempDir dir;
    // The literal is split because a hex escape takes every hex digit that follows: "\x01b" would
    // be read as one escape and swallow the b, and "\x1Fc" likewise the c.
    std::string path = dir.write("ctl.xml",
                                 "<r>a\x01"
                                 "b\x1F"
                                 "c</r>");
    Bstr name(path.c_str());
    NodeRef node;
    node->put_ValidatingParser(1);
    LONG success = -1;
    EXPECT_EQ(node->LoadXmlFile(name, &success), S_OK);
    // XML 1.0 does not allow the characters 0x01 and 0x1F, so the load fails until AutoFix strips
    // them ahead of the parser. The letters around them stay, giving abc.
    EXPECT_EQ(success, 0);
    node->put_AutoFix(1);
    EXPECT_EQ(node->LoadXmlFile(name, &success), S_OK);
    EXPECT_EQ(success, 1);
    EXPECT_EQ(xmlOf(node.get()), "<r>abc</r>");
}
