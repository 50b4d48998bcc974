#!/usr/bin/env python3
"""The Python module against lxml and xml.etree.ElementTree: loading a
generated records document (50 MB by default) from a file, and walking every
element of it reading each tag, each through its fastest documented route:

  load  orvalex.load(path)   lxml.etree.parse(path)   ElementTree.parse(path)
  walk  node.iter()          root.iter()               root.iter()
        and, for ours, the children sequences by hand (python-walk-children)

The tree is freed inside the timed part of a load. Prints RESULT lines as
bench/report.py reads them ("ours" is orvalex; no heap figures).

usage: python_walk.py [--mb 50] [--reps 5]
"""
import argparse
import gc
import os
import random
import sys
import tempfile
import time
import xml.etree.ElementTree as ElementTree

import orvalex

try:
    from lxml import etree as lxml_etree
except ImportError:  # reported as SKIP lines
    lxml_etree = None

WORDS = ("alpha bravo charlie delta echo foxtrot golf hotel india juliet kilo lima mike november "
         "oscar papa quebec romeo sierra tango uniform victor whiskey xray yankee zulu").split()


def make_records(target):
    rnd = random.Random(12345)
    parts, size, i = ["<records>\n"], 0, 0
    while size < target:
        words = " ".join(rnd.choice(WORDS) for _ in range(6))
        record = ('<record id="%d" name="%s" kind="%s" price="%d.%02d"><title>%s</title>'
                  "<note>%s</note><ref to=\"%d\"/></record>\n"
                  % (i, rnd.choice(WORDS), rnd.choice(WORDS), rnd.randint(1, 999), i % 100,
                     words, words[::-1], rnd.randint(0, i + 1)))
        parts.append(record)
        size += len(record)
        i += 1
    parts.append("</records>\n")
    return "".join(parts).encode("utf-8")


def walk_children(root):
    count, chars, stack = 0, 0, [root]
    while stack:
        node = stack.pop()
        count += 1
        chars += len(node.tag)
        stack.extend(node.children)
    return count * 1000003 + chars


def walk_tree(root):
    count, chars = 0, 0
    for element in root.iter():
        count += 1
        chars += len(element.tag)
    return count * 1000003 + chars


def timed(fn):
    gc.collect()
    start = time.perf_counter_ns()
    check = fn()
    return time.perf_counter_ns() - start, check


def report(workload, impl, times, size, check):
    times = sorted(times)
    median = times[len(times) // 2] if len(times) % 2 else (times[len(times) // 2 - 1] + times[len(times) // 2]) // 2
    print("RESULT %s %s %d %d 0 0 %d %d %d" % (workload, impl, median, times[0], size, check, len(times)))
    sys.stdout.flush()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--mb", type=int, default=50)
    parser.add_argument("--reps", type=int, default=5)
    args = parser.parse_args()
    data = make_records(args.mb << 20)
    with tempfile.TemporaryDirectory(prefix="orvalex-bench-") as tmp:
        os.environ.setdefault("ORVALEX_REGISTRY", os.path.join(tmp, "registry.txt"))
        path = os.path.join(tmp, "records.xml")
        with open(path, "wb") as f:
            f.write(data)
        peers = {"ours": (orvalex.load, walk_tree),
                 "etree": (ElementTree.parse, lambda tree: walk_tree(tree.getroot()))}
        if lxml_etree is not None:
            peers["lxml"] = (lxml_etree.parse, lambda tree: walk_tree(tree.getroot()))
        else:
            print("SKIP python-load-%dMB lxml is not installed (python3-lxml)" % args.mb)
        suffix = "-%dMB" % args.mb

        def load_and_free(loader):
            def run():
                tree = loader(path)
                del tree
                gc.collect()
                return 1
            return run

        for workload, make in (("python-load", None), ("python-walk", None)):
            times = {impl: [] for impl in peers}
            checks = {}
            trees = {impl: loader(path) for impl, (loader, _) in peers.items()} if workload == "python-walk" else {}
            for r in range(args.reps):
                order = list(peers)
                order = order[r % len(order):] + order[:r % len(order)]
                for impl in order:
                    loader, walker = peers[impl]
                    if workload == "python-load":
                        ns, check = timed(load_and_free(loader))
                    else:
                        ns, check = timed(lambda: walker(trees[impl]))
                    times[impl].append(ns)
                    checks[impl] = check
            for impl in peers:
                report(workload + suffix, impl, times[impl], len(data), checks[impl])
            if workload == "python-walk":
                by_hand = [timed(lambda: walk_children(trees["ours"])) for _ in range(args.reps)]
                report("python-walk-children" + suffix, "ours", [t for t, _ in by_hand], len(data), by_hand[-1][1])
            del trees
            gc.collect()


if __name__ == "__main__":
    main()
