// HttpPost and HttpParamName against real servers on loopback: a plain HTTP
// server on port 80 and a TLS server trusted through a test authority.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "net/loopback_http_server.h"
#include "net/scoped_http_settings.h"
#include "net/test_authority.h"
#include "net/tls_echo_server.h"
#include "support/com_helpers.h"
#include "support/temp_dir.h"
#include "xml/tree_node.h"

namespace {
using Answer = LoopbackHttpServer::Answer;

// Bounds connecting, stalling and the whole transfer, so that a server that never finishes fails
// its case instead of hanging the run. Tests change single fields on the returned copy before
// installing it through ScopedHttpSettings.
HttpClientSettings quickSettings(const std::string& trustFile = "") {
    HttpClientSettings s;
    s.connectTimeoutMs = 5000;
    s.stallTimeoutSeconds = 30;
    s.totalTimeoutMs = 10000;
    s.trustFile = trustFile;
    return s;
}

std::string paramName(IOrvalexXml* node) {
    BSTR b = nullptr;
    EXPECT_EQ(node->get_HttpParamName(&b), S_OK);
    return take(b);
}

std::string xmlOf(IOrvalexXml* node) {
    BSTR b = nullptr;
    EXPECT_EQ(node->GetXml(&b), S_OK);
    return take(b);
}

// The messages and data entries of the log: "E:text", "I:text", "D:keyword=value".
std::vector<std::string> entries(NodeRef& node) {
    std::vector<std::string> out;
    const ActivityLog& log = node.impl()->log().activityLog();
    for (int32_t i = 0; i < log.entryCount(); ++i) {
        const LogEntry* e = log.entryAt(i);
        // The kind is written as the character of its own value, which is why the expected lists
        // can say "E:" for errors. Entries of other types are left out.
        if (e->type == LogEntry::Message)
            out.push_back(std::string(1, static_cast<char>(e->kind)) + ":" + e->text());
        if (e->type == LogEntry::Data)
            out.push_back(std::string("D:") + e->keyword() + "=" + e->text());
    }
    return out;
}

// A node object tagged "a" with content "x", its log and error information cleared.
void makeSample(NodeRef& node) {
    Bstr tag("a"), content("x");
    node->put_Tag(tag);
    node->put_Content(content);
    // Cleared last, so that nothing the two puts may have logged or published shows up in what a
    // test then expects from the post alone.
    node->ErrorLogClear();
    SetErrorInfo(0, nullptr);
}

// Result of one post. response is an owned reference or null; the tests hand it to a NodeRef,
// which releases it.
struct Posted {
    HRESULT hr;
    IOrvalexXml* response;
};

Posted httpPost(NodeRef& node, const std::string& url) {
    Bstr u(url.c_str());
    IOrvalexXml* response = nullptr;
    HRESULT hr = node->HttpPost(u, &response);
    return {hr, response};
}

// This has to be a macro, because GTEST_SKIP returns from the function it stands in, and that must
// be the test body itself. Inside a loop over cases it therefore ends the whole test, not just the
// current case.
#define START_OR_SKIP(server)                                                     \
    if (!(server).started()) {                                                    \
        std::printf("plain HTTP cases skipped: %s\n", (server).reason().c_str()); \
        GTEST_SKIP() << (server).reason();                                        \
    }
}  // namespace

TEST(HttpParamName, DefaultPutAndGet) {
    NodeRef a;
    EXPECT_EQ(paramName(a.get()), "xml");
    struct Case {
        const char* in;
        const char* out;
    };
    // Names come back exactly as put, spaces and tab included; a null name reads back as an empty
    // one. The bytes C3 A9 are the UTF-8 form of one non-ASCII letter and have to survive the trip
    // through the BSTR.
    const Case cases[] = {{"doc", "doc"},
                          {"  a b\t", "  a b\t"},
                          {"", ""},
                          {"caf\xC3\xA9", "caf\xC3\xA9"},
                          {nullptr, ""}};
    for (const Case& c : cases) {
        Bstr v(c.in);
        EXPECT_EQ(a->put_HttpParamName(v), S_OK);
        EXPECT_EQ(paramName(a.get()), c.out);
    }
    EXPECT_EQ(a->get_HttpParamName(nullptr), E_POINTER);
    // Neither odd names nor the refused null pointer leave a log entry.
    EXPECT_EQ(a.impl()->log().activityLog().entryCount(), 0);
}

