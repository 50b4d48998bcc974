// HttpPost against servers that misbehave: a connection reset in the middle
// of the body, a server that stalls, one that trickles past the time limit,
// malformed chunked encoding, and a very large answer. A broken answer ends
// as "HTTP Post failed." with S_OK and no response; the caller's document is
// untouched; a large well-formed answer arrives whole.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/scoped_http_settings.h"
#include "reliability/fault_helpers.h"
#include "reliability/scripted_http_server.h"

namespace {
using Server = ScriptedHttpServer;

// Short limits so that every case ends within seconds.
HttpClientSettings shortLimits(int32_t stallSeconds, int32_t totalMs) {
    HttpClientSettings s;
    s.connectTimeoutMs = 3000;
    s.stallTimeoutSeconds = stallSeconds;
    s.totalTimeoutMs = totalMs;
    return s;
}

std::string head(const std::string& framing) {
    return "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\n" + framing + "Connection: close\r\n\r\n";
}

// Posts the caller's document and returns the response object (null when none).
IOrvalexXml* post(IOrvalexXml* caller, const Server& server, HRESULT* hr) {
    Bstr url(server.url().c_str());
    IOrvalexXml* response = nullptr;
    *hr = caller->HttpPost(url, &response);
    return response;
}

TEST(HttpFaults, BrokenAnswersFailThePostCleanly) {
    const std::string body(50000, 'x');
    struct Case {
        const char* what;
        std::vector<Server::Step> script;
        HttpClientSettings limits;
    } cases[] = {
        {"reset in the middle of the body",
         {Server::send(head("Content-Length: 100000\r\n") + "<a>" + body), Server::pause(50),
          Server::reset()},
         shortLimits(5, 10000)},
        {"closed before the announced length",
         {Server::send(head("Content-Length: 100000\r\n") + "<a>" + body)},
         shortLimits(5, 10000)},
        {"chunk size that is not hexadecimal",
         {Server::send(head("Transfer-Encoding: chunked\r\n") + "zz\r\n<a/>\r\n0\r\n\r\n")},
         shortLimits(5, 10000)},
        {"chunk longer than what follows",
         {Server::send(head("Transfer-Encoding: chunked\r\n") + "10000\r\n<a/>\r\n")},
         shortLimits(5, 10000)},
        {"chunk data without its line end",
         {Server::send(head("Transfer-Encoding: chunked\r\n") +
                       "4\r\n<a/>XY5\r\n</a>\r\n0\r\n\r\n")},
         shortLimits(5, 10000)},
        // The rest of the body comes after 20 s; the stall limit ends the post first.
        {"stall in the middle of the body",
         {Server::send(head("Content-Length: 10\r\n") + "<a>"), Server::pause(20000),
          Server::send("x</a>  ")},
         shortLimits(1, 60000)},
        // One byte every 200 ms never counts as a stall, but passes the total limit.
        {"answer trickling past the total limit",
         [] {
             std::vector<Server::Step> s{Server::send(head("Content-Length: 100\r\n"))};
             std::string doc = "<a>" + std::string(90, 'y') + "</a>   ";
             for (char c : doc) {
                 s.push_back(Server::send(std::string(1, c)));
                 s.push_back(Server::pause(200));
             }
             return s;
         }(),
         shortLimits(60, 1500)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedHttpSettings limits(c.limits);
        Server server(c.script);
        ASSERT_TRUE(server.started());
        NodeRef caller;
        ASSERT_EQ(loadText(caller.get(), "<q>ask</q>"), 1);
        HRESULT hr = E_UNEXPECTED;
        IOrvalexXml* response = post(caller.get(), server, &hr);
        EXPECT_EQ(hr, S_OK);
        EXPECT_EQ(response, nullptr);
        if (response) response->Release();
        EXPECT_NE(logText(caller.get()).find("HTTP Post failed."), std::string::npos);
        EXPECT_EQ(xmlOf(caller.get()), "<q>ask</q>\n");
    }
}

TEST(HttpFaults, ALargeAnswerArrivesWhole) {
    constexpr int kPieces = 40;
    std::string piece;
    for (int i = 0; i < 10000; ++i) piece += "<item n=\"" + std::to_string(i) + "\">value</item>\n";
    const std::string total = std::to_string(3 + piece.size() * kPieces + 4);
    ScopedHttpSettings limits(shortLimits(10, 120000));
    Server server({Server::send(head("Content-Length: " + total + "\r\n") + "<r>"),
                   Server::send(piece, kPieces), Server::send("</r>")});
    ASSERT_TRUE(server.started());
    NodeRef caller;
    HRESULT hr = E_UNEXPECTED;
    NodeRef response(post(caller.get(), server, &hr));
    EXPECT_EQ(hr, S_OK);
    ASSERT_NE(response.get(), nullptr) << logText(caller.get());
    LONG children = 0;
    response->get_NumChildren(&children);
    EXPECT_EQ(children, 10000 * kPieces);
    EXPECT_EQ(tagOf(response.get()), "r");
}
}  // namespace
