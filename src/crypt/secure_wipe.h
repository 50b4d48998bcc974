// secureWipe: overwrites memory that held a password, a key or cipher state
// with zeros in a way the optimiser may not drop.
#pragma once

#include <cstddef>

inline void secureWipe(void* p, size_t n) {
    volatile unsigned char* bytes = static_cast<volatile unsigned char*>(p);
    while (n--) *bytes++ = 0;
}
