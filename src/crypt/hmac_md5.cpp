/*
 * Computes plain, unkeyed MD5 over a message that may arrive in pieces. initialise must come
 * first, then update any number of times, then finalise once; a wiped context needs initialise
 * again before reuse. update gathers bytes into 64-byte blocks and hands each full one to
 * transform, which folds it into the four state words. The bit count doubles as the buffer's fill
 * level, so the two cannot drift apart.
 */
#include "crypt/hmac_md5.h"

#include <cstring>

#include "crypt/secure_wipe.h"

namespace {

// n must stay within 1 to 31, since a shift by 32 is undefined; the steps below use 4 to 23.
inline uint32_t rotl(uint32_t x, int n) {
    return (x << n) | (x >> (32 - n));
}

// Works at any alignment and host byte order: bytes 78 56 34 12 give 0x12345678.
inline uint32_t loadLe32(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

inline void storeLe32(unsigned char* p, uint32_t v) {
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
    p[2] = static_cast<unsigned char>(v >> 16);
    p[3] = static_cast<unsigned char>(v >> 24);
}

// The four auxiliary functions of RFC 1321, each written so that the newest
// word (b, finished by the step just before) enters as late as possible: the
// terms of the older words are ready ahead of it. G uses that its two AND
// terms never share a bit, so they may be added instead of ORed.
#define MD5_STEP_F(a, b, c, d, x, s, t) \
    a += (x) + (t);                     \
    a += (d) ^ ((b) & ((c) ^ (d)));     \
    a = rotl(a, s) + (b)

#define MD5_STEP_G(a, b, c, d, x, s, t) \
    a += (x) + (t);                     \
    a += (c) & ~(d);                    \
    a += (b) & (d);                     \
    a = rotl(a, s) + (b)

#define MD5_STEP_H(a, b, c, d, x, s, t) \
    a += (x) + (t);                     \
    a += (b) ^ ((c) ^ (d));             \
    a = rotl(a, s) + (b)

#define MD5_STEP_I(a, b, c, d, x, s, t) \
    a += (x) + (t);                     \
    a += (c) ^ ((b) | ~(d));            \
    a = rotl(a, s) + (b)

// Pastes the round letter onto the macro name, so f must be a literal F, G, H or I. Each step
// expands to several statements and cannot be the body of an unbraced if.
#define MD5_STEP(f, a, b, c, d, x, s, t) MD5_STEP_##f(a, b, c, d, x, s, t)

}  // namespace

void HmacMD5::initialise(Md5Context& ctx) const {
    ctx.state[0] = 0x67452301;
    ctx.state[1] = 0xefcdab89;
    ctx.state[2] = 0x98badcfe;
    ctx.state[3] = 0x10325476;
    ctx.bitCount[0] = ctx.bitCount[1] = 0;
    std::memset(ctx.buffer, 0, sizeof ctx.buffer);
}

void HmacMD5::update(Md5Context& ctx, const void* bytes, size_t count) const {
    // Returning here lets an empty update pass a null pointer, which must not reach memcpy.
    if (count == 0) return;
    const unsigned char* in = static_cast<const unsigned char*>(bytes);
    // Bytes waiting in the buffer, 0 to 63. The low word suffices because a block's 512 bits
    // divide 2^32. This must be read before the count is advanced.
    size_t used = (ctx.bitCount[0] >> 3) & 63;

    // The 64-bit bit count, kept as two words, wraps modulo 2^64.
    uint64_t bits = (uint64_t(ctx.bitCount[1]) << 32 | ctx.bitCount[0]) + (uint64_t(count) << 3);
    ctx.bitCount[0] = static_cast<uint32_t>(bits);
    ctx.bitCount[1] = static_cast<uint32_t>(bits >> 32);

    // Tops up a partial block first. With 60 bytes waiting and 10 arriving, 4 complete the block
    // and 6 are left for the code below.
    if (used) {
        size_t room = 64 - used;
        if (count < room) {
            std::memcpy(ctx.buffer + used, in, count);
            return;
        }
        std::memcpy(ctx.buffer + used, in, room);
        transform(ctx.state, ctx.buffer);
        in += room;
        count -= room;
    }
    // Whole blocks are hashed straight from the caller's memory, without passing through the
    // buffer.
    for (; count >= 64; in += 64, count -= 64) transform(ctx.state, in);
    // The remaining 0 to 63 bytes start the buffer afresh, matching the fill level the new bit
    // count implies.
    std::memcpy(ctx.buffer, in, count);
}

void HmacMD5::finalise(Md5Context& ctx, unsigned char digest[kDigestBytes]) const {
    unsigned char lengthBytes[8];
    // The length is saved before padding, because the updates below advance bitCount too.
    storeLe32(lengthBytes, ctx.bitCount[0]);
    storeLe32(lengthBytes + 4, ctx.bitCount[1]);

    static const unsigned char kPadding[64] = {0x80};
    size_t used = (ctx.bitCount[0] >> 3) & 63;
    // Padding runs to byte 56 of a block, leaving 8 for the length, and is always 1 to 64 bytes:
    // 55 used gives 1, while 56 used gives 64 and spills into another block.
    size_t padLength = used < 56 ? 56 - used : 120 - used;
    update(ctx, kPadding, padLength);
    // These 8 bytes complete the block, so update runs the last transform and the state is final.
    update(ctx, lengthBytes, 8);

    for (int i = 0; i < 4; ++i) storeLe32(digest + 4 * i, ctx.state[i]);
    secureWipe(&ctx, sizeof ctx);
}

void HmacMD5::transform(uint32_t state[4], const unsigned char block[64]) {
    uint32_t x[16];
    for (int i = 0; i < 16; ++i) x[i] = loadLe32(block + 4 * i);
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];

