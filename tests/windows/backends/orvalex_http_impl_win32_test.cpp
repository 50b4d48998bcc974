// The HTTP client over WinInet, against a one-request server on loopback.
// Plain HTTP is port 80 only (every other port means TLS), so the server
// needs port 80; where it cannot have it the test says so and checks what
// it can without it.
#include <gtest/gtest.h>
#include <windows.h>
#include <winsock2.h>
#include <ws2tcpip.h>

#include <string>

#include "net/http_request_data.h"
#include "net/orvalex_http_impl.h"
#include "text/string_buffer.h"

namespace {

// Accepts one connection, reads the request (headers and a body of the
// length they give) and answers with status and body.
class OneRequestServer {
  public:
    // The socket listens before the constructor returns, so a client may connect at once: the
    // connection waits in the queue until the thread accepts it. A step that fails returns early
    // and leaves m_thread null, which listening() reports. The thread works on this object, so the
    // object has to outlive it.
    OneRequestServer(u_short port, std::string answer) : m_answer(std::move(answer)) {
        WSADATA data;
        if (WSAStartup(MAKEWORD(2, 2), &data) != 0) return;
        m_started = true;
        m_listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (m_listener == INVALID_SOCKET ||
            bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            listen(m_listener, 1) != 0)
            return;
        m_thread = CreateThread(nullptr, 0, &OneRequestServer::serve, this, 0, nullptr);
    }
    // The listener is closed first, so a thread still waiting in accept gets INVALID_SOCKET and
    // ends even when no client came. WSACleanup comes last, and only if WSAStartup succeeded.
    ~OneRequestServer() {
        if (m_listener != INVALID_SOCKET) closesocket(m_listener);
        if (m_thread) {
            WaitForSingleObject(m_thread, 10000);
            CloseHandle(m_thread);
        }
        if (m_started) WSACleanup();
    }
    // The thread is created last, so a handle means that bind and listen succeeded too.
    bool listening() const { return m_thread != nullptr; }
    // The request as received; valid once the client's post returned.
    std::string request() {
        // Waiting for the thread to end puts its writes to m_request before this read, which no
        // lock protects. The handle stays open, so the destructor can wait on it again.
        if (m_thread) WaitForSingleObject(m_thread, 10000);
        return m_request;
    }

  private:
    static DWORD WINAPI serve(void* self) {
        static_cast<OneRequestServer*>(self)->serveOne();
        return 0;
    }
    void serveOne() {
        SOCKET peer = accept(m_listener, nullptr, nullptr);
        if (peer == INVALID_SOCKET) return;
        char piece[4096];
        // npos stands for "headers not complete yet", as the full length is unknown until then.
        size_t wanted = std::string::npos;
        while (wanted == std::string::npos || m_request.size() < wanted) {
            int got = recv(peer, piece, sizeof piece, 0);
            // Zero means that the client closed its side, a negative value an error; what has come
            // so far is kept.
            if (got <= 0) break;
            m_request.append(piece, static_cast<size_t>(got));
            // The search covers all that was received, so a blank line split between two pieces is
            // found as well.
            size_t end = m_request.find("\r\n\r\n");
            if (wanted == std::string::npos && end != std::string::npos) {
                size_t length = 0;
                size_t at = m_request.find("Content-Length: ");
                // 16 is the length of "Content-Length: ", and stoul stops at the carriage return
                // after the digits.
                if (at != std::string::npos) length = std::stoul(m_request.substr(at + 16));
                // The body starts four bytes after end: with end at 200 and a length of 24, 228
                // bytes are wanted.
                wanted = end + 4 + length;
            }
        }
        send(peer, m_answer.data(), static_cast<int>(m_answer.size()), 0);
        shutdown(peer, SD_SEND);
        closesocket(peer);
    }

    std::string m_answer;
    std::string m_request;
    bool m_started = false;
    SOCKET m_listener = INVALID_SOCKET;
    HANDLE m_thread = nullptr;
};

// The length is computed from the body, and Connection: close fits a server that answers one
// request.
std::string answer(const std::string& status, const std::string& body) {
    return "HTTP/1.1 " + status +
           "\r\nContent-Type: text/xml\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

TEST(Win32Http, PostsTheFormAndReadsALongErrorBody) {
    std::string body = "<error>";
    while (body.size() < 3 * 8191) body += "<line>no such service</line>";
    body += "</error>";
    OneRequestServer server(80, answer("500 Internal Server Error", body));
    if (!server.listening()) {
        std::printf(
            "[ NOTE     ] port 80 on loopback is taken or refused here: "
            "the plain-HTTP post is not exercised\n");
        GTEST_SKIP();
    }
    OrvalexHttpImpl client;
    ASSERT_TRUE(client.isOpen());
    HttpRequestData fields;
    fields.addField("xml", "<a>b c</a>");
    // The buffer starts with text of its own, which shows that the body is appended and does not
    // replace it.
    StringBuffer response("kept:");
    // Success means that the exchange took place: a 500 status still gives true, with the error
    // body in response.
    ASSERT_TRUE(postWithFields(client, StringBuffer("http://127.0.0.1/p?q=1"), fields, response));
    EXPECT_EQ(std::string(response.getString(), static_cast<size_t>(response.getSize())),
              "kept:" + body);

    const std::string request = server.request();
    // rfind from position 0 can match only at the very start, so this is a starts-with check.
    EXPECT_EQ(request.rfind("POST /p?q=1 HTTP/1.1\r\n", 0), 0u) << request;
    EXPECT_NE(request.find("\r\nUser-Agent: Orvalex HTTP\r\n"), std::string::npos) << request;
    EXPECT_NE(request.find("\r\nAccept: */*\r\n"), std::string::npos) << request;
    EXPECT_NE(request.find("\r\nContent-Type: application/x-www-form-urlencoded\r\n"),
              std::string::npos)
        << request;
    // The blank line pins the field to the start of the body; the space is encoded as + and the
    // slash as %2F.
    EXPECT_NE(request.find("\r\n\r\nxml=%3Ca%3Eb+c%3C%2Fa%3E"), std::string::npos) << request;
}

TEST(Win32Http, ARefusedOrUnsplittableTargetFailsAndAppendsNothing) {
    OrvalexHttpImpl client;
    ASSERT_TRUE(client.isOpen());
    StringBuffer response("kept");
    // Nothing listens on port 9 of loopback (and any port but 80 means TLS).
    EXPECT_FALSE(client.post(StringBuffer("http://127.0.0.1:9/x"), StringBuffer("a=1"), response));
    EXPECT_FALSE(client.post(StringBuffer("not a url"), StringBuffer("a=1"), response));
    // Both failed posts share this buffer, so neither of them may have added to it.
    EXPECT_STREQ(response.getString(), "kept");
}

}  // namespace
