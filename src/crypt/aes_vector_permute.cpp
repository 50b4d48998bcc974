#include "crypt/aes_vector_permute.h"

#if defined(__x86_64__) || defined(__i386__)

#include <tmmintrin.h>

#include "crypt/secure_wipe.h"

// Only the functions that run the rounds are compiled for SSSE3; they are
// called after the processor was asked for it.
#define VP_TARGET __attribute__((target("ssse3")))

namespace {

// How the rounds work.
//
// GF(2^8) (the AES field, modulo x^8 + x^4 + x^3 + x + 1) is taken as a
// quadratic extension of F = GF(2^4): x = h*beta + l with h, l in F and
// beta^2 + beta + lambda = 0 for some lambda in F of trace 1. Then
//   Delta = lambda*h^2 + h*l + l^2 (the norm of x, in F),
//   1/x = (h/Delta)*beta + (h + l)/Delta.
// With a = 1/lambda, i = lambda*h, k = l and j = i + k this is
//   Delta = k^2 + a*i*j,
//   c1 := (k + a*i)/Delta = 1/(j + 1/(1/i + a/k)),
//   c2 := (k + a*j)/Delta = 1/(i + 1/(1/j + a/k)),
// and both coordinates of 1/x are F-linear in c1 and c2:
//   (h + l)/Delta = c1,  h/Delta = (c2 + (1 + a)*c1)/a.
// Every step is a function of one nibble (a 16-entry lookup, one shuffle for
// all 16 bytes of a block) or an addition (XOR). The outer inversions 1/(..)
// of c1 and c2 go into the output lookups, together with whatever linear map
// follows (the affine map of the S-box, the multiples of MixColumns or
// InvMixColumns, the change of basis for the next round).
//
// Zero has no inverse: its "inverse" is the value 0x80, which the shuffle
// instruction turns into 0 when it is used as an index (1/infinity = 0), and
// which survives the XOR with a nibble. With that rule the formula gives 1/x
// for all 256 bytes, 1/0 = 0 included, as AES defines it.
//
// The state of a block is kept, between rounds, as the bytes (i, k) of the
// value that goes into the inversion: for encryption P(x) with x the byte
// after AddRoundKey, P the GF(2)-linear map x -> (lambda*h, l); for
// decryption P(A^-1(y + 0x63)), A the linear part of the S-box's affine map.
// The round keys are brought into the same form once per call, and the
// S-box constant 0x63 is folded into them. Between the rounds the bytes are
// also kept in an order that spares the ShiftRows shuffle (see Shuffles).

constexpr uint8_t gmul(uint8_t a, uint8_t b) {
    uint8_t p = 0;
    for (; b; b >>= 1, a = uint8_t((a << 1) ^ ((a & 0x80) ? 0x1b : 0)))
        if (b & 1) p ^= a;
    return p;
}

constexpr uint8_t rotl8(uint8_t x, int n) {
    return uint8_t((x << n) | (x >> (8 - n)));
}

// The linear part of the S-box's affine map.
constexpr uint8_t affineLinear(uint8_t x) {
    return uint8_t(x ^ rotl8(x, 1) ^ rotl8(x, 2) ^ rotl8(x, 3) ^ rotl8(x, 4));
}

constexpr uint8_t kInfinity = 0x80;

struct alignas(16) Tables {
    uint8_t inv[16];           // 1/x in F, 1/0 = infinity
    uint8_t aOver[16];         // a/x in F, a/0 = infinity
    uint8_t encIn[2][16];      // P, from the low and the high nibble
    uint8_t decIn[2][16];      // P o A^-1, likewise
    uint8_t encSub[2][16];     // P(A(1/x)), from io and from jo
    uint8_t encSub2[2][16];    // P(2 * A(1/x))
    uint8_t encLast[2][16];    // A(1/x)
    uint8_t decMix[4][2][16];  // P(A^-1(m * 1/x)) for m = 14, 11, 13, 9
    uint8_t decLast[2][16];    // 1/x
    uint8_t encConst;          // P(0x63)
    uint8_t decConst;          // P(A^-1(0x63))
};

constexpr Tables buildTables() {
    Tables t{};
    // Inverses in GF(2^8) through powers of the generator 3.
    uint8_t exp[256] = {}, log[256] = {}, ginv[256] = {};
    uint8_t x = 1;
    for (int n = 0; n < 255; ++n) {
        exp[n] = x;
        log[x] = uint8_t(n);
        x = uint8_t(x ^ gmul(x, 2));
    }
    for (int n = 1; n < 256; ++n) ginv[n] = exp[(255 - log[n]) % 255];

    // F inside GF(2^8): spanned by 1, g, g^2, g^3 with g^4 + g + 1 = 0; the
    // nibble v stands for the sum of the g^b of its set bits b.
    uint8_t g = 2;
    while (uint8_t(gmul(gmul(g, g), gmul(g, g)) ^ g ^ 1) != 0) ++g;
    uint8_t basis[4] = {1, g, gmul(g, g), gmul(gmul(g, g), g)};
    uint8_t fe[16] = {};
    uint8_t nibbleOf[256] = {};
    for (int v = 0; v < 16; ++v) {
        for (int b = 0; b < 4; ++b)
            if (v >> b & 1) fe[v] ^= basis[b];
        nibbleOf[fe[v]] = uint8_t(v);
    }
    auto fmul = [&](uint8_t p, uint8_t q) { return nibbleOf[gmul(fe[p], fe[q])]; };
    auto finv = [&](uint8_t p) { return nibbleOf[ginv[fe[p]]]; };

    // lambda: the first element of F with trace 1; beta: a root of
    // y^2 + y + lambda, which has none in F.
    uint8_t lambda = 1;
    for (;; ++lambda) {
        uint8_t y = fe[lambda], tr = 0;
        for (int n = 0; n < 4; ++n, y = gmul(y, y)) tr ^= y;
        if (tr == 1) break;
    }
    const uint8_t a = finv(lambda);
    uint8_t beta = 0;
    while (uint8_t(gmul(beta, beta) ^ beta ^ fe[lambda]) != 0) ++beta;

    uint8_t p[256] = {};
    for (int h = 0; h < 16; ++h)
        for (int l = 0; l < 16; ++l)
            p[gmul(fe[h], beta) ^ fe[l]] = uint8_t(fmul(lambda, uint8_t(h)) << 4 | l);
    uint8_t affineInverse[256] = {};
    for (int n = 0; n < 256; ++n) affineInverse[affineLinear(uint8_t(n))] = uint8_t(n);
    auto pa = [&](uint8_t y) { return p[affineInverse[y]]; };

    for (int v = 0; v < 16; ++v) {
        t.inv[v] = v ? finv(uint8_t(v)) : kInfinity;
        t.aOver[v] = v ? fmul(a, finv(uint8_t(v))) : kInfinity;
        t.encIn[0][v] = p[v];
        t.encIn[1][v] = p[v << 4];
        t.decIn[0][v] = pa(uint8_t(v));
        t.decIn[1][v] = pa(uint8_t(v << 4));
    }
    t.encConst = p[0x63];
    t.decConst = pa(0x63);

    // The share of 1/x that c1 = 1/io and c2 = 1/jo carry, as bytes.
    uint8_t share[2][16] = {};
    const uint8_t aInv = finv(a);
    for (int v = 1; v < 16; ++v) {
        uint8_t c = finv(uint8_t(v));
        // c1 = c, c2 = 0: h/Delta = (1 + a)*c/a, (h + l)/Delta = c.
        share[0][v] = uint8_t(gmul(fe[fmul(aInv, fmul(uint8_t(1 ^ a), c))], beta) ^ fe[c]);
        // c1 = 0, c2 = c: h/Delta = c/a, (h + l)/Delta = 0.
        share[1][v] = gmul(fe[fmul(aInv, c)], beta);
    }
    const uint8_t decMultiples[4] = {14, 11, 13, 9};
    for (int s = 0; s < 2; ++s) {
        for (int v = 0; v < 16; ++v) {
            const uint8_t u = share[s][v];
            const uint8_t sub = affineLinear(u);
            t.encSub[s][v] = p[sub];
            t.encSub2[s][v] = p[gmul(sub, 2)];
            t.encLast[s][v] = sub;
            for (int m = 0; m < 4; ++m) t.decMix[m][s][v] = pa(gmul(u, decMultiples[m]));
            t.decLast[s][v] = u;
        }
    }
    return t;
}

constexpr Tables kT = buildTables();

// Byte orders within a block (byte 4c + r is row r of column c), as shuffle
// indexes: a shuffle by p gives byte n the byte p[n].
//
// ShiftRows needs no shuffle of its own in the inner rounds. The state after
// round r is kept with its bytes moved by ShiftRows^-r (decryption:
// InvShiftRows^-r); the row rotations of (Inv)MixColumns are taken through
// the same move, which depends on r mod 4 only, and so are the round keys.
// The last round puts the bytes where they belong with one shuffle.
struct Perm {
    uint8_t p[16];
};

// The shuffle that does first a, then b.
constexpr Perm then(Perm a, Perm b) {
    Perm c{};
    for (int n = 0; n < 16; ++n) c.p[n] = a.p[b.p[n]];
    return c;
}

constexpr Perm power(Perm a, int n) {
    Perm c{};
    for (int i = 0; i < 16; ++i) c.p[i] = uint8_t(i);
    for (; n > 0; --n) c = then(c, a);
    return c;
}

// move^-1, then rotation, then move.
constexpr Perm through(Perm rotation, Perm move, Perm moveBack) {
    return then(then(moveBack, rotation), move);
}

struct alignas(16) Shuffles {
    uint8_t encRotate[4][3][16];  // rows r + 1, r + 2, r + 3, through ShiftRows^-round
    uint8_t decRotate[4][3][16];  // the same through InvShiftRows^-round
    uint8_t encLast[4][16];       // ShiftRows^rounds
    uint8_t decLast[4][16];       // InvShiftRows^rounds
    uint8_t encKey[4][16];        // ShiftRows^-round
    uint8_t decKey[4][16];        // InvShiftRows^-round
};

constexpr Shuffles buildShuffles() {
    Perm shiftRows{}, invShiftRows{}, rotate[3] = {};
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            shiftRows.p[4 * c + r] = uint8_t(4 * ((c + r) % 4) + r);
            invShiftRows.p[4 * c + r] = uint8_t(4 * ((c + 4 - r) % 4) + r);
            for (int d = 1; d <= 3; ++d) rotate[d - 1].p[4 * c + r] = uint8_t(4 * c + (r + d) % 4);
        }
    }
    Shuffles s{};
    for (int n = 0; n < 4; ++n) {
        const Perm sr = power(shiftRows, n), isr = power(invShiftRows, n);
        for (int d = 0; d < 3; ++d) {
            const Perm e = through(rotate[d], isr, sr), f = through(rotate[d], sr, isr);
            for (int i = 0; i < 16; ++i) {
                s.encRotate[n][d][i] = e.p[i];
                s.decRotate[n][d][i] = f.p[i];
            }
        }
        for (int i = 0; i < 16; ++i) {
            s.encLast[n][i] = sr.p[i];
            s.decLast[n][i] = isr.p[i];
            s.encKey[n][i] = isr.p[i];
            s.decKey[n][i] = sr.p[i];
        }
    }
    return s;
}

