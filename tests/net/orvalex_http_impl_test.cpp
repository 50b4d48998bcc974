// The libcurl client against real servers on loopback: a plain HTTP server on
// port 80 that records what arrives and answers well or badly, and a TLS
// server whose certificate comes from an authority made for the test.
#include "net/orvalex_http_impl.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "net/http_request_data.h"
#include "net/loopback_http_server.h"
#include "net/scoped_http_settings.h"
#include "net/test_authority.h"
#include "net/tls_echo_server.h"
#include "support/temp_dir.h"
#include "text/string_buffer.h"

namespace {
using Answer = LoopbackHttpServer::Answer;

// Limits short enough for a silent server to fail a test post quickly.
HttpClientSettings quickSettings(const std::string& trustFile = "") {
    HttpClientSettings s;
    s.connectTimeoutMs = 5000;
    s.stallTimeoutSeconds = 30;
    s.totalTimeoutMs = 10000;
    s.trustFile = trustFile;
    return s;
}

struct PostResult {
    bool ok;
    std::string response;
};

PostResult post(const std::string& url, const std::string& body, const std::string& before = "") {
    OrvalexHttpImpl client;
    EXPECT_TRUE(client.isOpen());
    StringBuffer u(url.data(), static_cast<int32_t>(url.size()));
    StringBuffer b(body.data(), static_cast<int32_t>(body.size()));
    StringBuffer response(before.data(), static_cast<int32_t>(before.size()));
    bool ok = client.post(u, b, response);
    return {ok, std::string(response.getString(), static_cast<size_t>(response.getSize()))};
}

#define START_OR_SKIP(server)                                                     \
    if (!(server).started()) {                                                    \
        std::printf("plain HTTP cases skipped: %s\n", (server).reason().c_str()); \
        GTEST_SKIP() << (server).reason();                                        \
    }

std::string bigText(size_t n) {
    std::string s;
    s.reserve(n);
    for (size_t i = 0; s.size() < n; ++i)
        s += "line " + std::to_string(i) + " <x a=\"1\">&amp;</x>\n";
    s.resize(n);
    return s;
}
}  // namespace

TEST(OrvalexHttpImpl, SendsExactlyTheSpecifiedRequest) {
    ScopedHttpSettings settings(quickSettings());
    LoopbackHttpServer server({Answer::Whole, 200, "<ok/>"});
    START_OR_SKIP(server);
    HttpRequestData fields;
    fields.addField("doc", "<a>x</a>\n");
    StringBuffer url(server.url("/p?q=1").c_str());
    StringBuffer response("kept:");
    OrvalexHttpImpl client;
    ASSERT_TRUE(postWithFields(client, url, fields, response));
    EXPECT_STREQ(response.getString(), "kept:<ok/>");

    std::vector<RecordedRequest> got = server.requests();
    ASSERT_EQ(got.size(), 1u);
    const RecordedRequest& r = got[0];
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.target, "/p?q=1");
    EXPECT_EQ(r.header("host"), server.address());
    EXPECT_EQ(r.header("user-agent"), "Orvalex HTTP");
    EXPECT_EQ(r.header("accept"), "*/*");
    EXPECT_EQ(r.header("content-type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(r.body, "doc=%3Ca%3Ex%3C%2Fa%3E%0A");
    EXPECT_EQ(r.header("content-length"), std::to_string(r.body.size()));
    // Nothing else: no Expect, no cache or credential lines, no encodings asked for.
    EXPECT_EQ(r.headerNames(), (std::vector<std::string>{"host", "user-agent", "accept",
                                                         "content-type", "content-length"}));
}

// What arrives and what the path turns into, for URLs spelled in different ways.
TEST(OrvalexHttpImpl, PathsReachTheServerAsSplit) {
    ScopedHttpSettings settings(quickSettings());
    LoopbackHttpServer server({Answer::Whole, 200, "x"});
    START_OR_SKIP(server);
    struct Case {
        std::string rest;
        const char* target;
    };
    const Case cases[] = {
        {"", "/"},
        {":80", "/"},
        {"?a=1&b=%20", "/?a=1&b=%20"},
        {"/dir/f.asp?x=a b#frag", "/dir/f.asp?x=a%20b"},
        {"/caf\xC3\xA9", "/caf%C3%A9"},
        {"/a\r\nX-Injected: 1", "/a%0D%0AX-Injected:%201"},
    };
    for (const Case& c : cases) {
        PostResult result = post(server.url(c.rest), "a=1");
        EXPECT_TRUE(result.ok) << c.rest;
        EXPECT_EQ(result.response, "x");
    }
    std::vector<RecordedRequest> got = server.requests();
    ASSERT_EQ(got.size(), std::size(cases));
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].target, cases[i].target);
        EXPECT_EQ(got[i].header("x-injected"), "<none>");
    }
    // The scheme does not matter on port 80: https is sent in plain text there too.
    std::string https = "https://" + server.address() + ":80/s";
    EXPECT_TRUE(post(https, "").ok);
    EXPECT_EQ(server.requests().back().target, "/s");
    EXPECT_EQ(server.requests().back().body, "");
}