TEST(HttpPost, BadArgumentsPublishTheirError) {
    NodeRef a;
    makeSample(a);
    // An address that is no node object, used only for comparison: if response still equals it,
    // the call did not write the pointer.
    IOrvalexXml* untouched = reinterpret_cast<IOrvalexXml*>(&a);
    IOrvalexXml* response = untouched;
    EXPECT_EQ(a->HttpPost(nullptr, &response), E_FAIL);
    EXPECT_EQ(response, untouched);
    EXPECT_NE(takeErrorInfo().description.find("URL or response parameter is null"),
              std::string::npos);
    Bstr url("http://127.0.0.1/");
    EXPECT_EQ(a->HttpPost(url, nullptr), E_FAIL);
    EXPECT_NE(takeErrorInfo().description.find("URL or response parameter is null"),
              std::string::npos);

    // A blank URL gets past the null check, and here the response pointer is set to null before
    // the call fails, unlike above where it stays untouched.
    for (const char* blank : {"", "   ", " \t\r\n "}) {
        Bstr b(blank);
        response = untouched;
        EXPECT_EQ(a->HttpPost(b, &response), E_FAIL);
        EXPECT_EQ(response, nullptr);
        ErrorInfoText info = takeErrorInfo();
        EXPECT_TRUE(info.present);
        EXPECT_NE(info.description.find("URL parameter is empty"), std::string::npos);
    }
    // One entry per failed call: two for the null arguments, three for the blank URLs.
    EXPECT_EQ(entries(a), (std::vector<std::string>{
                              "E:URL or response parameter is null",
                              "E:URL or response parameter is null", "E:URL parameter is empty",
                              "E:URL parameter is empty", "E:URL parameter is empty"}));
}

TEST(HttpPost, PostsTheSubtreeAndReturnsTheParsedAnswer) {
    ScopedHttpSettings settings(quickSettings());
    const std::string answer =
        "<?xml version=\"1.0\"?>\n<reply n=\"1\"><item>one</item><item>two</item></reply>\n";
    LoopbackHttpServer server({Answer::Whole, 200, answer});
    START_OR_SKIP(server);
    NodeRef a;
    makeSample(a);
    Bstr doc("doc");
    a->put_HttpParamName(doc);
    // Spaces and line ends around the URL are dropped, so the server sees just /post?id=7 as the
    // target.
    Posted p = httpPost(a, "  " + server.url("/post?id=7") + " \r\n");
    ASSERT_EQ(p.hr, S_OK);
    ASSERT_NE(p.response, nullptr);
    NodeRef reply(p.response);

    std::vector<RecordedRequest> got = server.requests();
    ASSERT_EQ(got.size(), 1u);
    const RecordedRequest& r = got[0];
    EXPECT_EQ(r.target, "/post?id=7");
    // The form field is named by put_HttpParamName, and its value is the node's XML
    // percent-encoded: %3C and %3E for the angle brackets, %2F for the slash, %0A for the closing
    // line feed.
    EXPECT_EQ(r.body, "doc=%3Ca%3Ex%3C%2Fa%3E%0A");
    EXPECT_EQ(r.header("user-agent"), "Orvalex HTTP");

    EXPECT_EQ(tagOf(reply.get()), "reply");
    LONG children = 0;
    reply->get_NumChildren(&children);
    EXPECT_EQ(children, 2);
    EXPECT_NE(treeIdOf(reply.get()), treeIdOf(a.get()));
    EXPECT_EQ(xmlOf(a.get()), "<a>x</a>\n");  // the caller keeps its own tree
    EXPECT_FALSE(takeErrorInfo().present);
    EXPECT_EQ(entries(a), std::vector<std::string>{});
}

