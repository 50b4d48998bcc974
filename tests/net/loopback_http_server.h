// LoopbackHttpServer: a small plain HTTP server for tests, on a loopback
// address, started and stopped by the test. It records every request it
// reads (method, target, headers, body) and answers each in one chosen way,
// including the broken ones a client must survive.
//
// The client speaks plain HTTP only to port 80, so the server binds port 80
// on an address of its own in 127.0.0.0/8: suites running side by side never
// meet on the same address. Where port 80 cannot be bound, started() is false
// and reason() says why.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

struct RecordedRequest {
    std::string method, target, version;
    std::vector<std::pair<std::string, std::string>> headers;  // names in lower case, in order
    std::string body;

    // The value of the header, or "<none>".
    std::string header(const std::string& lowerName) const {
        for (const auto& h : headers)
            if (h.first == lowerName) return h.second;
        return "<none>";
    }
    std::vector<std::string> headerNames() const {
        std::vector<std::string> names;
        for (const auto& h : headers) names.push_back(h.first);
        return names;
    }
};

class LoopbackHttpServer {
  public:
    enum class Answer {
        Whole,             // status line, Content-Length, the body
        Chunked,           // the body in chunks of 1000 bytes
        UntilClose,        // no length: the body, then the connection closes
        Nothing,           // reads the request and closes without a word
        Truncated,         // announces 1000 bytes more than it sends, then closes
        Reset,             // reads the request and resets the connection
        Silent,            // reads the request and never answers
        HeadersThenSilent  // sends the header block, then nothing more
    };
    struct Reply {
        Answer answer = Answer::Whole;
        int status = 200;
        std::string body;
    };

    explicit LoopbackHttpServer(Reply reply) : m_reply(std::move(reply)) {
        if (pipe(m_wake) != 0) {
            m_reason = "pipe failed";
            return;
        }
        if (!bindPort80()) return;
        m_thread = std::thread([this] { serve(); });
    }
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;
    ~LoopbackHttpServer() {
        stop();
        if (m_wake[0] >= 0) close(m_wake[0]);
        if (m_wake[1] >= 0) close(m_wake[1]);
    }

    bool started() const { return m_listen >= 0; }
    const std::string& reason() const { return m_reason; }
    const std::string& address() const { return m_address; }
    // "http://address" + rest (rest may start with ":port" or the path).
    std::string url(const std::string& rest = "/") const { return "http://" + m_address + rest; }

    std::vector<RecordedRequest> requests() const {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_requests;
    }

    void stop() {
        if (m_thread.joinable()) {
            char c = 1;
            (void)!write(m_wake[1], &c, 1);
            m_thread.join();
        }
        if (m_listen >= 0) close(m_listen);
        m_listen = -1;
    }

  private:
    bool bindPort80() {
        std::random_device seed;
        std::mt19937 pick(seed());
        for (int attempt = 0; attempt < 40; ++attempt) {
            // 127.b.c.d with b >= 1, so never 127.0.0.1 and never a broadcast-like .0/.255.
            unsigned b = 1 + pick() % 254, c = pick() % 256, d = 1 + pick() % 254;
            std::string address =
                "127." + std::to_string(b) + "." + std::to_string(c) + "." + std::to_string(d);
            int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (fd < 0) break;
            int on = 1;
            setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
            sockaddr_in sa{};
            sa.sin_family = AF_INET;
            sa.sin_port = htons(80);
            inet_pton(AF_INET, address.c_str(), &sa.sin_addr);
            if (bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0 && listen(fd, 16) == 0) {
                m_listen = fd;
                m_address = address;
                return true;
            }
            int error = errno;
            close(fd);
            if (error != EADDRINUSE) {
                m_reason = std::string("cannot bind port 80 on loopback: ") + std::strerror(error);
                return false;
            }
        }
        m_reason = "port 80 is taken on every loopback address tried";
        return false;
    }