// How each kind of answer ends the post. A body cut short fails rather than
// passing off part of an answer as the whole of it.
TEST(OrvalexHttpImpl, AnswersGoodAndBad) {
    ScopedHttpSettings settings(quickSettings());
    const std::string big = bigText(5 * 1024 * 1024 + 7);
    struct Case {
        Answer answer;
        int status;
        std::string body;
        bool ok;
    };
    const Case cases[] = {
        {Answer::Whole, 200, "<r>1</r>", true},
        {Answer::Whole, 500, "<error>boom</error>", true},  // the status is not examined
        {Answer::Whole, 404, "", true},
        {Answer::Whole, 200, big, true},
        {Answer::Chunked, 200, big, true},
        {Answer::UntilClose, 200, "<r>until close</r>", true},
        {Answer::Nothing, 200, "", false},
        {Answer::Truncated, 200, "<r>half", false},
        {Answer::Reset, 200, "", false},
    };
    for (const Case& c : cases) {
        LoopbackHttpServer server({c.answer, c.status, c.body});
        START_OR_SKIP(server);
        PostResult result = post(server.url("/t"), "xml=1", "pre");
        EXPECT_EQ(result.ok, c.ok) << static_cast<int>(c.answer) << " " << c.status;
        EXPECT_EQ(result.response.size(), c.ok ? 3 + c.body.size() : 3u);
        EXPECT_TRUE(result.response == (c.ok ? "pre" + c.body : "pre"))
            << static_cast<int>(c.answer);
        EXPECT_EQ(server.requests().size(), 1u);
    }
}

TEST(OrvalexHttpImpl, LargeRequestBodyArrivesWhole) {
    ScopedHttpSettings settings(quickSettings());
    LoopbackHttpServer server({Answer::Whole, 200, "ok"});
    START_OR_SKIP(server);
    std::string value = bigText(3 * 1024 * 1024);
    HttpRequestData fields;
    fields.addField("xml", value.c_str());
    StringBuffer expected;
    fields.body(expected);
    OrvalexHttpImpl client;
    StringBuffer url(server.url("/big").c_str()), response;
    ASSERT_TRUE(postWithFields(client, url, fields, response));
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].body,
              std::string(expected.getString(), static_cast<size_t>(expected.getSize())));
    EXPECT_EQ(server.requests()[0].header("expect"), "<none>");
}

// A server that takes the request and then says nothing (or stops halfway)
// runs into a time limit, and the post fails.
TEST(OrvalexHttpImpl, SilentServersTimeOut) {
    struct Case {
        Answer answer;
        int32_t totalMs;
        int32_t stallSeconds;
    };
    const Case cases[] = {
        {Answer::Silent, 300, 30},
        {Answer::HeadersThenSilent, 300, 30},
        {Answer::Silent, 0, 1},  // no overall limit: the stall limit ends it
    };
    for (const Case& c : cases) {
        HttpClientSettings s = quickSettings();
        s.totalTimeoutMs = c.totalMs;
        s.stallTimeoutSeconds = c.stallSeconds;
        ScopedHttpSettings settings(s);
        LoopbackHttpServer server({c.answer, 200, "<never/>"});
        START_OR_SKIP(server);
        // An empty body: the bytes sent count as speed, and would put off the stall limit.
        PostResult result = post(server.url("/slow"), "", "pre");
        EXPECT_FALSE(result.ok) << static_cast<int>(c.answer);
        EXPECT_EQ(result.response, "pre");
        EXPECT_EQ(server.requests().size(), 1u);
    }
}