// The held node is posted with its subtree, not the whole tree; a root posts its declaration.
TEST(HttpPost, PostsTheHeldSubtree) {
    ScopedHttpSettings settings(quickSettings());
    LoopbackHttpServer server({Answer::Whole, 200, "<ok/>"});
    START_OR_SKIP(server);
    NodeRef doc;
    Bstr text("<?xml version=\"1.0\"?><r><s k=\"v w\">t &amp; u</s><z/></r>");
    LONG loaded = 0;
    ASSERT_EQ(doc->LoadXml(text, &loaded), S_OK);
    ASSERT_EQ(loaded, 1);
    IOrvalexXml* child = nullptr;
    ASSERT_EQ(doc->GetChild(0, &child), S_OK);
    NodeRef s(child);

    // s is posted first, so requests()[0] belongs to the subtree and requests()[1] to the whole
    // document.
    for (IOrvalexXml* node : {s.get(), doc.get()}) {
        Bstr u(server.url("/").c_str());
        IOrvalexXml* response = nullptr;
        ASSERT_EQ(node->HttpPost(u, &response), S_OK);
        NodeRef reply(response);
        EXPECT_NE(reply.get(), nullptr);
    }
    ASSERT_EQ(server.requests().size(), 2u);
    for (int i = 0; i < 2; ++i) {
        std::string expected = xmlOf(i == 0 ? s.get() : doc.get());
        std::string body = server.requests()[i].body;
        ASSERT_EQ(body.compare(0, 4, "xml="), 0);
        // Decode the form value and compare with what GetXml writes.
        std::string decoded;
        for (size_t k = 4; k < body.size(); ++k) {
            if (body[k] == '+') {
                decoded += ' ';
            } else if (body[k] == '%') {
                // For "%3C" the two digits give 0x3C, the opening angle bracket. The loop's own
                // ++k then steps over the last of the three characters.
                decoded += static_cast<char>(std::stoi(body.substr(k + 1, 2), nullptr, 16));
                k += 2;
            } else {
                decoded += body[k];
            }
        }
        EXPECT_EQ(decoded, expected);
    }
    // The space between the tag and its attribute is sent as +, which is why one follows %3Cs
    // here.
    EXPECT_EQ(server.requests()[0].body.compare(0, 9, "xml=%3Cs+"), 0);
    EXPECT_EQ(server.requests()[1].body.compare(0, 12, "xml=%3C%3Fxm"), 0);
}

