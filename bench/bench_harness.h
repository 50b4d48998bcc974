// The measuring loop shared by the comparison programs. A workload is a set
// of cases, one per implementation (ours and each peer), all run in the same
// process: after one warm-up run each (small inputs only), the cases run
// interleaved, repetition after repetition, in an order that rotates so that
// no implementation always runs first or last. A case's run() is the timed
// part; prepare() and finish() around it are not timed, and finish() returns
// a check value (an element count, an output size, a digest word) that the
// report shows next to the figures, so that every implementation is seen to
// have done the same work. After the timed runs one more run of each case
// measures its heap with the counting allocator (alloc_counter.h).
//
// Each result is printed as lines for bench/report.py:
//   RESULT <workload> <impl> <median ns> <min ns> <peak heap> <retained heap> <input bytes> <check>
//   <reps>
//   ROUNDS <workload> <impl> <ns of round 1> <ns of round 2> ...
// (the ratios are taken per round: a peer's time over ours in the same round)
// and a workload that cannot run says why:
//   SKIP <workload> <reason>
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "alloc_counter.h"
#include "text/string_buffer.h"
#include "xml/node_blocks.h"

namespace bench {

struct Case {
    std::string impl;
    // Untimed, before every run (e.g. make a fresh object to load into).
    std::function<void()> prepare = [] {};
    // Timed.
    std::function<void()> run;
    // Untimed, after every run: checks (and frees, unless release() does) what run() made.
    std::function<uint64_t()> finish = [] { return uint64_t(0); };
    // Timed, after finish(): frees what run() made, where freeing is part of
    // the work a client pays for (its time is added to run()'s).
    std::function<void()> release = [] {};
};

// False where the component runs in a library of its own (its pools of spare
// blocks cannot be emptied from here): no heap figures, 0 in their place.
inline bool& heapFigures() {
    static bool on = true;
    return on;
}

struct Options {
    std::vector<int> sizesMb{1, 10, 100};
    int reps = 0;  // 0: by input size
    std::string only;
    // Only the implementations named so (e.g. "ours,pugixml"); empty: all.
    std::string impls;
    // Real documents: name=path.
    std::vector<std::pair<std::string, std::string>> real;
    // A directory on a file system in memory (tmpfs) for a second set of
    // file-writing workloads; empty: none.
    std::string tmpfsDir;
};

// Freed memory stays in the heap for whoever allocates next: without this
// the C library gives large freed stretches back to the system, and which
// implementation then pays the first-touch page faults of taking them again
// depends on who freed what before it in the interleaved runs. The cost of
// fresh pages is measured by the doubling checks, not here.
inline void keepFreedMemory() {
    mallopt(M_TRIM_THRESHOLD, INT32_MAX);
}

// Makes the C library merge the small blocks a run just freed, outside the
// timing: glibc defers that to the next request of a kilobyte or more, which
// would charge it to whichever implementation runs next (a libxml2 tree
// leaves millions of them).
inline void settleHeap() {
    __libc_free(__libc_malloc(64 << 10));
}

inline uint64_t availableMemory() {
    std::FILE* f = std::fopen("/proc/meminfo", "r");
    if (!f) return 0;
    char line[256];
    unsigned long long kb = 0;
    while (std::fgets(line, sizeof line, f)) {
        if (std::sscanf(line, "MemAvailable: %llu kB", &kb) == 1) break;
    }
    std::fclose(f);
    return static_cast<uint64_t>(kb) << 10;
}

// Makes sure the heap has three times the input free, its pages touched,
// before a workload starts: blocks are taken (from the heap's free space
// first, then by growing it), touched and freed again (kept, by
// keepFreedMemory). A request the heap's free space can serve does not go
// to the system, even a large one; with no room, each large block is a fresh
// mapping whose pages fault in one by one. Without this a workload would
// find a heap with or without room depending on what ran before it in the
// process (a run of one workload alone with --only, or the first workloads
// of a run, find none), and an implementation that builds its output in one
// large block would look slower or faster by where it stands in the list,
// not by its work: SaveXml of 1 MB on tmpfs measured 2.4 ms alone, 1.8 ms
// after the other workloads. The cost of fresh pages is in the doubling
// checks.
inline void makeHeapRoom(uint64_t bytes) {
    const uint64_t want = std::min<uint64_t>(bytes, availableMemory() / 4);
    // Below glibc's mmap threshold, so that the blocks come from the heap.
    const size_t block = 64 << 10;
    std::vector<void*> blocks;
    blocks.reserve(static_cast<size_t>(want / block) + 1);
    for (uint64_t done = 0; done < want; done += block) {
        auto* p = static_cast<volatile char*>(__libc_malloc(block));
        if (!p) break;
        for (size_t i = 0; i < block; i += 4096) p[i] = 0;
        blocks.push_back(const_cast<char*>(p));
    }
    for (void* p : blocks) __libc_free(p);
}

inline Options parseOptions(int argc, char** argv) {
    keepFreedMemory();
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--sizes" && i + 1 < argc) {
            o.sizesMb.clear();
            std::string list = argv[++i];
            size_t p = 0;
            while (p < list.size()) {
                size_t q = list.find(',', p);
                if (q == std::string::npos) q = list.size();
                o.sizesMb.push_back(std::atoi(list.substr(p, q - p).c_str()));
                p = q + 1;
            }
        } else if (a == "--reps" && i + 1 < argc) {
            o.reps = std::atoi(argv[++i]);
        } else if (a == "--only" && i + 1 < argc) {
            o.only = argv[++i];
        } else if (a == "--impl" && i + 1 < argc) {
            o.impls = "," + std::string(argv[++i]) + ",";
        } else if (a == "--real" && i + 1 < argc) {
            std::string named = argv[++i];
            size_t eq = named.find('=');
            if (eq != std::string::npos)
                o.real.emplace_back(named.substr(0, eq), named.substr(eq + 1));
        } else if (a == "--tmpfs-dir" && i + 1 < argc) {
            o.tmpfsDir = argv[++i];
        } else {
            std::fprintf(stderr,
                         "usage: %s [--sizes 1,10,100] [--reps N] [--only SUBSTRING] [--impl "
                         "NAME,...] [--real NAME=PATH]... [--tmpfs-dir DIR]\n",
                         argv[0]);
            std::exit(2);
        }
    }
    return o;
}