TEST(OrvalexHttpImpl, UnreachableAndUnsplittableUrlsFail) {
    ScopedHttpSettings settings(quickSettings());
    const std::string cases[] = {
        "http://127.0.0.1:" + std::to_string(unusedLoopbackPort()) + "/",  // TLS to a closed port
        "http://127.0.0.1:" + std::to_string(unusedLoopbackPort()) + "/x",
        "",
        "   ",
        "127.0.0.1/x",
        "gopher://127.0.0.1/",
        "http://127.0.0.1:70000/",
        "http://name.invalid/",
        "http://" + std::string(300, 'h') + "/",
    };
    for (const std::string& url : cases) {
        PostResult result = post(url, "a=1", "pre");
        EXPECT_FALSE(result.ok) << url;
        EXPECT_EQ(result.response, "pre") << url;
    }
}

// TLS on any port but 80 (also for an http URL), with the chain and the host
// name checked against the trusted authorities.
class OrvalexHttpTls : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(m_authority.ok());
        ASSERT_TRUE(m_authority.writeCertificate(m_dir.file("ca.pem")));
    }
    // Starts a TLS server with a certificate for altName from the authority.
    std::unique_ptr<TlsEchoServer> serve(const TestAuthority& issuer, const std::string& altName) {
        std::string cert = m_dir.file("server" + std::to_string(++m_count) + ".pem");
        std::string key = m_dir.file("server" + std::to_string(m_count) + ".key");
        EXPECT_TRUE(issuer.issue(altName, cert, key));
        auto server = std::make_unique<TlsEchoServer>(cert, key);
        EXPECT_TRUE(server->started()) << "python3 TLS server did not start";
        return server;
    }
    std::string caFile() const { return m_dir.file("ca.pem"); }

    TempDir m_dir;
    TestAuthority m_authority{"Orvalex Test Authority"};
    int m_count = 0;
};

TEST_F(OrvalexHttpTls, TrustedCertificatePosts) {
    ScopedHttpSettings settings(quickSettings(caFile()));
    std::unique_ptr<TlsEchoServer> server = serve(m_authority, "IP:127.0.0.1");
    ASSERT_TRUE(server->started());
    const std::string port = std::to_string(server->port());
    for (const std::string scheme : {"http", "https"}) {
        PostResult result = post(scheme + "://127.0.0.1:" + port + "/t?x=1", "xml=%3Ca%2F%3E");
        ASSERT_TRUE(result.ok) << scheme;
        EXPECT_EQ(result.response,
                  "<echo method=\"POST\" path=\"/t?x=1\" agent=\"Orvalex HTTP\" accept=\"*/*\" "
                  "type=\"application/x-www-form-urlencoded\" "
                  "names=\"host,user-agent,accept,content-type,"
                  "content-length\">xml=%3Ca%2F%3E</echo>");
    }
}

TEST_F(OrvalexHttpTls, UnverifiedCertificatesFail) {
    TestAuthority stranger("Unknown Authority");
    ASSERT_TRUE(stranger.ok());
    struct Case {
        const TestAuthority* issuer;
        const char* altName;
        const char* host;
        bool trustTestAuthority;
    };
    const Case cases[] = {
        {&stranger, "IP:127.0.0.1", "127.0.0.1", true},  // issued by an authority not trusted
        {&m_authority, "DNS:wrong.example", "127.0.0.1", true},  // trusted, for another host
        {&m_authority, "IP:127.0.0.1", "localhost", true},  // trusted, name not in the certificate
        {&m_authority, "IP:127.0.0.1", "127.0.0.1",
         false},  // the system's store knows no test authority
        {&m_authority, "DNS:localhost", "localhost",
         true},  // the sound case, so the others fail for their reason
    };
    for (const Case& c : cases) {
        ScopedHttpSettings settings(quickSettings(c.trustTestAuthority ? caFile() : ""));
        std::unique_ptr<TlsEchoServer> server = serve(*c.issuer, c.altName);
        ASSERT_TRUE(server->started());
        std::string url =
            std::string("https://") + c.host + ":" + std::to_string(server->port()) + "/";
        PostResult result = post(url, "a=1", "pre");
        bool sound = std::string(c.altName) == "DNS:localhost";
        EXPECT_EQ(result.ok, sound) << c.altName << " " << c.host;
        if (!sound) {
            EXPECT_EQ(result.response, "pre");
        }
    }
}
