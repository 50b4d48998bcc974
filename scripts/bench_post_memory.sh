#!/usr/bin/env bash
# What "oxml post" costs in memory when the answer is large: a loopback
# server (plain HTTP, so port 80 on an address of 127.0.0.0/8: needs root or
# CAP_NET_BIND_SERVICE) answers SIZE bytes that are not XML; oxml posts to it
# once with --max-size above SIZE (the answer is read whole, then refused as
# not XML) and once with the default --max-size (256M: the post fails
# there). Prints the peak resident memory of each run.
#
#   scripts/bench_post_memory.sh [SIZE_MB]     (default 1024)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
ensure_packages "${BUILD_PACKAGES[@]}"
SIZE_MB="${1:-1024}"
build_tree "$ROOT/build/release" -DCMAKE_BUILD_TYPE=Release >/dev/null
exec python3 - "$ROOT/build/release/tools/oxml/oxml" "$SIZE_MB" <<'PY'
import http.server, os, random, sys, tempfile, threading, time

oxml, size_mb = sys.argv[1], int(sys.argv[2])
size = size_mb << 20
chunk = b"x" * (1 << 20)

class Answer(http.server.BaseHTTPRequestHandler):
    def do_POST(self):
        self.rfile.read(int(self.headers.get("Content-Length", "0")))
        self.send_response(200)
        self.send_header("Content-Length", str(size))
        self.end_headers()
        try:
            for _ in range(size_mb):
                self.wfile.write(chunk)
        except (BrokenPipeError, ConnectionResetError):
            pass
    def log_message(self, *args):
        pass

server = None
for _ in range(40):
    address = "127.%d.%d.%d" % (random.randint(1, 254), random.randint(0, 255), random.randint(1, 254))
    try:
        server = http.server.ThreadingHTTPServer((address, 80), Answer)
        break
    except OSError:
        continue
if server is None:
    sys.exit("bench_post_memory: cannot bind port 80 on loopback (run as root)")
threading.Thread(target=server.serve_forever, daemon=True).start()
url = "http://%s/" % address

with tempfile.TemporaryDirectory() as work:
    document = os.path.join(work, "in.xml")
    with open(document, "w") as f:
        f.write("<a>x</a>")
    env = dict(os.environ, no_proxy="*")
    for label, extra in (("--max-size 2047M", ["--max-size", "2047M"]), ("default --max-size", [])):
        started = time.time()
        err_path = os.path.join(work, "stderr")
        err_fd = os.open(err_path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600)
        null_fd = os.open(os.devnull, os.O_RDWR)
        pid = os.posix_spawn(oxml, [oxml, "post", url, document] + extra, env,
                             file_actions=[(os.POSIX_SPAWN_DUP2, null_fd, 0),
                                           (os.POSIX_SPAWN_DUP2, null_fd, 1),
                                           (os.POSIX_SPAWN_DUP2, err_fd, 2)])
        _, status, usage = os.wait4(pid, 0)
        os.close(err_fd)
        os.close(null_fd)
        with open(err_path, errors="replace") as f:
            err = f.read().strip()
        peak_mb = usage.ru_maxrss / 1024.0
        print("answer %d MB, %s: exit %d in %.1f s, peak resident %.0f MB (%.2f x the answer); %s"
              % (size_mb, label, os.waitstatus_to_exitcode(status), time.time() - started,
                 peak_mb, peak_mb / size_mb, err))
server.shutdown()
PY
