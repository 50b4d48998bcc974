// HmacMD5: the MD5 computation of RFC 1321 (context, initialisation, update,
// finalisation, block transform). It holds no state of its own: every call
// works on the caller's Md5Context, so one object may serve many digests.
//
// Promises: the digest equals RFC 1321's for any input split into updates
// at any points; an update of 0 bytes changes nothing; finalisation wipes
// the whole context.
#pragma once

#include <cstddef>
#include <cstdint>

struct Md5Context {
    uint32_t state[4];     // A, B, C, D
    uint32_t bitCount[2];  // message length in bits: low word, high word
    unsigned char buffer[64];
};

class HmacMD5 {
  public:
    static constexpr int kDigestBytes = 16;

    HmacMD5() = default;
    virtual ~HmacMD5() = default;

    void initialise(Md5Context& ctx) const;
    void update(Md5Context& ctx, const void* bytes, size_t count) const;
    // Writes the 16-byte digest and wipes the context.
    void finalise(Md5Context& ctx, unsigned char digest[kDigestBytes]) const;

  private:
    static void transform(uint32_t state[4], const unsigned char block[64]);
};
