/*
 * Encrypts and decrypts whole 16-byte blocks with the processor's AES instructions, in CBC mode
 * when an IV is given and in ECB mode otherwise. Callers ask aesHardwareAvailable first, because
 * the instructions fault on a processor that lacks them. Both directions copy the expanded keys
 * into a local array, run the rounds and wipe the array at the end. Blocks that don't wait for
 * each other go through eight at a time, with the remainder done singly; CBC encryption has to go
 * one by one. On other processor families the query answers false and the two functions do
 * nothing.
 */
#include "crypt/aes_hardware.h"

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

#include "crypt/secure_wipe.h"

// Allows AES instructions in the marked functions alone, so the rest of the program still runs on
// processors without them.
#define AES_TARGET __attribute__((target("aes,sse2")))

namespace {

// Unaligned access, so keys, IV and data may start at any address.
AES_TARGET inline __m128i load(const unsigned char* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

AES_TARGET inline void store(unsigned char* p, __m128i v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

}  // namespace

bool aesHardwareAvailable() {
    return __builtin_cpu_supports("aes") && __builtin_cpu_supports("sse2");
}

AES_TARGET void aesHardwareEncrypt(const unsigned char* keys, int rounds, const unsigned char* iv,
                                   const unsigned char* in, uint32_t blocks, unsigned char* out) {
    // Room for 14 rounds plus the initial key, the AES-256 case; rounds must not exceed 14.
    __m128i k[15];
    for (int r = 0; r <= rounds; ++r) k[r] = load(keys + 16 * r);
    uint32_t b = 0;
    if (iv) {
        // CBC: each block depends on the one before, one block at a time.
        __m128i chain = load(iv);
        for (; b < blocks; ++b) {
            __m128i x = _mm_xor_si128(_mm_xor_si128(load(in + 16 * b), chain), k[0]);
            // With 10 rounds this runs keys 1 to 9; the final round has its own instruction
            // because it leaves out MixColumns.
            for (int r = 1; r < rounds; ++r) x = _mm_aesenc_si128(x, k[r]);
            chain = _mm_aesenclast_si128(x, k[rounds]);
            store(out + 16 * b, chain);
        }
    } else {
        constexpr int kWidth = 8;
        // With 19 blocks this handles 0 to 7 and 8 to 15, then leaves 16 to 18 to the single-block
        // loop.
        for (; b + kWidth <= blocks; b += kWidth) {
            __m128i x[kWidth];
            for (int i = 0; i < kWidth; ++i) x[i] = _mm_xor_si128(load(in + 16 * (b + i)), k[0]);
            // The same round is applied to all eight blocks before the next, so the processor can
            // overlap them instead of waiting for each result.
            for (int r = 1; r < rounds; ++r)
                for (int i = 0; i < kWidth; ++i) x[i] = _mm_aesenc_si128(x[i], k[r]);
            for (int i = 0; i < kWidth; ++i)
                store(out + 16 * (b + i), _mm_aesenclast_si128(x[i], k[rounds]));
        }
        for (; b < blocks; ++b) {
            __m128i x = _mm_xor_si128(load(in + 16 * b), k[0]);
            for (int r = 1; r < rounds; ++r) x = _mm_aesenc_si128(x, k[r]);
            store(out + 16 * b, _mm_aesenclast_si128(x, k[rounds]));
        }
    }
    // Round keys must not linger on the stack after the call.
    secureWipe(k, sizeof k);
}

AES_TARGET void aesHardwareDecrypt(const unsigned char* keys, int rounds, const unsigned char* iv,
                                   const unsigned char* in, uint32_t blocks, unsigned char* out) {
    __m128i k[15];
    for (int r = 0; r <= rounds; ++r) k[r] = load(keys + 16 * r);
    // The zero value is just a placeholder: in ECB mode the chain is never used.
    __m128i chain = iv ? load(iv) : _mm_setzero_si128();
    uint32_t b = 0;
    // Eight blocks at a time, to keep the AES unit busy: the cipher blocks are
    // read before any result is written, so decrypting in place keeps what
    // the chain needs.
    constexpr int kWidth = 8;
    for (; b + kWidth <= blocks; b += kWidth) {
        __m128i c[kWidth], x[kWidth];
        for (int i = 0; i < kWidth; ++i) {
            c[i] = load(in + 16 * (b + i));
            x[i] = _mm_xor_si128(c[i], k[0]);
        }
        for (int r = 1; r < rounds; ++r)
            for (int i = 0; i < kWidth; ++i) x[i] = _mm_aesdec_si128(x[i], k[r]);
        for (int i = 0; i < kWidth; ++i) x[i] = _mm_aesdeclast_si128(x[i], k[rounds]);
        if (iv) {
            // The first block of a group takes the last cipher block of the group before, or the
            // IV; blocks 1 to 7 take their neighbour's saved cipher block.
            x[0] = _mm_xor_si128(x[0], chain);
            for (int i = 1; i < kWidth; ++i) x[i] = _mm_xor_si128(x[i], c[i - 1]);
            chain = c[kWidth - 1];
        }
        for (int i = 0; i < kWidth; ++i) store(out + 16 * (b + i), x[i]);
    }
    for (; b < blocks; ++b) {
        // Kept in a local, since storing the result in place would overwrite the cipher block the
        // next one needs.
        __m128i c = load(in + 16 * b);
        __m128i x = _mm_xor_si128(c, k[0]);
        for (int r = 1; r < rounds; ++r) x = _mm_aesdec_si128(x, k[r]);
        x = _mm_aesdeclast_si128(x, k[rounds]);
        if (iv) {
            x = _mm_xor_si128(x, chain);
            chain = c;
        }
        store(out + 16 * b, x);
    }
    secureWipe(k, sizeof k);
}

#else  // no AES instructions on this processor family

bool aesHardwareAvailable() {
    return false;
}
void aesHardwareEncrypt(const unsigned char*, int, const unsigned char*, const unsigned char*,
                        uint32_t, unsigned char*) {}
void aesHardwareDecrypt(const unsigned char*, int, const unsigned char*, const unsigned char*,
                        uint32_t, unsigned char*) {}

#endif
