"""Binary content checked with zlib, base64 and OpenSSL; late binding in mixed
case; reference counting; threads; HttpPost."""

import base64
import gc
import hashlib
import http.server
import os
import random
import resource
import socket
import subprocess
import threading
import zlib

import pytest

import orvalex

DATA = bytes(random.Random(7).getrandbits(8) for _ in range(50000)) + b"text " * 2000


def test_binary_content_is_base64_of_raw_deflate_and_aes():
    node = orvalex.Node()
    node.set_bytes(DATA)
    text = node.content
    assert all(len(line) <= 72 for line in text.split("\r\n"))
    assert text.endswith("\r\n")
    assert base64.b64decode(text) == DATA
    assert node.get_bytes() == DATA

    node.set_bytes(bytearray(DATA), zip=True)
    deflated = base64.b64decode(node.content)
    assert zlib.decompress(deflated, -15) == DATA
    assert len(deflated) < len(DATA)
    assert node.get_bytes(zip=True) == DATA

    node.set_bytes(memoryview(DATA), zip=True, password="s\u00e9cret")
    encrypted = base64.b64decode(node.content)
    key = hashlib.md5("s\u00e9cret".encode("utf-8")).hexdigest()
    plain = subprocess.run(["openssl", "enc", "-d", "-aes-128-cbc", "-K", key, "-iv", "0" * 32],
                           input=encrypted, capture_output=True, check=True).stdout
    assert zlib.decompress(plain, -15) == DATA
    assert node.get_bytes(zip=True, password="s\u00e9cret") == DATA
    with pytest.raises(orvalex.ComError, match="Failed to unzip data"):
        node.get_bytes(zip=True)


def test_late_binding_in_any_letter_case(tmp_path):
    d = orvalex.Dispatch("orvalexxml.ORVALEXXML")
    assert d.LOADXML("<r><a k='1'>x</a><b/></r>") == 1
    assert d.numchildren == 2 and d.Tag == "r" and d.version == "3.0.0"
    child = d.getchild(0)
    assert isinstance(child, orvalex.DispatchObject)
    assert (child.CONTENT, child.getattrvalue("k"), child.HasAttrWithValue("k", "1")) == ("x", "1", 1)
    d.tag = "root"
    d.Cdata = True
    assert d.CDATA == 1
    d.AutoFix = 0
    assert d.autofix == 0
    found = d.SearchForTag(None, "b")
    assert found.Tag == "b" and d.SearchForTag(found, "b") is None
    d.AddChildTree(orvalex.loads("<moved/>"))  # an early-bound node as an argument
    assert d.GetChild(2).Tag == "moved"
    assert d.AddAttribute(orvalex.ByRef("n"), orvalex.ByRef("v")) == (None, "n", "v")
    d.SetBinaryContent(1, 0, "", b"abc")
    assert d.GetBinaryContent(1, 0, "") == b"abc"
    d.SetBinaryContent(0, 0, "", "AB")  # a string is its UTF-16 bytes
    assert d.getbinarycontent(0, 0, "") == b"A\0B\0"
    factory = orvalex.Dispatch("OrvalexXml.XmlFactory")
    made = factory.newxml()
    assert made.Tag == "unnamed"
    same = orvalex.Dispatch(orvalex.loads("<early/>"))
    assert same.tag == "early"
    assert repr(d) == "<orvalex.DispatchObject orvalexxml.ORVALEXXML>"


def test_no_leak_over_100000_create_release_cycles():
    gc.collect()
    for _ in range(2000):
        orvalex.Node().close()
    rss_before = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
    for i in range(100000):
        n = orvalex.Node()
        if i % 3 == 0:
            with n:
                n.new_child("c")
        del n
    gc.collect()
    assert orvalex._native._can_unload_now()
    grown_kb = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss - rss_before
    assert grown_kb < 20000, grown_kb
    kept = orvalex.Node()
    assert not orvalex._native._can_unload_now()
    del kept
    gc.collect()
    assert orvalex._native._can_unload_now()


def test_one_object_per_thread_on_eight_threads():
    results, errors = {}, []

    def work(k):
        try:
            doc = orvalex.loads("<r>" + "".join("<i n='%d'>%d</i>" % (j, k) for j in range(500)) + "</r>")
            for _ in range(20):
                doc.new_child("extra", str(k))
                doc.sort(by=("attr", "n"), reverse=True)
            results[k] = (len(doc.children), doc.children[0].content, len(doc.dumps()))
        except Exception as e:  # reported below
            errors.append(e)

    threads = [threading.Thread(target=work, args=(k,)) for k in range(8)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert errors == []
    assert sorted(results) == list(range(8))
    assert all(r[0] == 520 and r[1] == str(k) for k, r in results.items())


def test_a_node_used_from_another_thread_raises_and_dies_safely():
    node = orvalex.loads("<r><a/></r>")
    late = orvalex.Dispatch("OrvalexXml.OrvalexXml")
    seen = []

    def use():
        for f in (lambda: node.tag, lambda: node.children[0], lambda: late.Tag, node.close):
            try:
                f()
                seen.append("no error")
            except orvalex.ComError as e:
                seen.append(e.description)

    t = threading.Thread(target=use)
    t.start()
    t.join()
    assert seen == ["object used on a thread other than the one that created it"] * 4
    assert node.tag == "r"

    # A node whose last reference goes on another thread is released on its own.
    holder = [orvalex.loads("<gone/>")]
    t = threading.Thread(target=holder.clear)
    t.start()
    t.join()
    gc.collect()
    orvalex.Node().close()  # the owner thread's next call releases it
    assert orvalex._native._can_unload_now() is False  # node and late are still alive
    del node, late
    gc.collect()
    assert orvalex._native._can_unload_now()


class _Reply(http.server.BaseHTTPRequestHandler):
    received = []

    def do_POST(self):
        body = self.rfile.read(int(self.headers["Content-Length"]))
        _Reply.received.append(body)
        reply = b"<reply>ok</reply>"
        self.send_response(200)
        self.send_header("Content-Length", str(len(reply)))
        self.end_headers()
        self.wfile.write(reply)

    def log_message(self, *args):
        pass


def test_post_sends_the_document_and_parses_the_reply():
    # The client speaks plain HTTP on port 80 only: an address of our own in 127/8.
    server = None
    for _ in range(20):
        address = "127.%d.%d.%d" % tuple(random.randint(1, 254) for _ in range(3))
        try:
            server = http.server.HTTPServer((address, 80), _Reply)
            break
        except OSError as e:
            reason = str(e)
    if server is None:
        pytest.skip("port 80 on loopback: " + reason)
    thread = threading.Thread(target=server.serve_forever)
    thread.start()
    try:
        doc = orvalex.loads("<q>1</q>")
        reply = doc.post("http://%s/x" % address)
        assert (reply.tag, reply.content) == ("reply", "ok")
        doc.post("http://%s/x" % address, param="doc")
        assert _Reply.received == [b"xml=%3Cq%3E1%3C%2Fq%3E%0A", b"doc=%3Cq%3E1%3C%2Fq%3E%0A"]
        assert orvalex.Dispatch(doc).HttpParamName == "xml"  # the field name is per call
        with pytest.raises(orvalex.ComError) as e:  # nothing listens there: success, no reply
            doc.post("http://%s:1/" % address)
        assert e.value.description.endswith("HTTP Post failed.")
        assert "HTTP Post failed." in doc.log_text
    finally:
        server.shutdown()
        thread.join()
        server.server_close()