    // Waits until fd is readable (true) or the test stops the server (false).
    bool waitReadable(int fd) {
        pollfd fds[2] = {{fd, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        for (;;) {
            int n = poll(fds, 2, -1);
            if (n < 0 && errno == EINTR) continue;
            return n > 0 && !(fds[1].revents & POLLIN) &&
                   (fds[0].revents & (POLLIN | POLLHUP | POLLERR));
        }
    }

    void serve() {
        while (waitReadable(m_listen)) {
            int client = accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) continue;
            handle(client);
            close(client);
        }
    }

    static bool sendAll(int fd, const std::string& bytes) {
        size_t sent = 0;
        while (sent < bytes.size()) {
            ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            sent += static_cast<size_t>(n);
        }
        return true;
    }

    bool readRequest(int fd, RecordedRequest& request) {
        std::string data;
        size_t headerEnd = std::string::npos;
        size_t length = 0;
        char piece[65536];
        for (;;) {
            if (headerEnd != std::string::npos && data.size() >= headerEnd + length) break;
            if (!waitReadable(fd)) return false;
            ssize_t n = recv(fd, piece, sizeof piece, 0);
            if (n <= 0) return false;
            data.append(piece, static_cast<size_t>(n));
            if (headerEnd == std::string::npos) {
                size_t at = data.find("\r\n\r\n");
                if (at == std::string::npos) continue;
                headerEnd = at + 4;
                parseHead(data.substr(0, at), request);
                std::string declared = request.header("content-length");
                length = declared == "<none>" ? 0 : std::stoul(declared);
            }
        }
        request.body = data.substr(headerEnd, length);
        return true;
    }

    static void parseHead(const std::string& head, RecordedRequest& request) {
        size_t lineEnd = head.find("\r\n");
        std::string line = head.substr(0, lineEnd);
        size_t s1 = line.find(' '), s2 = line.rfind(' ');
        request.method = line.substr(0, s1);
        request.target = line.substr(s1 + 1, s2 - s1 - 1);
        request.version = line.substr(s2 + 1);
        while (lineEnd != std::string::npos) {
            size_t start = lineEnd + 2;
            lineEnd = head.find("\r\n", start);
            line = head.substr(start,
                               lineEnd == std::string::npos ? std::string::npos : lineEnd - start);
            size_t colon = line.find(':');
            if (colon == std::string::npos) continue;
            std::string name = line.substr(0, colon);
            for (char& ch : name)
                ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            size_t v = line.find_first_not_of(' ', colon + 1);
            request.headers.emplace_back(name, v == std::string::npos ? "" : line.substr(v));
        }
    }

    void handle(int fd) {
        RecordedRequest request;
        if (!readRequest(fd, request)) return;
        {
            std::lock_guard<std::mutex> hold(m_lock);
            m_requests.push_back(request);
        }
        const std::string& body = m_reply.body;
        std::string head =
            "HTTP/1.1 " + std::to_string(m_reply.status) + " Test\r\nContent-Type: text/xml\r\n";
        std::string length = "Content-Length: " + std::to_string(body.size()) + "\r\n";
        switch (m_reply.answer) {
            case Answer::Whole:
                sendAll(fd, head + length + "Connection: close\r\n\r\n" + body);
                break;
            case Answer::Chunked: {
                std::string out = head + "Transfer-Encoding: chunked\r\nConnection: close\r\n\r\n";
                for (size_t at = 0; at < body.size(); at += 1000) {
                    std::string chunk = body.substr(at, 1000);
                    char size[16];
                    std::snprintf(size, sizeof size, "%zx\r\n", chunk.size());
                    out += size + chunk + "\r\n";
                }
                sendAll(fd, out + "0\r\n\r\n");
                break;
            }
            case Answer::UntilClose:
                sendAll(fd, head + "Connection: close\r\n\r\n" + body);
                shutdown(fd, SHUT_WR);
                break;
            case Answer::Nothing:
                break;
            case Answer::Truncated:
                sendAll(fd, head + "Content-Length: " + std::to_string(body.size() + 1000) +
                                "\r\n\r\n" + body);
                break;
            case Answer::Reset: {
                linger hard{1, 0};
                setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
                break;
            }
            case Answer::Silent:
                holdUntilStopped(fd);
                break;
            case Answer::HeadersThenSilent:
                sendAll(fd, head + length + "\r\n");
                holdUntilStopped(fd);
                break;
        }
    }

    // Keeps the connection open until the client leaves or the test stops the server.
    void holdUntilStopped(int fd) {
        char sink[4096];
        while (waitReadable(fd) && recv(fd, sink, sizeof sink, 0) > 0) {
        }
    }

    Reply m_reply;
    int m_wake[2] = {-1, -1};
    int m_listen = -1;
    std::string m_address;
    std::string m_reason;
    std::thread m_thread;
    mutable std::mutex m_lock;
    std::vector<RecordedRequest> m_requests;
};

// A loopback port (not 80) on which nothing listens: bound, then let go.
inline int unusedLoopbackPort() {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof sa;
    int port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len) == 0)
        port = ntohs(sa.sin_port);
    close(fd);
    return port;
}
