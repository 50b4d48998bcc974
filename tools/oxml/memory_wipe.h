// wipeMemory: overwrites memory that held a password with zeros in a way the
// optimiser may not drop.
#pragma once

#include <cstddef>

inline void wipeMemory(void* p, size_t n) {
    volatile unsigned char* bytes = static_cast<volatile unsigned char*>(p);
    while (n--) *bytes++ = 0;
}
