// ScriptedHttpServer: a loopback HTTP server for fault tests that answers
// every request with a script of raw steps: bytes to send, pauses, a reset
// or a close. It reads the request (headers and a Content-Length body)
// before the script runs, so the client has finished sending. The client
// speaks plain HTTP only to port 80, so the server binds port 80 on an
// address of its own in 127.0.0.0/8; where that is impossible started() is
// false. Pauses end at once when the test stops the server.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// A thread of its own serves one connection at a time: it waits on the listening socket, reads the
// request, plays the script and closes. Script and address are settled before that thread starts
// and stay unchanged, so they need no lock. The destructor stops the thread with one byte in the
// m_wake pipe; nothing reads that byte, so every later wait sees it too.
class ScriptedHttpServer {
  public:
    struct Step {
        enum Kind { Send, Pause, Reset, Close } kind;
        std::string bytes;  // Send: what to send
        int repeat = 1;     // Send: how many times; Pause: milliseconds
    };
    static Step send(std::string bytes, int repeat = 1) {
        return {Step::Send, std::move(bytes), repeat};
    }
    static Step pause(int ms) { return {Step::Pause, {}, ms}; }
    static Step reset() { return {Step::Reset, {}, 0}; }

    explicit ScriptedHttpServer(std::vector<Step> script) : m_script(std::move(script)) {
        // The pipe comes first because the server thread waits on it. If either step fails, no
        // thread starts and m_listen stays -1.
        if (pipe(m_wake) != 0 || !bindPort80()) return;
        m_thread = std::thread([this] { serve(); });
    }
    ScriptedHttpServer(const ScriptedHttpServer&) = delete;
    ScriptedHttpServer& operator=(const ScriptedHttpServer&) = delete;
    ~ScriptedHttpServer() {
        if (m_thread.joinable()) {
            char c = 1;
            (void)!write(m_wake[1], &c, 1);
            // Joined before the closes below: the thread may still be polling these descriptors.
            m_thread.join();
        }
        if (m_listen >= 0) close(m_listen);
        for (int fd : m_wake)
            if (fd >= 0) close(fd);
    }

    bool started() const { return m_listen >= 0; }
    std::string url() const { return "http://" + m_address + "/post"; }

  private:
    bool bindPort80() {
        std::mt19937 pick(std::random_device{}());
        for (int attempt = 0; attempt < 40; ++attempt) {
            // The remainders keep the second and last parts within 1 to 254: a remainder of 0
            // gives 1, and 253 gives 254.
            const std::string address = "127." + std::to_string(1 + pick() % 254) + "." +
                                        std::to_string(pick() % 256) + "." +
                                        std::to_string(1 + pick() % 254);
            int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (fd < 0) return false;
            int on = 1;
            setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
            sockaddr_in sa{};
            sa.sin_family = AF_INET;
            sa.sin_port = htons(80);
            inet_pton(AF_INET, address.c_str(), &sa.sin_addr);
            if (bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0 && listen(fd, 8) == 0) {
                m_listen = fd;
                m_address = address;
                return true;
            }
            // Saved first, since close may change errno. Only an address in use is worth another
            // pick; a missing right to port 80 would fail again.
            const int error = errno;
            close(fd);
            if (error != EADDRINUSE) return false;
        }
        return false;
    }

    // Waits up to ms (forever when negative) for fd; false when stopped or timed out.
    bool waitFor(int fd, short events, int ms) {
        // The wake pipe is polled beside fd, so even a wait without a time limit ends when the
        // test stops the server.
        pollfd fds[2] = {{fd, events, 0}, {m_wake[0], POLLIN, 0}};
        int n;
        do n = poll(fds, 2, ms);
        while (n < 0 && errno == EINTR);
        // A stop wins over a ready fd. An error or hang-up on fd counts as ready too; the recv or
        // send that follows reports it.
        return n > 0 && !(fds[1].revents & POLLIN) && fds[0].revents != 0;
    }
    bool stopped() {
        pollfd wake{m_wake[0], POLLIN, 0};
        return poll(&wake, 1, 0) > 0;
    }

    void serve() {
        while (waitFor(m_listen, POLLIN, -1)) {
            int client = accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) continue;
            if (readRequest(client)) runScript(client);
            close(client);
        }
    }

    bool readRequest(int fd) {
        std::string data;
        char piece[16384];
        size_t headerEnd = std::string::npos, length = 0;
        // Until the blank line is found the length is unknown; afterwards 120 header bytes with a
        // Content-Length of 30 need 150 bytes in all.
        while (headerEnd == std::string::npos || data.size() < headerEnd + length) {
            if (!waitFor(fd, POLLIN, -1)) return false;
            ssize_t n = recv(fd, piece, sizeof piece, 0);
            if (n <= 0) return false;
            data.append(piece, static_cast<size_t>(n));
            if (headerEnd == std::string::npos &&
                (headerEnd = data.find("\r\n\r\n")) != std::string::npos) {
                headerEnd += 4;
                std::string head = data.substr(0, headerEnd);
                for (char& ch : head)
                    ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
                const size_t at = head.find("content-length:");
                // 15 is the length of "content-length:"; stoul skips the space after it and stops
                // at the line's end. Without the header, length stays 0.
                if (at != std::string::npos) length = std::stoul(head.substr(at + 15));
            }
        }
        return true;
    }

    void runScript(int fd) {
        for (const Step& step : m_script) {
            if (stopped()) return;
            switch (step.kind) {
                case Step::Send:
                    for (int i = 0; i < step.repeat; ++i)
                        if (!sendAll(fd, step.bytes)) return;
                    break;
                case Step::Pause:
                    // Only a stop ends this wait early; the check before the next step then ends
                    // the script.
                    waitFor(m_wake[0], POLLIN, step.repeat);
                    break;
                case Step::Reset: {
                    // A linger time of 0 makes the close in serve() send a reset and drop unsent
                    // data.
                    linger hard{1, 0};
                    setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
                    return;
                }
                case Step::Close:
                    return;
            }
        }
    }

    bool sendAll(int fd, const std::string& bytes) {
        size_t sent = 0;
        while (sent < bytes.size()) {
            if (!waitFor(fd, POLLOUT, -1)) return false;
            // MSG_NOSIGNAL turns a vanished client into an error instead of a SIGPIPE;
            // MSG_DONTWAIT leaves the waiting to waitFor, which a stop can end.
            ssize_t n =
                ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            if (n <= 0) return false;
            sent += static_cast<size_t>(n);
        }
        return true;
    }

    std::vector<Step> m_script;
    int m_wake[2] = {-1, -1};
    int m_listen = -1;
    std::string m_address;
    std::thread m_thread;
};
