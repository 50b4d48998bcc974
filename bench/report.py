#!/usr/bin/env python3
"""Turns the RESULT, SKIP and LINEAR lines of the benchmark programs into the
report: RATIO lines (peer median time / ours), MEMORY lines (peer peak heap /
ours), a readable table, the size scaling of every workload, the doubling
checks, the targets met and missed, and an SVG chart of parse throughput
against document size.

usage: report.py RESULTS_FILE SVG_OUT
"""
import math
import re
import sys
from collections import OrderedDict, defaultdict

OURS = "ours"


def load(path):
    results = OrderedDict()  # workload -> impl -> record
    skips, linear, notes = [], [], []
    rounds = {}  # (workload, impl) -> ns per round, in round order
    rss = OrderedDict()  # workload -> impl -> peak resident kB
    with open(path) as f:
        for line in f:
            parts = line.split()
            if not parts:
                continue
            if parts[0] == "RESULT" and len(parts) == 10:
                w, impl = parts[1], parts[2]
                results.setdefault(w, OrderedDict())[impl] = {
                    "median": int(parts[3]), "min": int(parts[4]), "peak": int(parts[5]),
                    "retained": int(parts[6]), "bytes": int(parts[7]), "check": int(parts[8]),
                    "reps": int(parts[9])}
            elif parts[0] == "ROUNDS" and len(parts) >= 3:
                rounds[(parts[1], parts[2])] = [int(x) for x in parts[3:]]
            elif parts[0] == "RSS" and len(parts) == 6:
                rss.setdefault(parts[1], OrderedDict())[parts[2]] = {
                    "peak": int(parts[3]), "before": int(parts[4]), "check": int(parts[5])}
            elif parts[0] == "SKIP":
                skips.append((parts[1], " ".join(parts[2:])))
            elif parts[0] == "LINEAR" and len(parts) == 4:
                linear.append((parts[1], int(parts[2]), int(parts[3])))
            elif parts[0] == "NOTE":
                notes.append(" ".join(parts[1:]))
    for (w, impl), ns in rounds.items():
        if w in results and impl in results[w]:
            results[w][impl]["rounds"] = ns
    return results, skips, linear, notes, rss


def round_ratios(rec, ours):
    """The peer's time over ours in each round both ran; None without rounds."""
    a, b = rec.get("rounds"), ours.get("rounds")
    if not a or not b:
        return None
    return sorted(x / y for x, y in zip(a, b) if y > 0)


