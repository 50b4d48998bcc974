// TlsEchoServer: an HTTPS server on 127.0.0.1 for tests, run as a python3
// child process with the certificate and key a test made. It answers every
// POST with 200 and an XML echo of what it read:
//   <echo method=".." path=".." agent=".." accept=".." type=".." names="h1,h2,..">body</echo>
// (names: the request's header names in lower case, in order). A client that
// refuses the certificate simply leaves; the server goes on. The process is
// stopped and reaped when the object goes.
#pragma once

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

extern char** environ;

class TlsEchoServer {
  public:
    TlsEchoServer(const std::string& certPath, const std::string& keyPath) {
        int out[2];
        if (pipe(out) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        posix_spawn_file_actions_addclose(&actions, out[1]);
        const char* python = access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
        const char* argv[] = {python, "-c", kScript, certPath.c_str(), keyPath.c_str(), nullptr};
        if (posix_spawnp(&m_pid, python, &actions, nullptr, const_cast<char**>(argv), environ) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        if (m_pid > 0) m_port = readPort(out[0]);
        close(out[0]);
    }
    TlsEchoServer(const TlsEchoServer&) = delete;
    TlsEchoServer& operator=(const TlsEchoServer&) = delete;
    ~TlsEchoServer() {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            int status = 0;
            waitpid(m_pid, &status, 0);
        }
    }

    bool started() const { return m_port > 0; }
    int port() const { return m_port; }

  private:
    // The first line the child prints is its port; 0 when none comes in 30 s.
    static int readPort(int fd) {
        std::string line;
        pollfd p{fd, POLLIN, 0};
        while (line.find('\n') == std::string::npos && poll(&p, 1, 30000) > 0) {
            char buf[32];
            ssize_t n = read(fd, buf, sizeof buf);
            if (n <= 0) break;
            line.append(buf, static_cast<size_t>(n));
        }
        return std::atoi(line.c_str());
    }

    static constexpr const char* kScript = R"PY(
import http.server, ssl, sys
from xml.sax.saxutils import escape, quoteattr

class Echo(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    def do_POST(self):
        body = self.rfile.read(int(self.headers.get("Content-Length") or 0))
        h = self.headers
        names = ",".join(k.lower() for k in h.keys())
        reply = "<echo method=%s path=%s agent=%s accept=%s type=%s names=%s>%s</echo>" % (
            quoteattr(self.command), quoteattr(self.path), quoteattr(h.get("User-Agent", "")),
            quoteattr(h.get("Accept", "")), quoteattr(h.get("Content-Type", "")), quoteattr(names),
            escape(body.decode("latin-1")))
        data = reply.encode("latin-1")
        self.send_response(200)
        self.send_header("Content-Type", "text/xml")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)
    def log_message(self, *args):
        pass

class Server(http.server.HTTPServer):
    def handle_error(self, request, address):
        pass

context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(sys.argv[1], sys.argv[2])
server = Server(("127.0.0.1", 0), Echo)
server.socket = context.wrap_socket(server.socket, server_side=True)
print(server.server_address[1], flush=True)
server.serve_forever()
)PY";

    pid_t m_pid = -1;
    int m_port = 0;
};