// The status does not matter; an answer that is not XML is logged trimmed.
TEST(HttpPost, AnswersOfEveryKind) {
    ScopedHttpSettings settings(quickSettings());
    std::string big = "<big>";
    LONG items = 0;
    // items numbers the entries and, once the loop ends, is their count, which the cases compare
    // with the children of the parsed answer.
    for (; big.size() < 5 * 1024 * 1024; ++items)
        big += "<i n=\"" + std::to_string(items) + "\">text of the item</i>";
    big += "</big>";
    struct Case {
        Answer answer;
        int status;
        std::string body;
        const char* tag;  // of the response, or null for none
        LONG children;
        std::vector<std::string> log;
    };
    // A complete answer is parsed whatever its status, 500 included. One that arrives but does not
    // parse is logged as data followed by an error; one that breaks off or never comes logs a
    // single error and no data.
    const Case cases[] = {
        {Answer::Whole, 500, "<error code=\"500\"><why>boom</why></error>", "error", 1, {}},
        {Answer::Chunked, 200, big, "big", items, {}},  // 5 MB arrive whole: every item is there
        {Answer::UntilClose, 200, big, "big", items, {}},
        {Answer::Whole,
         200,
         "  plain text answer \r\n",
         nullptr,
         0,
         {"D:response=plain text answer", "E:Failed to parse response"}},
        {Answer::Whole, 200, "", nullptr, 0, {"D:response=", "E:Failed to parse response"}},
        {Answer::Nothing, 200, "", nullptr, 0, {"E:HTTP Post failed."}},
        {Answer::Truncated, 200, "<r><s>cut", nullptr, 0, {"E:HTTP Post failed."}},
        {Answer::Reset, 200, "", nullptr, 0, {"E:HTTP Post failed."}},
    };
    for (const Case& c : cases) {
        LoopbackHttpServer server({c.answer, c.status, c.body});
        START_OR_SKIP(server);
        NodeRef a;
        makeSample(a);
        Posted p = httpPost(a, server.url("/"));
        NodeRef reply(p.response);
        // Transport and parse failures still return S_OK and publish no error information; callers
        // tell them from success by the null response and the log.
        EXPECT_EQ(p.hr, S_OK);
        EXPECT_FALSE(takeErrorInfo().present);
        if (c.tag) {
            ASSERT_NE(p.response, nullptr) << c.tag;
            EXPECT_EQ(tagOf(reply.get()), c.tag);
            // Starts at a count no case expects, so a call that writes nothing is noticed.
            LONG children = -1;
            reply->get_NumChildren(&children);
            EXPECT_EQ(children, c.children);
        } else {
            EXPECT_EQ(p.response, nullptr);
        }
        EXPECT_EQ(entries(a), c.log) << c.body.substr(0, 40);
    }
}

TEST(HttpPost, UnreachableOrSilentServersFailThePost) {
    HttpClientSettings s = quickSettings();
    // The silent server is given up after 0.3 seconds instead of the usual 10.
    s.totalTimeoutMs = 300;
    ScopedHttpSettings settings(s);
    LoopbackHttpServer silent({Answer::Silent, 200, ""});
    std::vector<std::string> urls = {
        "http://127.0.0.1:" + std::to_string(unusedLoopbackPort()) + "/", "ftp://127.0.0.1/",
        "no scheme", "http://127.0.0.1:0/"};
    // The other URLs need no running server, so without one this case is dropped and the test goes
    // on.
    if (silent.started()) urls.push_back(silent.url("/"));
    for (const std::string& url : urls) {
        NodeRef a;
        makeSample(a);
        Posted p = httpPost(a, url);
        EXPECT_EQ(p.hr, S_OK) << url;
        EXPECT_EQ(p.response, nullptr) << url;
        EXPECT_FALSE(takeErrorInfo().present);
        EXPECT_EQ(entries(a), std::vector<std::string>{"E:HTTP Post failed."}) << url;
    }
}

TEST(HttpPost, TlsWithTrustedAndUntrustedCertificates) {
    TempDir dir;
    TestAuthority authority("Orvalex Test Authority"), stranger("Unknown Authority");
    ASSERT_TRUE(authority.ok() && stranger.ok());
    ASSERT_TRUE(authority.writeCertificate(dir.file("ca.pem")));
    ScopedHttpSettings settings(quickSettings(dir.file("ca.pem")));
    struct Case {
        const TestAuthority* issuer;
        const char* altName;
        bool posts;
    };
    // Each refused row has one thing wrong: the second has the issuer from ca.pem but another
    // name, the third the right address but an issuer missing from ca.pem.
    const Case cases[] = {
        {&authority, "IP:127.0.0.1", true},
        {&authority, "DNS:wrong.example", false},
        {&stranger, "IP:127.0.0.1", false},
    };
    int n = 0;
    for (const Case& c : cases) {
        // n goes up in the first name and is reused in the second, giving 1.pem with 1.key, then
        // 2.pem with 2.key.
        std::string cert = dir.file(std::to_string(++n) + ".pem"),
                    key = dir.file(std::to_string(n) + ".key");
        ASSERT_TRUE(c.issuer->issue(c.altName, cert, key));
        TlsEchoServer server(cert, key);
        ASSERT_TRUE(server.started()) << "python3 TLS server did not start";
        NodeRef a;
        makeSample(a);
        // An http URL on a port other than 80 goes over TLS.
        Posted p = httpPost(a, "http://127.0.0.1:" + std::to_string(server.port()) + "/in");
        NodeRef reply(p.response);
        EXPECT_EQ(p.hr, S_OK);
        if (c.posts) {
            ASSERT_NE(p.response, nullptr);
            EXPECT_EQ(tagOf(reply.get()), "echo");
            BSTR b = nullptr;
            Bstr path("path");
            reply->GetAttrValue(path, &b);
            EXPECT_EQ(take(b), "/in");
            BSTR content = nullptr;
            reply->get_Content(&content);
            // The reply carries the request body back as its content, which shows that the encoded
            // form arrived whole over TLS under the default field name xml.
            EXPECT_EQ(take(content), "xml=%3Ca%3Ex%3C%2Fa%3E%0A");
            EXPECT_EQ(entries(a), std::vector<std::string>{});
        } else {
            EXPECT_EQ(p.response, nullptr);
            EXPECT_EQ(entries(a), std::vector<std::string>{"E:HTTP Post failed."}) << c.altName;
        }
    }
}