inline bool selected(const Options& o, const std::string& workload) {
    return o.only.empty() || workload.find(o.only) != std::string::npos;
}

inline void skip(const std::string& workload, const std::string& reason) {
    std::printf("SKIP %s %s\n", workload.c_str(), reason.c_str());
    std::fflush(stdout);
}

inline int64_t nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Repetitions for an input: more for small inputs, fewer for large ones.
inline int repsFor(const Options& o, uint64_t inputBytes) {
    if (o.reps > 0) return o.reps;
    if (inputBytes <= (2u << 20)) return 15;
    return inputBytes <= (20u << 20) ? 7 : 5;
}

inline void runWorkload(const Options& o, const std::string& workload, uint64_t inputBytes,
                        std::vector<Case>& cases) {
    if (!selected(o, workload) || cases.empty()) return;
    if (!o.impls.empty()) {
        std::vector<Case> kept;
        for (Case& c : cases) {
            if (o.impls.find("," + c.impl + ",") != std::string::npos) kept.push_back(std::move(c));
        }
        cases.swap(kept);
        if (cases.empty()) return;
    }
    const int reps = repsFor(o, inputBytes);
    const size_t n = cases.size();
    makeHeapRoom(3 * inputBytes);
    std::vector<std::vector<int64_t>> times(n);
    std::vector<uint64_t> checks(n, 0);
    if (inputBytes <= (20u << 20)) {
        for (auto& c : cases) {
            c.prepare();
            c.run();
            c.finish();
            c.release();
            settleHeap();
        }
    }
    // A case slower than this (a quadratic one) is not repeated further, so
    // that it cannot hold the whole run up; it keeps the runs it has.
    const int64_t slowNs = 20'000'000'000;
    std::vector<bool> slow(n, false);
    // Each case's time in each round, in round order, for the per-round ratios.
    std::vector<std::vector<int64_t>> rounds(n);
    // Large inputs get more than the minimum of rounds while a round is
    // cheap (a 100 MB cipher run takes a fifth of a second), so that one
    // slow moment of the machine does not become the median of three.
    const int maxReps = o.reps > 0 || inputBytes <= (20u << 20) ? reps : 9;
    const int64_t budgetNs = 4'000'000'000;
    const int64_t startNs = nowNs();
    for (int r = 0; r < reps || (r < maxReps && nowNs() - startNs < budgetNs); ++r) {
        for (size_t k = 0; k < n; ++k) {
            size_t i = (k + static_cast<size_t>(r)) % n;
            Case& c = cases[i];
            if (slow[i]) continue;
            c.prepare();
            int64_t t0 = nowNs();
            c.run();
            int64_t t1 = nowNs();
            checks[i] = c.finish();
            int64_t t2 = nowNs();
            c.release();
            int64_t t3 = nowNs();
            settleHeap();
            // Pages a case gave back to the system from freed heap blocks
            // (a parse gives back the text it has read) would otherwise be
            // faulted in again by the next case's allocations, on its clock:
            // every case starts from a heap whose free room is resident.
            makeHeapRoom(3 * inputBytes);
            int64_t took = (t1 - t0) + (t3 - t2);
            times[i].push_back(took);
            rounds[i].push_back(took);
            if (took > slowNs) slow[i] = true;
        }
    }
    for (size_t i = 0; i < n; ++i) {
        Case& c = cases[i];
        int64_t peak = 0, retained = 0;
        if (!slow[i] && heapFigures()) {
            c.prepare();
            // Memory the component keeps for reuse would not be counted.
            StringBuffer::releaseBlockPool();
            NodeBlocks::releasePool();
            alloc_counter::start();
            c.run();
            retained = alloc_counter::current();
            alloc_counter::stop();
            peak = alloc_counter::peak();
            c.finish();
            c.release();
        }
        std::vector<int64_t>& t = times[i];
        std::sort(t.begin(), t.end());
        int64_t median =
            t.size() % 2 ? t[t.size() / 2] : (t[t.size() / 2 - 1] + t[t.size() / 2]) / 2;
        std::printf("RESULT %s %s %lld %lld %lld %lld %llu %llu %d\n", workload.c_str(),
                    c.impl.c_str(), static_cast<long long>(median),
                    static_cast<long long>(t.front()), static_cast<long long>(peak),
                    static_cast<long long>(retained), static_cast<unsigned long long>(inputBytes),
                    static_cast<unsigned long long>(checks[i]), static_cast<int>(t.size()));
        std::printf("ROUNDS %s %s", workload.c_str(), c.impl.c_str());
        for (int64_t ns : rounds[i]) std::printf(" %lld", static_cast<long long>(ns));
        std::printf("\n");
    }
    std::fflush(stdout);
}

}  // namespace bench