    // The register names rotate by one place per step, so each result becomes the next step's b
    // without moving any values; after four steps the names line up again.
    MD5_STEP(F, a, b, c, d, x[0], 7, 0xd76aa478);
    MD5_STEP(F, d, a, b, c, x[1], 12, 0xe8c7b756);
    MD5_STEP(F, c, d, a, b, x[2], 17, 0x242070db);
    MD5_STEP(F, b, c, d, a, x[3], 22, 0xc1bdceee);
    MD5_STEP(F, a, b, c, d, x[4], 7, 0xf57c0faf);
    MD5_STEP(F, d, a, b, c, x[5], 12, 0x4787c62a);
    MD5_STEP(F, c, d, a, b, x[6], 17, 0xa8304613);
    MD5_STEP(F, b, c, d, a, x[7], 22, 0xfd469501);
    MD5_STEP(F, a, b, c, d, x[8], 7, 0x698098d8);
    MD5_STEP(F, d, a, b, c, x[9], 12, 0x8b44f7af);
    MD5_STEP(F, c, d, a, b, x[10], 17, 0xffff5bb1);
    MD5_STEP(F, b, c, d, a, x[11], 22, 0x895cd7be);
    MD5_STEP(F, a, b, c, d, x[12], 7, 0x6b901122);
    MD5_STEP(F, d, a, b, c, x[13], 12, 0xfd987193);
    MD5_STEP(F, c, d, a, b, x[14], 17, 0xa679438e);
    MD5_STEP(F, b, c, d, a, x[15], 22, 0x49b40821);

