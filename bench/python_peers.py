#!/usr/bin/env python3
"""The Python module against lxml and xml.etree.ElementTree, each through its
fastest documented route, on the documents of bench_api_peers: the records
document at each size (the same bytes, written by bench_write_doc) and the
real documents. Workloads (<doc> as in bench_api_peers, e.g. records-10MB):

  python-loadfile-<doc>    orvalex.load(path)      lxml etree.parse(path)       ElementTree.parse(path)
  python-loads-bytes-<doc> orvalex.loads(bytes)    lxml etree.fromstring(bytes) ElementTree.fromstring(bytes)
  python-loads-str-<doc>   orvalex.loads(str)      lxml etree.fromstring(       ElementTree.fromstring(str)
                                                     str.encode()) (lxml refuses
                                                     a str with an encoding
                                                     declaration)
  python-xml-<doc>         node.xml (str)          etree.tostring(tree,         ElementTree.tostring(root,
                                                     encoding="unicode")          encoding="unicode")
  python-dumps-<doc>       node.dumps() (bytes)    etree.tostring(tree,         ElementTree.tostring(root,
                                                     encoding="UTF-8")            encoding="utf-8")
  python-search-<q>-<doc>  node.find(tag=...)      root.xpath("//tag")          root.iter(tag)
                           looped over             (lxml-xpath) and
                           every match             root.iter(tag) (lxml-iter)   (etree-iter)
  python-xpath-<q>-<doc>   node.select("//tag")    root.xpath("//tag")          root.findall(".//tag")

What is timed is what a client pays: the call, and dropping what it made
(del of the tree or the result; every match of a search dropped as the loop
goes on). Before each timed run the cyclic garbage collector runs untimed, so
that no implementation pays for another's garbage; during the run it stays on,
as in any program. As in the C++ programs, the C heap is given room before a
workload, freed memory stays in it, and its small free blocks are merged before
each run, untimed. After each run the result is checked untimed (the element
children of the document element, the start tags of the text, the number of
matches), and a tree about to be dropped must have no other reference, so that
the del really frees it. In one process the implementations run in turn,
round after round, the order rotating (one untimed run each first, for inputs
up to 20 MB); at least 5 rounds. Prints RESULT and ROUNDS lines as
bench/report.py reads them ("ours" is orvalex; no heap figures).

usage: python_peers.py --write-doc BENCH_WRITE_DOC [--sizes 1,10,100]
                       [--real NAME=PATH]... [--reps N] [--only TEXT]
"""
import argparse
import ctypes
import gc
import os
import re
import subprocess
import sys
import tempfile
import time
import xml.etree.ElementTree as ElementTree

import orvalex

try:
    from lxml import etree as lxml_etree
except ImportError:  # reported as SKIP lines
    lxml_etree = None

MIME_NS = "http://www.freedesktop.org/standards/shared-mime-info"

# The searches of each document: (workload part, tag, namespace of the tag or None).
QUERIES = {
    "records": [("tag-qty", "qty", None), ("tag-tail", "tail", None)],
    "mime": [("tag-glob", "glob", MIME_NS)],
    "iso639": [("tag-entry", "iso_639_3_entry", None)],
    "xkb": [("tag-name", "name", None)],
}


class Case:
    """One implementation's part of a workload. run() is timed and returns
    what it made; check(made) is not timed; dropping what run() made is timed."""

    def __init__(self, impl, run, check, drop_checked=True):
        self.impl, self.run, self.check = impl, run, check
        # Whether what run() made must be the last reference when dropped
        # (a tree); a count or a list of matches needs no such check.
        self.drop_checked = drop_checked


COMMENTS = re.compile(r"<!--.*?-->", re.S)
COMMENTS_BYTES = re.compile(rb"<!--.*?-->", re.S)


def start_tags(text):
    """Start tags in serialized text ('<' not followed by '/', '?' or '!'),
    outside comments (which some keep and some drop)."""
    if isinstance(text, str):
        text = COMMENTS.sub("", text)
        return text.count("<") - text.count("</") - text.count("<?") - text.count("<!")
    text = COMMENTS_BYTES.sub(b"", text)
    return text.count(b"<") - text.count(b"</") - text.count(b"<?") - text.count(b"<!")


def element_children(root):
    """Element children of the document element (comments and PIs not counted)."""
    return sum(1 for c in root if isinstance(c.tag, str))


