#include "crypt/rijndael.h"

#include <cstring>
#include <utility>

#include "crypt/aes_hardware.h"
#include "crypt/aes_vector_permute.h"
#include "crypt/crypt_header.h"
#include "crypt/secure_wipe.h"

namespace {

// The AES tables, derived at compile time from the field GF(2^8) modulo
// x^8 + x^4 + x^3 + x + 1: the S-box (multiplicative inverse followed by the
// affine map of FIPS 197 section 5.1.1), its inverse, and the round tables
// that fold SubBytes and (Inv)MixColumns together, one per byte position.
constexpr uint8_t xtime(uint8_t x) {
    return uint8_t((x << 1) ^ ((x & 0x80) ? 0x1b : 0));
}

constexpr uint8_t gmul(uint8_t a, uint8_t b) {
    uint8_t p = 0;
    for (; b; b >>= 1, a = xtime(a))
        if (b & 1) p ^= a;
    return p;
}

constexpr uint8_t rotl8(uint8_t x, int n) {
    return uint8_t((x << n) | (x >> (8 - n)));
}
constexpr uint32_t rotr32(uint32_t x, int n) {
    return (x >> n) | (x << (32 - n));
}

struct AesTables {
    uint8_t sbox[256];
    uint8_t inverse[256];
    uint32_t te[4][256];
    uint32_t td[4][256];
};

constexpr AesTables buildTables() {
    AesTables t{};
    uint8_t exp[256] = {};
    uint8_t log[256] = {};
    uint8_t x = 1;
    for (int i = 0; i < 255; ++i) {  // 3 generates the multiplicative group
        exp[i] = x;
        log[x] = static_cast<uint8_t>(i);
        x = static_cast<uint8_t>(x ^ xtime(x));
    }
    for (int i = 0; i < 256; ++i) {
        uint8_t inv = i ? exp[(255 - log[i]) % 255] : 0;
        uint8_t s = inv ^ rotl8(inv, 1) ^ rotl8(inv, 2) ^ rotl8(inv, 3) ^ rotl8(inv, 4) ^ 0x63;
        t.sbox[i] = s;
        t.inverse[s] = static_cast<uint8_t>(i);
    }
    for (int i = 0; i < 256; ++i) {
        uint8_t s = t.sbox[i];
        uint32_t e = uint32_t(xtime(s)) << 24 | uint32_t(s) << 16 | uint32_t(s) << 8 |
                     uint32_t(xtime(s) ^ s);
        uint8_t v = t.inverse[i];
        uint32_t d = uint32_t(gmul(v, 14)) << 24 | uint32_t(gmul(v, 9)) << 16 |
                     uint32_t(gmul(v, 13)) << 8 | uint32_t(gmul(v, 11));
        for (int k = 0; k < 4; ++k) {
            t.te[k][i] = k ? rotr32(e, 8 * k) : e;
            t.td[k][i] = k ? rotr32(d, 8 * k) : d;
        }
    }
    return t;
}

constexpr AesTables kT = buildTables();

inline uint32_t loadBe32(const unsigned char* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

inline void storeBe32(unsigned char* p, uint32_t v) {
    p[0] = static_cast<unsigned char>(v >> 24);
    p[1] = static_cast<unsigned char>(v >> 16);
    p[2] = static_cast<unsigned char>(v >> 8);
    p[3] = static_cast<unsigned char>(v);
}

// Twice x in GF(2^8) without a branch or a table: the inverse key schedule
// runs it on key bytes.
inline uint8_t twiceInTime(uint8_t x) {
    return static_cast<uint8_t>((x << 1) ^ (0x1b & (0u - (x >> 7))));
}

// InvMixColumns of one column (row 0 in the high byte), by arithmetic.
inline uint32_t invMixColumn(uint32_t w) {
    uint8_t m9[4], m11[4], m13[4], m14[4];
    for (int r = 0; r < 4; ++r) {
        const uint8_t b = static_cast<uint8_t>(w >> (24 - 8 * r));
        const uint8_t b2 = twiceInTime(b), b4 = twiceInTime(b2), b8 = twiceInTime(b4);
        m9[r] = b8 ^ b;
        m11[r] = b8 ^ b2 ^ b;
        m13[r] = b8 ^ b4 ^ b;
        m14[r] = b8 ^ b4 ^ b2;
    }
    uint32_t out = 0;
    for (int r = 0; r < 4; ++r) {
        const uint8_t v = m14[r] ^ m11[(r + 1) & 3] ^ m13[(r + 2) & 3] ^ m9[(r + 3) & 3];
        out |= uint32_t(v) << (24 - 8 * r);
    }
    return out;
}

inline uint32_t subWord(uint32_t w) {
    return uint32_t(kT.sbox[w >> 24]) << 24 | uint32_t(kT.sbox[(w >> 16) & 255]) << 16 |
           uint32_t(kT.sbox[(w >> 8) & 255]) << 8 | uint32_t(kT.sbox[w & 255]);
}

// Blocks handled side by side where no chain orders them (ECB both ways,
// CBC decryption): independent table lookups keep the processor busy while
// each one waits for memory.
constexpr int kWide = 2;

// The loops over blocks and words are unrolled in full, so that the state
// stays in registers (too large for the compiler's own limits).
#if defined(__clang__)
#define AES_UNROLL _Pragma("unroll")
#elif defined(__GNUC__)
#define AES_UNROLL _Pragma("GCC unroll 16")
#else
#define AES_UNROLL
#endif

// Loads W consecutive blocks as big-endian words.
template <int W>
inline void loadWords(const unsigned char* p, uint32_t (&w)[W][4]) {
    AES_UNROLL
    for (int b = 0; b < W; ++b) AES_UNROLL
    for (int k = 0; k < 4; ++k) w[b][k] = loadBe32(p + 16 * b + 4 * k);
}

template <int W>
inline void storeWords(unsigned char* p, const uint32_t (&w)[W][4]) {
    AES_UNROLL
    for (int b = 0; b < W; ++b) AES_UNROLL
    for (int k = 0; k < 4; ++k) storeBe32(p + 16 * b + 4 * k, w[b][k]);
}

// The cipher on W blocks at once, each round applied to all W before the
// next (rk: the encryption schedule, rounds + 1 round keys).
template <int W>
inline void encryptRounds(const uint32_t* rk, int rounds, uint32_t (&s)[W][4]) {
    const auto& te = kT.te;
    AES_UNROLL
    for (int b = 0; b < W; ++b) AES_UNROLL
    for (int k = 0; k < 4; ++k) s[b][k] ^= rk[k];
    for (int r = 1; r < rounds; ++r) {
        rk += 4;
        uint32_t t[W][4];
        AES_UNROLL
        for (int b = 0; b < W; ++b) {
            AES_UNROLL
            for (int k = 0; k < 4; ++k) {
                t[b][k] = te[0][s[b][k] >> 24] ^ te[1][(s[b][(k + 1) & 3] >> 16) & 255] ^
                          te[2][(s[b][(k + 2) & 3] >> 8) & 255] ^ te[3][s[b][(k + 3) & 3] & 255] ^
                          rk[k];
            }
        }
        AES_UNROLL
        for (int b = 0; b < W; ++b) AES_UNROLL
        for (int k = 0; k < 4; ++k) s[b][k] = t[b][k];
    }
    rk += 4;
    const uint8_t* sbox = kT.sbox;
    uint32_t t[W][4];
    AES_UNROLL
    for (int b = 0; b < W; ++b) {
        AES_UNROLL
        for (int k = 0; k < 4; ++k) {
            t[b][k] = (uint32_t(sbox[s[b][k] >> 24]) << 24 |
                       uint32_t(sbox[(s[b][(k + 1) & 3] >> 16) & 255]) << 16 |
                       uint32_t(sbox[(s[b][(k + 2) & 3] >> 8) & 255]) << 8 |
                       uint32_t(sbox[s[b][(k + 3) & 3] & 255])) ^
                      rk[k];
        }
    }
    AES_UNROLL
    for (int b = 0; b < W; ++b) AES_UNROLL
    for (int k = 0; k < 4; ++k) s[b][k] = t[b][k];
}

// The equivalent inverse cipher on W blocks at once (rk: the decryption
// schedule).
template <int W>
inline void decryptRounds(const uint32_t* rk, int rounds, uint32_t (&s)[W][4]) {
    const auto& td = kT.td;
    AES_UNROLL
    for (int b = 0; b < W; ++b) AES_UNROLL
    for (int k = 0; k < 4; ++k) s[b][k] ^= rk[k];
    for (int r = 1; r < rounds; ++r) {
        rk += 4;
        uint32_t t[W][4];
        AES_UNROLL
        for (int b = 0; b < W; ++b) {
            AES_UNROLL
            for (int k = 0; k < 4; ++k) {
                t[b][k] = td[0][s[b][k] >> 24] ^ td[1][(s[b][(k + 3) & 3] >> 16) & 255] ^
                          td[2][(s[b][(k + 2) & 3] >> 8) & 255] ^ td[3][s[b][(k + 1) & 3] & 255] ^
                          rk[k];
            }
        }
        AES_UNROLL
        for (int b = 0; b < W; ++b) AES_UNROLL
        for (int k = 0; k < 4; ++k) s[b][k] = t[b][k];
    }
    rk += 4;
    const uint8_t* inv = kT.inverse;
    uint32_t t[W][4];
    AES_UNROLL
    for (int b = 0; b < W; ++b) {
        AES_UNROLL
        for (int k = 0; k < 4; ++k) {
            t[b][k] = (uint32_t(inv[s[b][k] >> 24]) << 24 |
                       uint32_t(inv[(s[b][(k + 3) & 3] >> 16) & 255]) << 16 |
                       uint32_t(inv[(s[b][(k + 2) & 3] >> 8) & 255]) << 8 |
                       uint32_t(inv[s[b][(k + 1) & 3] & 255])) ^
                      rk[k];
        }
    }
    AES_UNROLL
    for (int b = 0; b < W; ++b) AES_UNROLL
    for (int k = 0; k < 4; ++k) s[b][k] = t[b][k];
}

bool hardwarePresent() {
    static const bool present = aesHardwareAvailable();
    return present;
}

bool vectorPermutePresent() {
    static const bool present = aesVectorPermuteAvailable();
    return present;
}

}  // namespace

bool Rijndael::engineAvailable(Engine engine) {
    switch (engine) {
        case Engine::kHardware:
            return hardwarePresent();
        case Engine::kVectorPermute:
            return vectorPermutePresent();
        default:
            return true;
    }
}

Rijndael::Engine Rijndael::bestEngine() {
    if (hardwarePresent()) return Engine::kHardware;
    if (vectorPermutePresent()) return Engine::kVectorPermute;
    return Engine::kTables;
}

Rijndael::Rijndael() : m_engine(bestEngine()) {}

void Rijndael::useEngine(Engine engine) {
    m_engine = engineAvailable(engine) ? engine : Engine::kTables;
}

void Rijndael::engineBlocks(const unsigned char* in, uint32_t blocks, unsigned char* out) const {
    unsigned char keys[16 * 15];
    for (int i = 0; i < 4 * (m_rounds + 1); ++i) storeBe32(keys + 4 * i, m_schedule[i]);
    const unsigned char* iv = m_mode == kCbc ? m_iv : nullptr;
    const bool hardware = m_engine == Engine::kHardware;
    if (m_direction == kEncrypt)
        (hardware ? aesHardwareEncrypt : aesVectorPermuteEncrypt)(keys, m_rounds, iv, in, blocks,
                                                                  out);
    else
        (hardware ? aesHardwareDecrypt : aesVectorPermuteDecrypt)(keys, m_rounds, iv, in, blocks,
                                                                  out);
    secureWipe(keys, sizeof keys);
}

Rijndael::~Rijndael() {
    secureWipe(m_schedule, sizeof m_schedule);
    secureWipe(m_iv, sizeof m_iv);
}

bool Rijndael::selectEcbMode() {
    m_mode = kEcb;
    return true;
}

bool Rijndael::selectCbcMode() {
    m_mode = kCbc;
    return true;
}

int32_t Rijndael::setKeyLength(int32_t bits) {
    m_keyLengthCode = bits >= 193 ? 2 : bits <= 128 ? 0 : 1;
    return keyLengthBits();
}

void Rijndael::setIv(const unsigned char iv[kBlockSize]) {
    std::memcpy(m_iv, iv, kBlockSize);
}

void Rijndael::prepare(Direction direction) {
    m_notInitialised = true;
    m_direction = direction;
    const int nk = 4 + 2 * m_keyLengthCode;
    m_rounds = nk + 6;
    const int total = 4 * (m_rounds + 1);

    unsigned char key[kKeyAreaBytes];
    copyKeyArea(key, kKeyAreaBytes);
    uint32_t* rk = m_schedule;
    for (int i = 0; i < nk; ++i) rk[i] = loadBe32(key + 4 * i);
    secureWipe(key, sizeof key);

    // Where the processor has SSSE3 and the rounds do not run on the tables,
    // the S-box of the schedule is computed as the byte-shuffle rounds do it,
    // so that no memory access depends on the key.
    const bool computedSbox = m_engine != Engine::kTables && vectorPermutePresent();
    auto sub = [computedSbox](uint32_t w) {
        if (!computedSbox) return subWord(w);
        unsigned char bytes[16] = {};
        storeBe32(bytes, w);
        aesVectorPermuteSubBytes(bytes, bytes);
        const uint32_t s = loadBe32(bytes);
        secureWipe(bytes, sizeof bytes);
        return s;
    };
    uint32_t rcon = 0x01;
    for (int i = nk; i < total; ++i) {
        uint32_t temp = rk[i - 1];
        if (i % nk == 0) {
            temp = sub((temp << 8) | (temp >> 24)) ^ (rcon << 24);
            rcon = xtime(static_cast<uint8_t>(rcon));
        } else if (nk > 6 && i % nk == 4) {
            temp = sub(temp);
        }
        rk[i] = rk[i - nk] ^ temp;
    }

    if (direction == kDecrypt) {
        // The equivalent inverse cipher: round keys in reverse order, with
        // InvMixColumns applied to all but the first and the last.
        for (int i = 0, j = total - 4; i < j; i += 4, j -= 4)
            for (int k = 0; k < 4; ++k) std::swap(rk[i + k], rk[j + k]);
        for (int i = 4; i < total - 4; ++i) rk[i] = invMixColumn(rk[i]);
    }
    m_notInitialised = false;
}

bool Rijndael::encryptBlocks(const unsigned char* in, uint32_t count, unsigned char* out) {
    prepare(kEncrypt);
    const uint32_t whole = count - count % kBlockSize;
    if (m_engine != Engine::kTables) {
        engineBlocks(in, whole / kBlockSize, out);
        return true;
    }
    uint32_t at = 0;
    if (m_mode == kCbc) {
        // Each block is chained to the cipher block before it: one at a time,
        // the chain kept in words.
        uint32_t chain[1][4];
        loadWords(m_iv, chain);
        for (; at < whole; at += kBlockSize) {
            uint32_t s[1][4];
            loadWords(in + at, s);
            for (int k = 0; k < 4; ++k) s[0][k] ^= chain[0][k];
            encryptRounds(m_schedule, m_rounds, s);
            storeWords(out + at, s);
            for (int k = 0; k < 4; ++k) chain[0][k] = s[0][k];
        }
        return true;
    }
    for (; at + kWide * kBlockSize <= whole; at += kWide * kBlockSize) {
        uint32_t s[kWide][4];
        loadWords(in + at, s);
        encryptRounds(m_schedule, m_rounds, s);
        storeWords(out + at, s);
    }
    for (; at < whole; at += kBlockSize) {
        uint32_t s[1][4];
        loadWords(in + at, s);
        encryptRounds(m_schedule, m_rounds, s);
        storeWords(out + at, s);
    }
    return true;
}

bool Rijndael::decryptBlocks(const unsigned char* in, uint32_t count, unsigned char* out) {
    prepare(kDecrypt);
    const uint32_t whole = count - count % kBlockSize;
    if (m_engine != Engine::kTables) {
        engineBlocks(in, whole / kBlockSize, out);
        return true;
    }
    // Decryption has no chain dependency: several blocks go through the
    // rounds side by side. All cipher blocks of a step are read before any
    // result is written, so in and out may be the same memory.
    const bool cbc = m_mode == kCbc;
    uint32_t chain[1][4] = {};
    if (cbc) loadWords(m_iv, chain);
    uint32_t at = 0;
    for (; at + kWide * kBlockSize <= whole; at += kWide * kBlockSize) {
        uint32_t c[kWide][4], s[kWide][4];
        loadWords(in + at, c);
        for (int b = 0; b < kWide; ++b)
            for (int k = 0; k < 4; ++k) s[b][k] = c[b][k];
        decryptRounds(m_schedule, m_rounds, s);
        if (cbc) {
            for (int k = 0; k < 4; ++k) s[0][k] ^= chain[0][k];
            for (int b = 1; b < kWide; ++b)
                for (int k = 0; k < 4; ++k) s[b][k] ^= c[b - 1][k];
            for (int k = 0; k < 4; ++k) chain[0][k] = c[kWide - 1][k];
        }
        storeWords(out + at, s);
    }
    for (; at < whole; at += kBlockSize) {
        uint32_t c[1][4], s[1][4];
        loadWords(in + at, c);
        for (int k = 0; k < 4; ++k) s[0][k] = c[0][k];
        decryptRounds(m_schedule, m_rounds, s);
        if (cbc) {
            for (int k = 0; k < 4; ++k) {
                s[0][k] ^= chain[0][k];
                chain[0][k] = c[0][k];
            }
        }
        storeWords(out + at, s);
    }
    return true;
}

void Rijndael::encryptWithPadding(const DataBuffer& input, DataBuffer& output) {
    encryptWithPaddingInto(input, output);
}

void Rijndael::decryptRemovingPadding(const DataBuffer& input, DataBuffer& output) {
    decryptWholeBlocksInto(input, output, kBlockSize, 32, true);
}

void Rijndael::decryptKeepingPadding(const DataBuffer& input, DataBuffer& output) {
    decryptWholeBlocksInto(input, output, kBlockSize, 32, false);
}

DataBuffer* Rijndael::encryptToNewBuffer(const DataBuffer& input) {
    auto* out = new DataBuffer;
    encryptWithPadding(input, *out);
    return out;
}

DataBuffer* Rijndael::decryptToNewBuffer(const DataBuffer& input) {
    auto* out = new DataBuffer;
    decryptRemovingPadding(input, *out);
    return out;
}

bool Rijndael::encryptBlocksInto(const DataBuffer& input, DataBuffer& output) {
    return encryptWholeBlocksInto(input, output, kBlockSize);
}

bool Rijndael::decryptBlocksInto(const DataBuffer& input, DataBuffer& output) {
    decryptKeepingPadding(input, output);
    return true;
}

bool Rijndael::fillHeader(CryptHeader& header) {
    header.algorithm = CryptHeader::kAes;
    header.mode = m_mode == kEcb ? CryptHeader::kModeEcb : CryptHeader::kModeCbc;
    header.keyLength = static_cast<uint32_t>(keyLengthBits());
    return true;
}

bool Rijndael::applyHeader(const CryptHeader& header) {
    setKeyLength(static_cast<int32_t>(header.keyLength));
    return header.mode == CryptHeader::kModeEcb ? selectEcbMode() : selectCbcMode();
}