constexpr Shuffles kS = buildShuffles();

VP_TARGET inline __m128i load(const void* p) {
    return _mm_loadu_si128(static_cast<const __m128i*>(p));
}

// For constants of the tables above, which are 16-byte aligned, so that the
// load can be part of the instruction that uses it.
VP_TARGET inline __m128i loadAligned(const uint8_t* p) {
    return _mm_load_si128(reinterpret_cast<const __m128i*>(p));
}

VP_TARGET inline void store(unsigned char* p, __m128i v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

VP_TARGET inline __m128i lookup(const uint8_t* table, __m128i index) {
    return _mm_shuffle_epi8(load(table), index);
}

// A linear map of each byte, from a table for each nibble.
VP_TARGET inline __m128i mapBytes(const uint8_t (&table)[2][16], __m128i x) {
    const __m128i low = _mm_set1_epi8(0x0f);
    __m128i lo = _mm_and_si128(x, low);
    __m128i hi = _mm_and_si128(_mm_srli_epi16(x, 4), low);
    return _mm_xor_si128(lookup(table[0], lo), lookup(table[1], hi));
}

// The inversion of every byte of x (held as (i, k)): io and jo, whose
// inverses are c1 and c2. Two ways to take the high nibble i: a shift,
// shortest for a single block, where every round waits for the last; or a
// multiply by 2^12 keeping the high half of each 16-bit lane (x >> 4), when
// several blocks fill the processor: a shift takes the execution units the
// shuffles need, a multiply mostly others.
template <int W>
VP_TARGET inline void invert(__m128i x, __m128i& io, __m128i& jo) {
    const __m128i inv = load(kT.inv);
    __m128i k, i;
    if (W == 1) {
        const __m128i low = _mm_set1_epi8(0x0f);
        k = _mm_and_si128(x, low);
        i = _mm_and_si128(_mm_srli_epi16(x, 4), low);
    } else {
        const __m128i high = _mm_and_si128(x, _mm_set1_epi8(static_cast<char>(0xf0)));
        k = _mm_xor_si128(x, high);
        i = _mm_mulhi_epu16(high, _mm_set1_epi16(0x1000));
    }
    __m128i j = _mm_xor_si128(i, k);
    __m128i ak = lookup(kT.aOver, k);
    __m128i iak = _mm_xor_si128(_mm_shuffle_epi8(inv, i), ak);
    __m128i jak = _mm_xor_si128(_mm_shuffle_epi8(inv, j), ak);
    io = _mm_xor_si128(_mm_shuffle_epi8(inv, iak), j);
    jo = _mm_xor_si128(_mm_shuffle_epi8(inv, jak), i);
}

VP_TARGET inline __m128i output(const uint8_t (&table)[2][16], __m128i io, __m128i jo) {
    return _mm_xor_si128(lookup(table[0], io), lookup(table[1], jo));
}

// The round keys in the form the rounds use (see above).
VP_TARGET void encryptionKeys(const unsigned char* keys, int rounds, __m128i* k) {
    const __m128i c = _mm_set1_epi8(static_cast<char>(kT.encConst));
    k[0] = mapBytes(kT.encIn, load(keys));
    for (int r = 1; r < rounds; ++r)
        k[r] = _mm_shuffle_epi8(_mm_xor_si128(mapBytes(kT.encIn, load(keys + 16 * r)), c),
                                load(kS.encKey[r % 4]));
    k[rounds] = _mm_xor_si128(load(keys + 16 * rounds), _mm_set1_epi8(0x63));
}

VP_TARGET void decryptionKeys(const unsigned char* keys, int rounds, __m128i* k) {
    const __m128i c = _mm_set1_epi8(static_cast<char>(kT.decConst));
    for (int r = 0; r < rounds; ++r)
        k[r] = _mm_shuffle_epi8(_mm_xor_si128(mapBytes(kT.decIn, load(keys + 16 * r)), c),
                                load(kS.decKey[r % 4]));
    // The inner rounds add their key before the three row rotations of
    // InvMixColumns: it is rotated once ahead, which the three undo.
    for (int r = 1; r < rounds; ++r) k[r] = _mm_shuffle_epi8(k[r], load(kS.decRotate[r % 4][0]));
    k[rounds] = load(keys + 16 * rounds);
}

// The cipher on W blocks side by side, each step applied to all W before the
// next, so that independent blocks keep the shuffle units busy. The state
// goes in and comes out in the form between the rounds: after the first
// AddRoundKey, before the last SubBytes.
template <int W>
VP_TARGET inline void encryptInnerRounds(const __m128i* k, int rounds, __m128i (&s)[W]) {
    for (int r = 1; r < rounds; ++r) {
        const __m128i rotate1 = load(kS.encRotate[r % 4][0]),
                      rotate2 = load(kS.encRotate[r % 4][1]),
                      rotate3 = load(kS.encRotate[r % 4][2]);
        for (int b = 0; b < W; ++b) {
            __m128i io, jo;
            invert<W>(s[b], io, jo);
            // MixColumns: row r gets 2s[r] + 3s[r+1] + s[r+2] + s[r+3], from
            // sub = s and twice = 2s, summed as a shallow tree (CBC
            // encryption waits for every round of every block).
            __m128i sub = output(kT.encSub, io, jo);
            __m128i twice = output(kT.encSub2, io, jo);
            __m128i x = _mm_xor_si128(_mm_xor_si128(twice, k[r]),
                                      _mm_shuffle_epi8(_mm_xor_si128(sub, twice), rotate1));
            __m128i y =
                _mm_xor_si128(_mm_shuffle_epi8(sub, rotate2), _mm_shuffle_epi8(sub, rotate3));
            s[b] = _mm_xor_si128(x, y);
        }
    }
}

template <int W>
VP_TARGET inline void encryptRounds(const __m128i* k, int rounds, __m128i (&s)[W]) {
    for (int b = 0; b < W; ++b) s[b] = _mm_xor_si128(mapBytes(kT.encIn, s[b]), k[0]);
    encryptInnerRounds(k, rounds, s);
    const __m128i last = load(kS.encLast[rounds % 4]);
    for (int b = 0; b < W; ++b) {
        __m128i io, jo;
        invert<W>(s[b], io, jo);
        s[b] = _mm_xor_si128(_mm_shuffle_epi8(output(kT.encLast, io, jo), last), k[rounds]);
    }
}

template <int W>
VP_TARGET inline void decryptRounds(const __m128i* k, int rounds, __m128i (&s)[W]) {
    for (int b = 0; b < W; ++b) s[b] = _mm_xor_si128(mapBytes(kT.decIn, s[b]), k[0]);
    for (int r = 1; r < rounds; ++r) {
        const uint8_t* rotate = kS.decRotate[r % 4][0];
        for (int b = 0; b < W; ++b) {
            __m128i io, jo;
            invert<W>(s[b], io, jo);
            // InvMixColumns: row r gets 14u[r] + 11u[r+1] + 13u[r+2] + 9u[r+3],
            // as ((9u rotated + 13u) rotated + 11u) rotated + 14u, each
            // rotation by one row: one partial sum is live, not four, which
            // spares registers (and reloads of the tables) with four blocks.
            __m128i x = _mm_xor_si128(output(kT.decMix[3], io, jo), k[r]);
            x = _mm_xor_si128(_mm_shuffle_epi8(x, loadAligned(rotate)),
                              output(kT.decMix[2], io, jo));
            x = _mm_xor_si128(_mm_shuffle_epi8(x, loadAligned(rotate)),
                              output(kT.decMix[1], io, jo));
            s[b] = _mm_xor_si128(_mm_shuffle_epi8(x, loadAligned(rotate)),
                                 output(kT.decMix[0], io, jo));
        }
    }
    const __m128i last = load(kS.decLast[rounds % 4]);
    for (int b = 0; b < W; ++b) {
        __m128i io, jo;
        invert<W>(s[b], io, jo);
        s[b] = _mm_xor_si128(_mm_shuffle_epi8(output(kT.decLast, io, jo), last), k[rounds]);
    }
}

constexpr int kWidth = 4;

}  // namespace

