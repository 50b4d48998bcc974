// MemDealer: the allocator through which zlib obtains and releases its work
// memory (plain heap allocation). One process-wide instance, created on first
// use; it holds no state, so any thread may use it.
#pragma once

#include <cstddef>

class MemDealer {
  public:
    static MemDealer& instance();

    void* allocate(size_t items, size_t size);
    void release(void* block);

    // The zlib allocation hooks (zalloc_func / zfree_func shapes).
    static void* zlibAlloc(void* opaque, unsigned items, unsigned size);
    static void zlibFree(void* opaque, void* block);

  private:
    MemDealer() = default;
};