def median(values):
    n = len(values)
    return values[n // 2] if n % 2 else (values[n // 2 - 1] + values[n // 2]) / 2


def ratio_of(rec, ours):
    """Per-round median where rounds exist, else the ratio of the medians."""
    r = round_ratios(rec, ours)
    return median(r) if r else rec["median"] / ours["median"]


def valid(rec, ours):
    """A peer's figure counts only when it did the same work as ours."""
    return ours is not None and rec["check"] == ours["check"]


def split_size(workload):
    """parse-records-10MB -> (parse-records, 10.0); None when not sized in MB."""
    m = re.match(r"^(.*)-(\d+(?:\.\d+)?)MB$", workload)
    return (m.group(1), float(m.group(2))) if m else (workload, None)


def fmt_time(ns):
    if ns >= 1e9:
        return "%.2f s" % (ns / 1e9)
    if ns >= 1e6:
        return "%.2f ms" % (ns / 1e6)
    return "%.1f us" % (ns / 1e3)


def ratio_lines(results):
    out = []
    for w, impls in results.items():
        ours = impls.get(OURS)
        for impl, rec in impls.items():
            if impl == OURS or not valid(rec, ours) or ours["median"] <= 0:
                continue
            r = round_ratios(rec, ours)
            if r:
                out.append("RATIO %s %s %.2f  (per round: %.2f..%.2f over %d)" % (
                    w, impl, median(r), r[0], r[-1], len(r)))
            else:
                out.append("RATIO %s %s %.2f" % (w, impl, rec["median"] / ours["median"]))
    return out


def memory_lines(results):
    out = []
    for w, impls in results.items():
        ours = impls.get(OURS)
        for impl, rec in impls.items():
            if impl == OURS or not valid(rec, ours) or ours["peak"] <= 0 or rec["peak"] <= 0:
                continue
            out.append("MEMORY %s %s %.2f" % (w, impl, rec["peak"] / ours["peak"]))
    return out


def table(results):
    rows = [("workload", "impl", "median", "MB/s", "peer/ours", "peak heap MB", "kept MB", "check", "reps")]
    for w, impls in results.items():
        ours = impls.get(OURS)
        for impl, rec in impls.items():
            mbs = rec["bytes"] / (1 << 20) / (rec["median"] / 1e9) if rec["median"] > 0 else 0
            if impl == OURS:
                rel = "-"
            elif valid(rec, ours):
                rel = "%.2f" % ratio_of(rec, ours)
            else:
                rel = "failed (check %d, ours %d)" % (rec["check"], ours["check"] if ours else -1)
            rows.append((w, impl, fmt_time(rec["median"]), "%.1f" % mbs, rel,
                         "%.1f" % (rec["peak"] / (1 << 20)), "%.1f" % (rec["retained"] / (1 << 20)),
                         str(rec["check"]), str(rec["reps"])))
    widths = [max(len(r[i]) for r in rows) for i in range(len(rows[0]))]
    lines = []
    for k, r in enumerate(rows):
        lines.append("  ".join(c.ljust(widths[i]) if i < 2 else c.rjust(widths[i]) for i, c in enumerate(r)))
        if k == 0:
            lines.append("  ".join("-" * x for x in widths))
    return lines


def rss_lines(rss):
    """Peak resident memory of one process per implementation loading a document."""
    out = []
    for w, impls in rss.items():
        ours = impls.get("ours-file")
        for impl, rec in impls.items():
            rel = ""
            if ours and impl != "ours-file" and rec["check"] == ours["check"]:
                rel = "  peer/ours-file %.2f" % (rec["peak"] / ours["peak"])
            out.append("PEAK-RSS %s %s %.1f MB (%.1f MB before loading; %.1f MB for the load)%s" % (
                w, impl, rec["peak"] / 1024, rec["before"] / 1024,
                (rec["peak"] - rec["before"]) / 1024, rel))
    return out


def scaling(results):
    """Time per MB at the largest size over time per MB at the smallest."""
    series = defaultdict(dict)  # (base, impl) -> size -> ns per MB
    for w, impls in results.items():
        base, size = split_size(w)
        if size is None:
            continue
        for impl, rec in impls.items():
            series[(base, impl)][size] = rec["median"] / size
    out = []
    for (base, impl), by_size in series.items():
        if len(by_size) < 2:
            continue
        lo, hi = min(by_size), max(by_size)
        out.append((base, impl, lo, hi, by_size[hi] / by_size[lo]))
    return out


def doubling(linear):
    """For each operation: n, time, and the time ratio against the previous n."""
    by_op = OrderedDict()
    for op, n, ns in linear:
        by_op.setdefault(op, []).append((n, ns))
    out = []
    for op, pts in by_op.items():
        pts.sort()
        prev = None
        for n, ns in pts:
            r = "" if prev is None or not prev[1] else "x%.2f" % (ns / prev[1])
            out.append((op, n, ns, r))
            prev = (n, ns)
    return out


def rss_target(rss):
    figs = []
    for w, impls in rss.items():
        ours, peer = impls.get("ours-file"), impls.get("pugixml-file")
        if ours and peer and peer["peak"] > 0 and ours["check"] == peer["check"]:
            figs.append((ours["peak"] / peer["peak"], w))
    if not figs:
        return []
    worst = max(figs)
    met = sum(1 for f, _ in figs if f <= 1.2)
    return ["TARGET %-40s need <= 1.20: %s, %d of %d workloads, worst %.3f (%s)" % (
        "peak RSS LoadXmlFile / pugixml load_file", "met" if met == len(figs) else "MISSED", met,
        len(figs), worst[0], worst[1])]


def targets(results, scale_rows):
    """The issue's targets, each with the worst figure seen."""
    def prefix(p):
        return lambda w: w.startswith(p)

    def disk_save(w):
        return w.startswith("api-savexml-") and not w.startswith("api-savexml-tmpfs-")

    def aes(engine):
        def pick(w):
            if not w.startswith("aes-"):
                return False
            named = [e for e in ("tables", "vperm") if "-%s-" % e in w]
            return named == ([engine] if engine else [])
        return pick

    want = [  # (label, which workloads, peer, minimum ratio)
        ("parse vs libxml2", prefix("parse-"), "libxml2", 1.5),
        ("parse vs tinyxml2", prefix("parse-"), "tinyxml2", 1.0),
        ("parse vs pugixml", prefix("parse-"), "pugixml", 0.5),
        ("write vs pugixml", prefix("write-"), "pugixml", 1.0),
        ("inflate vs zlib", prefix("inflate-"), "zlib", 1.0),
        ("deflate vs zlib", prefix("deflate-"), "zlib", 0.95),
        ("aes vs openssl (both with AES-NI)", aes(None), "openssl", 0.8),
        # Without AES-NI both sides run on SSSE3: our byte-shuffle rounds
        # against OpenSSL's own SSSE3 and bit-sliced code.
        ("aes SSSE3 vs openssl-noaesni", aes("vperm"), "openssl-noaesni", 0.8),
        ("aes tables (fallback) vs openssl-noaesni", aes("tables"), "openssl-noaesni", 0.8),
        ("md5 vs openssl", prefix("md5-"), "openssl", 0.9),
        ("base64 vs openssl", prefix("base64-"), "openssl", 1.0),
        ("convert vs icu", prefix("convert-"), "icu", 0.9),
        ("xpath vs pugixml", prefix("xpath-"), "pugixml", 1.0),
        ("xpath vs libxml2", prefix("xpath-"), "libxml2", 3.0),
        # Through the interface, the whole life of the work.
        ("LoadXmlFile+Release vs pugixml load_file", prefix("api-loadfile-"), "pugixml", 0.6),
        ("LoadXml+Release vs pugixml UTF-16", prefix("api-load-"), "pugixml", 1.0),
        ("search by tag vs pugixml XPath", prefix("api-search-tag-"), "pugixml-xpath", 0.5),
        ("search by tag vs pugixml walk", prefix("api-search-tag-"), "pugixml-walk", 1.0),
        ("GetXml vs pugixml save UTF-16", prefix("api-getxml-"), "pugixml-utf16", 1.0),
        # On the disk; the tmpfs rows show the same work without the disk's share.
        ("SaveXml vs pugixml save_file+fsync", disk_save, "pugixml", 1.0),
        ("SaveXml vs pugixml atomic replace", disk_save, "pugixml-replace", 1.0),
    ]
    out = []
    for label, which, peer, minimum in want:
        figs = []
        for w, impls in results.items():
            if not which(w) or peer not in impls or OURS not in impls:
                continue
            if valid(impls[peer], impls[OURS]):
                figs.append((ratio_of(impls[peer], impls[OURS]), w))
        if not figs:
            out.append("TARGET %-40s no figure" % label)
            continue
        worst = min(figs)
        met = sum(1 for f, _ in figs if f >= minimum)
        out.append("TARGET %-40s need >= %.2f: %s, %d of %d workloads, worst %.3f (%s)" % (
            label, minimum, "met" if met == len(figs) else "MISSED", met, len(figs), worst[0], worst[1]))
    # Memory per element: the tree kept after a parse, peer over ours.
    figs = []
    for w, impls in results.items():
        if w.startswith("parse-") and "pugixml" in impls and OURS in impls and valid(impls["pugixml"], impls[OURS]):
            if impls[OURS]["retained"] > 0:
                figs.append((impls["pugixml"]["retained"] / impls[OURS]["retained"], w))
    if figs:
        worst = min(figs)
        met = sum(1 for f, _ in figs if f >= 0.5)
        out.append("TARGET %-40s need >= 0.50: %s, %d of %d workloads, worst %.3f (%s)" % (
            "memory per element (pugixml kept / ours)", "met" if met == len(figs) else "MISSED", met, len(figs),
            worst[0], worst[1]))
    ours_scale = [(r[4], r[0]) for r in scale_rows if r[1] == OURS]
    if ours_scale:
        worst = max(ours_scale)
        met = sum(1 for f, _ in ours_scale if f <= 1.3)
        out.append("TARGET %-40s need <= 1.30: %s, %d of %d workloads, worst %.3f (%s)" % (
            "time per MB, largest size / smallest", "met" if met == len(ours_scale) else "MISSED", met,
            len(ours_scale), worst[0], worst[1]))
    return out


def svg_chart(results, path):
    """Parse throughput (MB/s) against document size, one panel per shape."""
    panels = OrderedDict()  # shape -> impl -> [(size, MB/s)]
    for w, impls in results.items():
        if not w.startswith("parse-"):
            continue
        base, size = split_size(w)
        if size is None:
            continue
        shape = base[len("parse-"):]
        ours = impls.get(OURS)
        for impl, rec in impls.items():
            if impl != OURS and not valid(rec, ours):
                continue
            mbs = rec["bytes"] / (1 << 20) / (rec["median"] / 1e9)
            panels.setdefault(shape, OrderedDict()).setdefault(impl, []).append((size, mbs))
    # Only shapes measured at several sizes make a curve.
    panels = OrderedDict((k, v) for k, v in panels.items() if len({sz for pts in v.values() for sz, _ in pts}) > 1)
    if not panels:
        return False
    colours = {"ours": "#d62728", "pugixml": "#1f77b4", "libxml2": "#2ca02c", "tinyxml2": "#9467bd",
               "rapidxml": "#ff7f0e", "expat": "#7f7f7f"}
    pw, ph, margin = 360, 260, 50
    cols = min(2, len(panels))
    rows = (len(panels) + cols - 1) // cols
    width, height = cols * (pw + margin) + margin + 110, rows * (ph + margin + 20) + margin
    s = ['<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" font-family="sans-serif" font-size="11">'
         % (width, height), '<rect width="100%" height="100%" fill="white"/>',
         '<text x="%d" y="20" font-size="14">Parse throughput (MB/s) against document size (MB, log scale)</text>'
         % margin]
    for k, (shape, impls) in enumerate(panels.items()):
        x0 = margin + (k % cols) * (pw + margin)
        y0 = margin + (k // cols) * (ph + margin + 20)
        sizes = sorted({sz for pts in impls.values() for sz, _ in pts})
        top = max(v for pts in impls.values() for _, v in pts) * 1.1
        lo, hi = math.log10(min(sizes)), math.log10(max(sizes))
        span = hi - lo if hi > lo else 1

        def px(sz):
            return x0 + (math.log10(sz) - lo) / span * pw if hi > lo else x0 + pw / 2

        def py(v):
            return y0 + ph - v / top * ph

        s.append('<rect x="%d" y="%d" width="%d" height="%d" fill="none" stroke="#999"/>' % (x0, y0, pw, ph))
        s.append('<text x="%d" y="%d" font-size="12">%s</text>' % (x0, y0 - 6, shape))
        for sz in sizes:
            s.append('<text x="%.1f" y="%d" text-anchor="middle">%g</text>' % (px(sz), y0 + ph + 14, sz))
        for i in range(5):
            v = top * i / 4
            s.append('<text x="%d" y="%.1f" text-anchor="end">%.0f</text>' % (x0 - 4, py(v) + 4, v))
            s.append('<line x1="%d" x2="%d" y1="%.1f" y2="%.1f" stroke="#eee"/>' % (x0, x0 + pw, py(v), py(v)))
        for impl, pts in impls.items():
            pts.sort()
            c = colours.get(impl, "#000")
            s.append('<polyline fill="none" stroke="%s" stroke-width="2" points="%s"/>' % (
                c, " ".join("%.1f,%.1f" % (px(sz), py(v)) for sz, v in pts)))
            for sz, v in pts:
                s.append('<circle cx="%.1f" cy="%.1f" r="3" fill="%s"/>' % (px(sz), py(v), c))
    lx = margin + cols * (pw + margin)
    impls_seen = OrderedDict((i, 1) for p in panels.values() for i in p)
    for k, impl in enumerate(impls_seen):
        y = margin + 16 * k
        s.append('<rect x="%d" y="%d" width="12" height="12" fill="%s"/>' % (lx, y, colours.get(impl, "#000")))
        s.append('<text x="%d" y="%d">%s</text>' % (lx + 16, y + 10, impl))
    s.append("</svg>")
    with open(path, "w") as f:
        f.write("\n".join(s) + "\n")
    return True


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    results, skips, linear, notes, rss = load(sys.argv[1])
    for line in ratio_lines(results):
        print(line)
    for line in memory_lines(results):
        print(line)
    for line in rss_lines(rss):
        print(line)
    def kind(w):
        if w.startswith("api-") or w.startswith("cpp-"):
            return "api"
        return "python" if w.startswith("python-") else "internal"

    api = OrderedDict((w, v) for w, v in results.items() if kind(w) == "api")
    python = OrderedDict((w, v) for w, v in results.items() if kind(w) == "python")
    internal = OrderedDict((w, v) for w, v in results.items() if kind(w) == "internal")
    if api:
        print()
        print("Through the interface, the whole life of the work (peer/ours: median of the per-round ratios):")
        for line in table(api):
            print(line)
    if python:
        print()
        print("The Python module against lxml and ElementTree, the whole life of the work (peer/ours per round):")
        for line in table(python):
            print(line)
    if internal:
        print()
        print("Internal functions (the tree code called directly):")
        for line in table(internal):
            print(line)
    scale_rows = scaling(results)
    if scale_rows:
        print()
        print("Time per MB at the largest size over time per MB at the smallest (1.00: linear):")
        for base, impl, lo, hi, r in scale_rows:
            print("  %-28s %-10s %gMB -> %gMB  %.2f" % (base, impl, lo, hi, r))
    dbl = doubling(linear)
    if dbl:
        print()
        print("Doubling checks (time against the previous, half as large input: x2.00 is linear, x4.00 quadratic):")
        for op, n, ns, r in dbl:
            print("  %-36s n=%-11d %12s  %s" % (op, n, fmt_time(ns), r))
    if skips or notes:
        print()
        for w, reason in skips:
            print("SKIPPED %s: %s" % (w, reason))
        for n in notes:
            print("NOTE %s" % n)
    print()
    for line in targets(results, scale_rows) + rss_target(rss):
        print(line)
    if svg_chart(results, sys.argv[2]):
        print()
        print("chart: %s" % sys.argv[2])


if __name__ == "__main__":
    main()