bool aesVectorPermuteAvailable() {
    return __builtin_cpu_supports("ssse3");
}

VP_TARGET void aesVectorPermuteEncrypt(const unsigned char* keys, int rounds,
                                       const unsigned char* iv, const unsigned char* in,
                                       uint32_t blocks, unsigned char* out) {
    __m128i k[15];
    encryptionKeys(keys, rounds, k);
    uint32_t b = 0;
    if (iv && blocks) {
        // CBC: each block depends on the one before, one block at a time.
        // The next block starts from P(this cipher block) + P(its plain
        // block) + the first round key (P the GF(2)-linear map into the
        // round form, see above). P(cipher block) comes out of the last
        // round directly, from the tables that give the inner rounds P of
        // the S-box, so that the chain does not wait for the cipher block to
        // be finished and mapped back; the rest is ready beforehand.
        const __m128i last = load(kS.encLast[rounds % 4]);
        const __m128i firstAndLast = _mm_xor_si128(k[0], mapBytes(kT.encIn, k[rounds]));
        __m128i s[1] = {_mm_xor_si128(mapBytes(kT.encIn, _mm_xor_si128(load(in), load(iv))), k[0])};
        for (; b < blocks; ++b) {
            encryptInnerRounds(k, rounds, s);
            __m128i io, jo;
            invert<1>(s[0], io, jo);
            if (b + 1 < blocks)
                s[0] = _mm_xor_si128(
                    _mm_shuffle_epi8(output(kT.encSub, io, jo), last),
                    _mm_xor_si128(mapBytes(kT.encIn, load(in + 16 * (b + 1))), firstAndLast));
            store(out + 16 * b,
                  _mm_xor_si128(_mm_shuffle_epi8(output(kT.encLast, io, jo), last), k[rounds]));
        }
    } else if (!iv) {
        for (; b + kWidth <= blocks; b += kWidth) {
            __m128i s[kWidth];
            for (int i = 0; i < kWidth; ++i) s[i] = load(in + 16 * (b + i));
            encryptRounds(k, rounds, s);
            for (int i = 0; i < kWidth; ++i) store(out + 16 * (b + i), s[i]);
        }
        for (; b < blocks; ++b) {
            __m128i s[1] = {load(in + 16 * b)};
            encryptRounds(k, rounds, s);
            store(out + 16 * b, s[0]);
        }
    }
    secureWipe(k, sizeof k);
}