LIBC = ctypes.CDLL(None)
LIBC.malloc.restype = ctypes.c_void_p
LIBC.malloc.argtypes = [ctypes.c_size_t]
LIBC.free.argtypes = [ctypes.c_void_p]


def keep_freed_memory():
    """As bench_harness.h: freed memory stays in the C heap for whoever
    allocates next, so that which implementation pays the page faults of
    taking it back from the system does not depend on who freed what just
    before it in the rotation."""
    LIBC.mallopt(-1, 2**31 - 1)  # M_TRIM_THRESHOLD


def settle_heap():
    """As bench_harness.h: makes glibc merge the small blocks just freed (a
    libxml2 tree leaves millions), which it defers to the next request of a
    kilobyte or more, whoever makes it."""
    LIBC.free(LIBC.malloc(64 << 10))


def make_heap_room(size):
    """As bench_harness.h: room in the C heap (three times the input, its
    pages touched) before a workload, whatever ran before it."""
    block = 64 << 10
    blocks = []
    for _ in range(3 * size // block + 1):
        p = LIBC.malloc(block)
        if not p:
            break
        ctypes.memset(p, 0, block)
        blocks.append(p)
    for p in blocks:
        LIBC.free(p)


def one_run(case, times):
    gc.collect()
    settle_heap()
    made = [None]
    t0 = time.perf_counter_ns()
    made[0] = case.run()
    t1 = time.perf_counter_ns()
    check = case.check(made[0])
    if case.drop_checked and sys.getrefcount(made[0]) != 2:
        # Something else holds the tree: the del below would not free it.
        raise RuntimeError("%s: the result is still referenced (%d)" % (case.impl, sys.getrefcount(made[0])))
    t2 = time.perf_counter_ns()
    made.clear()
    t3 = time.perf_counter_ns()
    if times is not None:
        times.append((t1 - t0) + (t3 - t2))
    return check


def selected(args, workload):
    return not args.only or args.only in workload


def run_workload(args, workload, size, cases):
    if not selected(args, workload):
        return
    # As bench_harness.h: more rounds for small inputs, never fewer than 5.
    reps = args.reps or (15 if size <= (2 << 20) else 7 if size <= (20 << 20) else 5)
    make_heap_room(size)
    if size <= (20 << 20):
        for case in cases:
            one_run(case, None)
    times = {case.impl: [] for case in cases}
    checks = {}
    for r in range(reps):
        for k in range(len(cases)):
            case = cases[(k + r) % len(cases)]
            checks[case.impl] = one_run(case, times[case.impl])
    for case in cases:
        t = sorted(times[case.impl])
        n = len(t)
        median = t[n // 2] if n % 2 else (t[n // 2 - 1] + t[n // 2]) // 2
        print("RESULT %s %s %d %d 0 0 %d %d %d" % (workload, case.impl, median, t[0], size, checks[case.impl], n))
        print("ROUNDS %s %s %s" % (workload, case.impl, " ".join(str(x) for x in times[case.impl])))
    sys.stdout.flush()


def size_label(size):
    mb = size / (1 << 20)
    return ("%.1fMB" if mb < 10 else "%.0fMB") % mb


def qualified(tag, ns):
    return "{%s}%s" % (ns, tag) if ns else tag


def load_workloads(args, label, path, data):
    size = len(data)
    text = data.decode("utf-8") if selected(args, "python-loads-str-" + label) else None
    have_lxml = lxml_etree is not None

    cases = [Case("ours", lambda: orvalex.load(path), lambda n: len(n.children)),
             Case("etree", lambda: ElementTree.parse(path), lambda t: element_children(t.getroot()))]
    if have_lxml:
        cases.insert(1, Case("lxml", lambda: lxml_etree.parse(path), lambda t: element_children(t.getroot())))
    run_workload(args, "python-loadfile-" + label, size, cases)

    cases = [Case("ours", lambda: orvalex.loads(data), lambda n: len(n.children)),
             Case("etree", lambda: ElementTree.fromstring(data), element_children)]
    if have_lxml:
        cases.insert(1, Case("lxml", lambda: lxml_etree.fromstring(data), element_children))
    run_workload(args, "python-loads-bytes-" + label, size, cases)

    if text is not None:
        cases = [Case("ours", lambda: orvalex.loads(text), lambda n: len(n.children)),
                 Case("etree", lambda: ElementTree.fromstring(text), element_children)]
        if have_lxml:
            cases.insert(1, Case("lxml", lambda: lxml_etree.fromstring(text.encode("utf-8")), element_children))
        run_workload(args, "python-loads-str-" + label, size, cases)
    del text


def tree_workloads(args, label, path, size, queries):
    names = ["python-xml-", "python-dumps-"] + ["python-%s-%s-" % (kind, q[0]) for q in queries
                                                for kind in ("search", "xpath")]
    if not any(selected(args, n + label) for n in names):
        return
    ours = orvalex.load(path)
    et_root = ElementTree.parse(path).getroot()
    lx_tree = lxml_etree.parse(path) if lxml_etree is not None else None

    def cases_of(ours_case, lxml_cases, etree_case):
        return [ours_case] + (lxml_cases if lx_tree is not None else []) + [etree_case]

    run_workload(args, "python-xml-" + label, size, cases_of(
        Case("ours", lambda: ours.xml, start_tags, False),
        [Case("lxml", lambda: lxml_etree.tostring(lx_tree, encoding="unicode"), start_tags, False)],
        Case("etree", lambda: ElementTree.tostring(et_root, encoding="unicode"), start_tags, False)))
    run_workload(args, "python-dumps-" + label, size, cases_of(
        Case("ours", lambda: ours.dumps(), start_tags, False),
        [Case("lxml", lambda: lxml_etree.tostring(lx_tree, encoding="UTF-8"), start_tags, False)],
        Case("etree", lambda: ElementTree.tostring(et_root, encoding="utf-8"), start_tags, False)))

    lx_root = lx_tree.getroot() if lx_tree is not None else None
    for name, tag, ns in queries:
        qtag = qualified(tag, ns)
        xpath_ns = {"m": ns} if ns else None
        xpath = "//m:%s" % tag if ns else "//%s" % tag

        def ours_find(tag=tag):
            n = 0
            for _ in ours.find(tag=tag):
                n += 1
            return n

        def iter_count(root, qtag=qtag):
            n = 0
            for _ in root.iter(qtag):
                n += 1
            return n

        run_workload(args, "python-search-%s-%s" % (name, label), size, cases_of(
            Case("ours", ours_find, lambda n: n, False),
            [Case("lxml-xpath", lambda: lx_root.xpath(xpath, namespaces=xpath_ns), len, False),
             Case("lxml-iter", lambda: iter_count(lx_root), lambda n: n, False)],
            Case("etree-iter", lambda: iter_count(et_root), lambda n: n, False)))
        run_workload(args, "python-xpath-%s-%s" % (name, label), size, cases_of(
            Case("ours", lambda: ours.select("//%s" % tag), len, False),
            [Case("lxml-xpath", lambda: lx_root.xpath(xpath, namespaces=xpath_ns), len, False)],
            Case("etree-findall", lambda: et_root.findall(".//" + qtag), len, False)))
    del ours, et_root, lx_tree, lx_root
    gc.collect()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--write-doc", required=True, help="the bench_write_doc program")
    parser.add_argument("--sizes", default="1,10,100", help="records sizes in MB (empty: none)")
    parser.add_argument("--real", action="append", default=[], metavar="NAME=PATH")
    parser.add_argument("--reps", type=int, default=0)
    parser.add_argument("--only", default="")
    args = parser.parse_args()
    keep_freed_memory()
    if lxml_etree is None:
        print("SKIP python-lxml lxml is not installed (python3-lxml)")
    with tempfile.TemporaryDirectory(prefix="orvalex-bench-") as tmp:
        os.environ.setdefault("ORVALEX_REGISTRY", os.path.join(tmp, "registry.txt"))
        docs = []
        for mb in [int(x) for x in args.sizes.split(",") if x]:
            path = os.path.join(tmp, "records-%dMB.xml" % mb)
            subprocess.run([args.write_doc, "records", str(mb), path], check=True)
            docs.append(("records-%dMB" % mb, "records", path))
        for named in args.real:
            name, _, path = named.partition("=")
            if not os.access(path, os.R_OK):
                print("SKIP python-loadfile-%s cannot read %s" % (name, path))
                continue
            docs.append((name + "-" + size_label(os.path.getsize(path)), name, path))
        for label, kind, path in docs:
            with open(path, "rb") as f:
                data = f.read()
            load_workloads(args, label, path, data)
            size = len(data)
            del data
            tree_workloads(args, label, path, size, QUERIES.get(kind, []))
            if path.startswith(tmp):
                os.remove(path)


if __name__ == "__main__":
    main()
