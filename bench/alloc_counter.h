// AllocCounter: the peak heap of a stretch of code, measured by interposing
// the C allocator (malloc, calloc, realloc, free, the aligned forms) and the
// C++ operators new and delete in the benchmark process. Every library in
// the process (ours, the peers, libstdc++) allocates through these, so the
// same rule measures all of them. Counting is off unless a measurement is
// running: timed runs pay only one relaxed load per call.
//
// Include this header in exactly one source file of a program (it defines
// the allocator entry points). Under AddressSanitizer, which owns the
// allocator, nothing is interposed and every heap figure reads 0.
#pragma once

#include <malloc.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define ORVALEX_BENCH_NO_INTERPOSE 1
#endif

extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);
}

namespace alloc_counter {
inline std::atomic<bool> g_on{false};
inline std::atomic<int64_t> g_current{0};
inline std::atomic<int64_t> g_peak{0};
inline std::atomic<int64_t> g_calls{0};

inline void noteAlloc(void* p) {
    if (!p || !g_on.load(std::memory_order_relaxed)) return;
    int64_t now = g_current.fetch_add(static_cast<int64_t>(malloc_usable_size(p)),
                                      std::memory_order_relaxed) +
                  static_cast<int64_t>(malloc_usable_size(p));
    g_calls.fetch_add(1, std::memory_order_relaxed);
    int64_t peak = g_peak.load(std::memory_order_relaxed);
    while (now > peak && !g_peak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
    }
}

inline void noteFree(void* p) {
    if (!p || !g_on.load(std::memory_order_relaxed)) return;
    g_current.fetch_sub(static_cast<int64_t>(malloc_usable_size(p)), std::memory_order_relaxed);
}

// Starts counting from zero.
inline void start() {
    g_current.store(0);
    g_peak.store(0);
    g_calls.store(0);
    g_on.store(true);
}
// Bytes allocated and not yet freed since start().
inline int64_t current() {
    return g_current.load();
}
// The highest current() seen since start().
inline int64_t peak() {
    return g_peak.load();
}
// Allocations since start().
inline int64_t calls() {
    return g_calls.load();
}
inline void stop() {
    g_on.store(false);
}
}  // namespace alloc_counter

#ifndef ORVALEX_BENCH_NO_INTERPOSE
extern "C" {
void* malloc(size_t n) {
    void* p = __libc_malloc(n);
    alloc_counter::noteAlloc(p);
    return p;
}
void* calloc(size_t count, size_t n) {
    void* p = __libc_calloc(count, n);
    alloc_counter::noteAlloc(p);
    return p;
}
void* realloc(void* old, size_t n) {
    alloc_counter::noteFree(old);
    void* p = __libc_realloc(old, n);
    // A failed realloc keeps the old block.
    alloc_counter::noteAlloc(p ? p : (n ? old : nullptr));
    return p;
}
void free(void* p) {
    alloc_counter::noteFree(p);
    __libc_free(p);
}
void* memalign(size_t alignment, size_t n) {
    void* p = __libc_memalign(alignment, n);
    alloc_counter::noteAlloc(p);
    return p;
}
void* aligned_alloc(size_t alignment, size_t n) {
    return memalign(alignment, n);
}
int posix_memalign(void** out, size_t alignment, size_t n) {
    void* p = memalign(alignment, n);
    if (!p) return ENOMEM;
    *out = p;
    return 0;
}
}

void* operator new(size_t n) {
    void* p = malloc(n ? n : 1);
    if (!p) throw std::bad_alloc();
    return p;
}
void* operator new[](size_t n) {
    return operator new(n);
}
void* operator new(size_t n, const std::nothrow_t&) noexcept {
    return malloc(n ? n : 1);
}
void* operator new[](size_t n, const std::nothrow_t&) noexcept {
    return malloc(n ? n : 1);
}
void operator delete(void* p) noexcept {
    free(p);
}
void operator delete[](void* p) noexcept {
    free(p);
}
void operator delete(void* p, size_t) noexcept {
    free(p);
}
void operator delete[](void* p, size_t) noexcept {
    free(p);
}
#endif
