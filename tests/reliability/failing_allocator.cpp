#include "reliability/failing_allocator.h"

#include <cerrno>
#include <cstdlib>
#include <new>

// Under a sanitizer the sanitizer owns malloc, and only operator new is
// replaced. Otherwise malloc, calloc and realloc are replaced as well (on
// glibc's own allocator), so that the byte buffers, which allocate with
// malloc, fail too.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define FAILING_ALLOCATOR_HOOKS_MALLOC 0
#elif defined(__GLIBC__)
#define FAILING_ALLOCATOR_HOOKS_MALLOC 1
#else
#define FAILING_ALLOCATOR_HOOKS_MALLOC 0
#endif

namespace {
thread_local int64_t t_countdown = 0;  // 0: not armed
thread_local bool t_fired = false;

// True when this allocation is the one chosen to fail.
bool chosen() {
    if (t_countdown == 0) return false;
    if (--t_countdown != 0) return false;
    t_fired = true;
    return true;
}

void* allocate(std::size_t n) {
#if !FAILING_ALLOCATOR_HOOKS_MALLOC
    if (chosen()) return nullptr;
#endif
    return std::malloc(n ? n : 1);
}
}  // namespace

#if FAILING_ALLOCATOR_HOOKS_MALLOC
extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void __libc_free(void*);

void* malloc(std::size_t n) {
    if (chosen()) {
        errno = ENOMEM;
        return nullptr;
    }
    return __libc_malloc(n);
}
void* calloc(std::size_t count, std::size_t n) {
    if (chosen()) {
        errno = ENOMEM;
        return nullptr;
    }
    return __libc_calloc(count, n);
}
void* realloc(void* p, std::size_t n) {
    if (chosen()) {
        errno = ENOMEM;
        return nullptr;
    }
    return __libc_realloc(p, n);
}
void free(void* p) {
    __libc_free(p);
}
}
#endif

void FailingAllocator::failNth(int64_t n) {
    t_fired = false;
    t_countdown = n > 0 ? n : 1;
}

bool FailingAllocator::disarm() {
    t_countdown = 0;
    return t_fired;
}

bool FailingAllocator::coversMalloc() {
    return FAILING_ALLOCATOR_HOOKS_MALLOC != 0;
}

void* operator new(std::size_t n) {
    if (void* p = allocate(n)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
    if (void* p = allocate(n)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    return allocate(n);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    return allocate(n);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