    MD5_STEP(G, a, b, c, d, x[1], 5, 0xf61e2562);
    MD5_STEP(G, d, a, b, c, x[6], 9, 0xc040b340);
    MD5_STEP(G, c, d, a, b, x[11], 14, 0x265e5a51);
    MD5_STEP(G, b, c, d, a, x[0], 20, 0xe9b6c7aa);
    MD5_STEP(G, a, b, c, d, x[5], 5, 0xd62f105d);
    MD5_STEP(G, d, a, b, c, x[10], 9, 0x02441453);
    MD5_STEP(G, c, d, a, b, x[15], 14, 0xd8a1e681);
    MD5_STEP(G, b, c, d, a, x[4], 20, 0xe7d3fbc8);
    MD5_STEP(G, a, b, c, d, x[9], 5, 0x21e1cde6);
    MD5_STEP(G, d, a, b, c, x[14], 9, 0xc33707d6);
    MD5_STEP(G, c, d, a, b, x[3], 14, 0xf4d50d87);
    MD5_STEP(G, b, c, d, a, x[8], 20, 0x455a14ed);
    MD5_STEP(G, a, b, c, d, x[13], 5, 0xa9e3e905);
    MD5_STEP(G, d, a, b, c, x[2], 9, 0xfcefa3f8);
    MD5_STEP(G, c, d, a, b, x[7], 14, 0x676f02d9);
    MD5_STEP(G, b, c, d, a, x[12], 20, 0x8d2a4c8a);

    MD5_STEP(H, a, b, c, d, x[5], 4, 0xfffa3942);
    MD5_STEP(H, d, a, b, c, x[8], 11, 0x8771f681);
    MD5_STEP(H, c, d, a, b, x[11], 16, 0x6d9d6122);
    MD5_STEP(H, b, c, d, a, x[14], 23, 0xfde5380c);
    MD5_STEP(H, a, b, c, d, x[1], 4, 0xa4beea44);
    MD5_STEP(H, d, a, b, c, x[4], 11, 0x4bdecfa9);
    MD5_STEP(H, c, d, a, b, x[7], 16, 0xf6bb4b60);
    MD5_STEP(H, b, c, d, a, x[10], 23, 0xbebfbc70);
    MD5_STEP(H, a, b, c, d, x[13], 4, 0x289b7ec6);
    MD5_STEP(H, d, a, b, c, x[0], 11, 0xeaa127fa);
    MD5_STEP(H, c, d, a, b, x[3], 16, 0xd4ef3085);
    MD5_STEP(H, b, c, d, a, x[6], 23, 0x04881d05);
    MD5_STEP(H, a, b, c, d, x[9], 4, 0xd9d4d039);
    MD5_STEP(H, d, a, b, c, x[12], 11, 0xe6db99e5);
    MD5_STEP(H, c, d, a, b, x[15], 16, 0x1fa27cf8);
    MD5_STEP(H, b, c, d, a, x[2], 23, 0xc4ac5665);

    MD5_STEP(I, a, b, c, d, x[0], 6, 0xf4292244);
    MD5_STEP(I, d, a, b, c, x[7], 10, 0x432aff97);
    MD5_STEP(I, c, d, a, b, x[14], 15, 0xab9423a7);
    MD5_STEP(I, b, c, d, a, x[5], 21, 0xfc93a039);
    MD5_STEP(I, a, b, c, d, x[12], 6, 0x655b59c3);
    MD5_STEP(I, d, a, b, c, x[3], 10, 0x8f0ccc92);
    MD5_STEP(I, c, d, a, b, x[10], 15, 0xffeff47d);
    MD5_STEP(I, b, c, d, a, x[1], 21, 0x85845dd1);
    MD5_STEP(I, a, b, c, d, x[8], 6, 0x6fa87e4f);
    MD5_STEP(I, d, a, b, c, x[15], 10, 0xfe2ce6e0);
    MD5_STEP(I, c, d, a, b, x[6], 15, 0xa3014314);
    MD5_STEP(I, b, c, d, a, x[13], 21, 0x4e0811a1);
    MD5_STEP(I, a, b, c, d, x[4], 6, 0xf7537e82);
    MD5_STEP(I, d, a, b, c, x[11], 10, 0xbd3af235);
    MD5_STEP(I, c, d, a, b, x[2], 15, 0x2ad7d2bb);
    MD5_STEP(I, b, c, d, a, x[9], 21, 0xeb86d391);

    // Adding to the incoming state, rather than replacing it, chains the blocks and keeps the
    // otherwise reversible steps from being run backwards.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}