// An answer that is not XML is logged, but a long one only by its first
// 64 KiB with its full length, so that the log stays small and readable.
TEST(HttpPost, ALongAnswerThatIsNotXmlKeepsOnlyItsStartInTheLog) {
    ScopedHttpSettings settings(quickSettings());
    std::string body;
    while (body.size() < 300000) body += "line " + std::to_string(body.size()) + " of plain text\n";
    LoopbackHttpServer server({Answer::Whole, 200, body});
    START_OR_SKIP(server);
    NodeRef a;
    makeSample(a);
    Posted p = httpPost(a, server.url("/"));
    EXPECT_EQ(p.hr, S_OK);
    EXPECT_EQ(p.response, nullptr);
    // The last line ends in a line feed that trimming removes; without this the byte count
    // expected below would be one too high.
    body.pop_back();  // the trimmed answer
    std::vector<std::string> expected = {"D:response=" + body.substr(0, 65536) + " ... (" +
                                             std::to_string(body.size()) +
                                             " bytes in all, the first 65536 shown)",
                                         "E:Failed to parse response"};
    EXPECT_EQ(entries(a), expected);
    BSTR text = nullptr;
    ASSERT_EQ(a->get_ErrorLogText(&text), S_OK);
    std::string logText = take(text);
    // 65536 bytes of answer plus a short frame fit below 70000; the full body of about 300000
    // would not.
    EXPECT_LT(logText.size(), 70000u);
    EXPECT_NE(logText.find("bytes in all"), std::string::npos);
}

// Past the settings' answer limit the post fails, and the log says why.
TEST(HttpPost, AnAnswerPastTheLimitFailsThePost) {
    HttpClientSettings s = quickSettings();
    s.maxAnswerBytes = 100000;
    ScopedHttpSettings settings(s);
    // The limit is inclusive: 100000 bytes pass, one more fails. Chunked answers announce no total
    // length, so the excess can only be noticed while receiving.
    for (size_t size : {100000u, 100001u}) {
        // The opening and closing r tags take 3 and 4 bytes, so size - 7 filler characters make a
        // body of exactly size bytes.
        LoopbackHttpServer server(
            {Answer::Chunked, 200, "<r>" + std::string(size - 7, 'x') + "</r>"});
        START_OR_SKIP(server);
        NodeRef a;
        makeSample(a);
        Posted p = httpPost(a, server.url("/"));
        NodeRef reply(p.response);
        EXPECT_EQ(p.hr, S_OK);
        if (size == 100000) {
            EXPECT_NE(p.response, nullptr);
            EXPECT_EQ(entries(a), std::vector<std::string>{});
        } else {
            EXPECT_EQ(p.response, nullptr);
            EXPECT_EQ(entries(a),
                      (std::vector<std::string>{"D:maxAnswerBytes=100000", "E:HTTP Post failed."}));
        }
    }
}
