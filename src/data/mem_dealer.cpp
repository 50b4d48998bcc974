/*
 * Backs zlib's allocation hooks with malloc and free; the hooks get the dealer through zlib's
 * opaque pointer, which must therefore point to a MemDealer.
 */
#include "data/mem_dealer.h"

#include <cstdint>
#include <cstdlib>

MemDealer& MemDealer::instance() {
    static MemDealer dealer;  // initialised once, thread-safely
    return dealer;
}

void* MemDealer::allocate(size_t items, size_t size) {
    // Dividing first avoids a product that wraps to a small size.
    if (size != 0 && items > SIZE_MAX / size) return nullptr;
    return std::malloc(items * size);
}

void MemDealer::release(void* block) {
    std::free(block);
}

void* MemDealer::zlibAlloc(void* opaque, unsigned items, unsigned size) {
    return static_cast<MemDealer*>(opaque)->allocate(items, size);
}

void MemDealer::zlibFree(void* opaque, void* block) {
    static_cast<MemDealer*>(opaque)->release(block);
}