VP_TARGET void aesVectorPermuteDecrypt(const unsigned char* keys, int rounds,
                                       const unsigned char* iv, const unsigned char* in,
                                       uint32_t blocks, unsigned char* out) {
    __m128i k[15];
    decryptionKeys(keys, rounds, k);
    __m128i chain = iv ? load(iv) : _mm_setzero_si128();
    uint32_t b = 0;
    // Decryption has no chain dependency: several blocks at a time. The
    // cipher blocks are read before any result is written, so decrypting in
    // place keeps what the chain needs.
    for (; b + kWidth <= blocks; b += kWidth) {
        __m128i c[kWidth], s[kWidth];
        for (int i = 0; i < kWidth; ++i) s[i] = c[i] = load(in + 16 * (b + i));
        decryptRounds(k, rounds, s);
        if (iv) {
            s[0] = _mm_xor_si128(s[0], chain);
            for (int i = 1; i < kWidth; ++i) s[i] = _mm_xor_si128(s[i], c[i - 1]);
            chain = c[kWidth - 1];
        }
        for (int i = 0; i < kWidth; ++i) store(out + 16 * (b + i), s[i]);
    }
    for (; b < blocks; ++b) {
        __m128i c = load(in + 16 * b);
        __m128i s[1] = {c};
        decryptRounds(k, rounds, s);
        if (iv) {
            s[0] = _mm_xor_si128(s[0], chain);
            chain = c;
        }
        store(out + 16 * b, s[0]);
    }
    secureWipe(k, sizeof k);
}

VP_TARGET void aesVectorPermuteSubBytes(const unsigned char* in, unsigned char* out) {
    __m128i io, jo;
    invert<1>(mapBytes(kT.encIn, load(in)), io, jo);
    store(out, _mm_xor_si128(output(kT.encLast, io, jo), _mm_set1_epi8(0x63)));
}

#else  // no SSSE3 on this processor family

bool aesVectorPermuteAvailable() {
    return false;
}
void aesVectorPermuteEncrypt(const unsigned char*, int, const unsigned char*, const unsigned char*,
                             uint32_t, unsigned char*) {}
void aesVectorPermuteDecrypt(const unsigned char*, int, const unsigned char*, const unsigned char*,
                             uint32_t, unsigned char*) {}
void aesVectorPermuteSubBytes(const unsigned char*, unsigned char*) {}

#endif
