#include "crypt/aes_hardware.h"

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

#include "crypt/secure_wipe.h"

#define AES_TARGET __attribute__((target("aes,sse2")))

namespace {

AES_TARGET inline __m128i load(const unsigned char* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

AES_TARGET inline void store(unsigned char* p, __m128i v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

}  // namespace

bool aesHardwareAvailable() { return __builtin_cpu_supports("aes") && __builtin_cpu_supports("sse2"); }

AES_TARGET void aesHardwareEncrypt(const unsigned char* keys, int rounds, const unsigned char* iv,
                                   const unsigned char* in, uint32_t blocks, unsigned char* out) {
    __m128i k[15];
    for (int r = 0; r <= rounds; ++r) k[r] = load(keys + 16 * r);
    uint32_t b = 0;
    if (iv) {
        // CBC: each block depends on the one before, one block at a time.
        __m128i chain = load(iv);
        for (; b < blocks; ++b) {
            __m128i x = _mm_xor_si128(_mm_xor_si128(load(in + 16 * b), chain), k[0]);
            for (int r = 1; r < rounds; ++r) x = _mm_aesenc_si128(x, k[r]);
            chain = _mm_aesenclast_si128(x, k[rounds]);
            store(out + 16 * b, chain);
        }
    } else {
        for (; b + 4 <= blocks; b += 4) {
            __m128i x0 = _mm_xor_si128(load(in + 16 * b), k[0]);
            __m128i x1 = _mm_xor_si128(load(in + 16 * b + 16), k[0]);
            __m128i x2 = _mm_xor_si128(load(in + 16 * b + 32), k[0]);
            __m128i x3 = _mm_xor_si128(load(in + 16 * b + 48), k[0]);
            for (int r = 1; r < rounds; ++r) {
                x0 = _mm_aesenc_si128(x0, k[r]);
                x1 = _mm_aesenc_si128(x1, k[r]);
                x2 = _mm_aesenc_si128(x2, k[r]);
                x3 = _mm_aesenc_si128(x3, k[r]);
            }
            store(out + 16 * b, _mm_aesenclast_si128(x0, k[rounds]));
            store(out + 16 * b + 16, _mm_aesenclast_si128(x1, k[rounds]));
            store(out + 16 * b + 32, _mm_aesenclast_si128(x2, k[rounds]));
            store(out + 16 * b + 48, _mm_aesenclast_si128(x3, k[rounds]));
        }
        for (; b < blocks; ++b) {
            __m128i x = _mm_xor_si128(load(in + 16 * b), k[0]);
            for (int r = 1; r < rounds; ++r) x = _mm_aesenc_si128(x, k[r]);
            store(out + 16 * b, _mm_aesenclast_si128(x, k[rounds]));
        }
    }
    secureWipe(k, sizeof k);
}

AES_TARGET void aesHardwareDecrypt(const unsigned char* keys, int rounds, const unsigned char* iv,
                                   const unsigned char* in, uint32_t blocks, unsigned char* out) {
    __m128i k[15];
    for (int r = 0; r <= rounds; ++r) k[r] = load(keys + 16 * r);
    const __m128i zero = _mm_setzero_si128();
    __m128i chain = iv ? load(iv) : zero;
    uint32_t b = 0;
    // Four blocks at a time: the cipher blocks are read before any result is
    // written, so decrypting in place keeps what the chain needs.
    for (; b + 4 <= blocks; b += 4) {
        __m128i c0 = load(in + 16 * b), c1 = load(in + 16 * b + 16);
        __m128i c2 = load(in + 16 * b + 32), c3 = load(in + 16 * b + 48);
        __m128i x0 = _mm_xor_si128(c0, k[0]), x1 = _mm_xor_si128(c1, k[0]);
        __m128i x2 = _mm_xor_si128(c2, k[0]), x3 = _mm_xor_si128(c3, k[0]);
        for (int r = 1; r < rounds; ++r) {
            x0 = _mm_aesdec_si128(x0, k[r]);
            x1 = _mm_aesdec_si128(x1, k[r]);
            x2 = _mm_aesdec_si128(x2, k[r]);
            x3 = _mm_aesdec_si128(x3, k[r]);
        }
        x0 = _mm_aesdeclast_si128(x0, k[rounds]);
        x1 = _mm_aesdeclast_si128(x1, k[rounds]);
        x2 = _mm_aesdeclast_si128(x2, k[rounds]);
        x3 = _mm_aesdeclast_si128(x3, k[rounds]);
        if (iv) {
            x0 = _mm_xor_si128(x0, chain);
            x1 = _mm_xor_si128(x1, c0);
            x2 = _mm_xor_si128(x2, c1);
            x3 = _mm_xor_si128(x3, c2);
            chain = c3;
        }
        store(out + 16 * b, x0);
        store(out + 16 * b + 16, x1);
        store(out + 16 * b + 32, x2);
        store(out + 16 * b + 48, x3);
    }
    for (; b < blocks; ++b) {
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

bool aesHardwareAvailable() { return false; }
void aesHardwareEncrypt(const unsigned char*, int, const unsigned char*, const unsigned char*, uint32_t,
                        unsigned char*) {}
void aesHardwareDecrypt(const unsigned char*, int, const unsigned char*, const unsigned char*, uint32_t,
                        unsigned char*) {}

#endif
