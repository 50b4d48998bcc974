// FailingAllocator: replaces the global operator new of the test program (and
// malloc, calloc and realloc where no sanitizer owns them) so that a test can
// make one chosen allocation fail. Armed on one thread, the nth allocation
// that thread makes from then on fails, once: operator new throws
// std::bad_alloc, the nothrow forms and malloc return null. Every other
// allocation, and every allocation of other threads, succeeds as usual.
#pragma once

#include <cstdint>

namespace FailingAllocator {
// The calling thread's nth allocation from now on fails (n >= 1).
void failNth(int64_t n);
// Stops counting; returns true when the chosen allocation was reached.
bool disarm();
// True when malloc's allocations are counted too, not only operator new's.
bool coversMalloc();
}  // namespace FailingAllocator
