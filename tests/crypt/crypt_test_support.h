// Helpers shared by the cryptography tests: hex conversion, deterministic
// pseudo-random bytes, and DataBuffer construction.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data/data_buffer.h"

namespace crypt_test {

using Bytes = std::vector<unsigned char>;

inline Bytes fromHex(const std::string& hex) {
    Bytes out;
    // Anything up to '9' counts as a digit; for the rest, OR with 0x20 folds case, so 'A' and 'a'
    // both give 10. Nothing is validated, so callers must pass hex digits only.
    auto nibble = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
    // The bound i + 1 < size ignores an unpaired last digit and gives an empty result for an empty
    // string.
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<unsigned char>(nibble(hex[i]) << 4 | nibble(hex[i + 1])));
    return out;
}

inline std::string toHex(const unsigned char* p, size_t n) {
    static const char* digits = "0123456789ABCDEF";
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        s += digits[p[i] >> 4];
        s += digits[p[i] & 15];
    }
    return s;
}

inline std::string toHex(const Bytes& b) {
    return toHex(b.data(), b.size());
}

// Reproducible bytes (xorshift) so that a failing case can be replayed.
inline Bytes randomBytes(size_t n, uint32_t seed) {
    Bytes out(n);
    // The + 1 makes seed 0 start at 1; xorshift can never leave a zero state.
    uint32_t x = seed * 2654435761u + 1;
    for (auto& b : out) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b = static_cast<unsigned char>(x >> 24);
    }
    return out;
}

inline void fill(DataBuffer& buffer, const Bytes& bytes) {
    buffer.clear();
    // An empty vector may return a null data(), so only the clear is done for it.
    if (!bytes.empty()) buffer.append(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

inline Bytes contents(const DataBuffer& buffer) {
    return Bytes(buffer.getData(), buffer.getData() + buffer.getSize());
}

}  // namespace crypt_test
