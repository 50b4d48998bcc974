/*
 * Implements Twofish on 16-byte blocks with tables computed at compile time. Each encryptBlocks or
 * decryptBlocks call first runs prepare, which turns the key material and key length into
 * m_subkeys and m_sbox; the block functions then read only those two arrays. Key, key length, mode
 * and IV therefore have to be set before the call, and a change takes effect at the next one. The
 * buffer operations go through the base class, which calls back into encryptBlocks and
 * decryptBlocks. Because prepare rewrites shared members, one object cannot process data on two
 * threads at once.
 */
#include "crypt/two_fish.h"

#include <cstring>

#include "crypt/crypt_header.h"
#include "crypt/secure_wipe.h"

namespace {

// The fixed permutations q0 and q1, built at compile time from their 4-bit
// tables t0..t3 as the Twofish paper (section 4.3.5) describes.
constexpr uint8_t kQt[2][4][16] = {
    {{0x8, 0x1, 0x7, 0xD, 0x6, 0xF, 0x3, 0x2, 0x0, 0xB, 0x5, 0x9, 0xE, 0xC, 0xA, 0x4},
     {0xE, 0xC, 0xB, 0x8, 0x1, 0x2, 0x3, 0x5, 0xF, 0x4, 0xA, 0x6, 0x7, 0x0, 0x9, 0xD},
     {0xB, 0xA, 0x5, 0xE, 0x6, 0xD, 0x9, 0x0, 0xC, 0x8, 0xF, 0x3, 0x2, 0x4, 0x7, 0x1},
     {0xD, 0x7, 0xF, 0x4, 0x1, 0x2, 0x6, 0xE, 0x9, 0xB, 0x3, 0x0, 0x8, 0x5, 0xC, 0xA}},
    {{0x2, 0x8, 0xB, 0xD, 0xF, 0x7, 0x6, 0xE, 0x3, 0x1, 0x9, 0x4, 0x0, 0xA, 0xC, 0x5},
     {0x1, 0xE, 0x2, 0xB, 0x4, 0xC, 0x3, 0x7, 0x6, 0xD, 0xA, 0x5, 0xF, 0x9, 0x0, 0x8},
     {0x4, 0xC, 0x7, 0x5, 0x1, 0x6, 0x9, 0xA, 0x0, 0xE, 0xD, 0x8, 0x2, 0xB, 0x3, 0xF},
     {0xB, 0x9, 0x5, 0x1, 0xC, 0x3, 0xD, 0xE, 0x6, 0x4, 0x7, 0xF, 0x2, 0x0, 0x8, 0xA}},
};

// Rotates a 4-bit value right by one, so 1 becomes 8; the mask drops what the left shift pushes
// past bit 3.
constexpr uint8_t ror4(uint8_t x) {
    return uint8_t(((x >> 1) | (x << 3)) & 15);
}

// Mixes the two nibbles, looks each up, then mixes and looks up again. For which = 0 and x = 0: a2
// = 8 and b2 = 0xE, then a3 = 6 and b3 = 0xF, then a4 = 9 and b4 = 0xA, giving 0xA9. The low
// nibble result b4 becomes the high half.
constexpr uint8_t qPermute(int which, uint8_t x) {
    const auto& t = kQt[which];
    uint8_t a = x >> 4, b = x & 15;
    uint8_t a1 = a ^ b, b1 = uint8_t(a ^ ror4(b) ^ ((8 * a) & 15));
    uint8_t a2 = t[0][a1], b2 = t[1][b1];
    uint8_t a3 = a2 ^ b2, b3 = uint8_t(a2 ^ ror4(b2) ^ ((8 * a2) & 15));
    uint8_t a4 = t[2][a3], b4 = t[3][b3];
    return uint8_t(16 * b4 + a4);
}

// Multiplication in GF(2^8) modulo the given primitive polynomial.
constexpr uint8_t gfMul(uint8_t a, uint8_t b, uint16_t poly) {
    // Shift-and-add without carries. x needs 16 bits so that the bit shifted out of the byte can
    // be tested; both polynomials include bit 8, so the XOR also clears it. For a = 0x80, b = 2
    // and poly 0x169, x becomes 0x100, then 0x69, which is the product.
    uint16_t x = a, p = 0;
    for (; b; b >>= 1) {
        if (b & 1) p ^= x;
        x <<= 1;
        if (x & 0x100) x ^= poly;
    }
    return uint8_t(p);
}

constexpr uint16_t kMdsPoly = 0x169;  // x^8 + x^6 + x^5 + x^3 + 1
constexpr uint16_t kRsPoly = 0x14D;   // x^8 + x^6 + x^3 + x^2 + 1

constexpr uint8_t kMds[4][4] = {{0x01, 0xEF, 0x5B, 0x5B},
                                {0x5B, 0xEF, 0xEF, 0x01},
                                {0xEF, 0x5B, 0x01, 0xEF},
                                {0xEF, 0x01, 0xEF, 0x5B}};

constexpr uint8_t kRs[4][8] = {{0x01, 0xA4, 0x55, 0x87, 0x5A, 0x58, 0xDB, 0x9E},
                               {0xA4, 0x56, 0x82, 0xF3, 0x1E, 0xC6, 0x68, 0xE5},
                               {0x02, 0xA1, 0xFC, 0xC1, 0x47, 0xAE, 0x3D, 0x19},
                               {0xA4, 0x55, 0x87, 0x5A, 0x58, 0xDB, 0x9E, 0x03}};

struct TwofishTables {
    uint8_t q[2][256];
    uint32_t mds[4][256];  // column j of the MDS matrix times a byte, as a word
};

constexpr TwofishTables buildTables() {
    TwofishTables t{};
    for (int x = 0; x < 256; ++x) {
        t.q[0][x] = qPermute(0, uint8_t(x));
        t.q[1][x] = qPermute(1, uint8_t(x));
        for (int j = 0; j < 4; ++j) {
            // Row i of the column lands in byte i, lowest first. For j = 0 and x = 1 the column
            // 01, 5B, EF, EF gives the word 0xEFEF5B01.
            uint32_t w = 0;
            for (int i = 0; i < 4; ++i)
                w |= uint32_t(gfMul(kMds[i][j], uint8_t(x), kMdsPoly)) << (8 * i);
            t.mds[j][x] = w;
        }
    }
    return t;
}

constexpr TwofishTables kT = buildTables();

// Which q each byte position passes through, from the first stage to the
// last: the stage keyed by L3 (256-bit keys), by L2 (192 and 256), then the
// three stages around L1 and L0 that every key length has.
constexpr uint8_t kQOrder[4][5] = {
    {1, 1, 0, 0, 1}, {0, 1, 1, 0, 0}, {0, 0, 0, 1, 1}, {1, 0, 1, 1, 0}};

// h of the Twofish paper for byte position j: y passes through the q
// stages, XORed with byte j of L[k-1] .. L[0] in between; the MDS column is
// not applied here.
inline uint8_t hByte(int j, uint8_t y, const uint32_t* l, int k) {
    const uint8_t* order = kQOrder[j];
    const int shift = 8 * j;
    // k is the key length in 64-bit units, 2 to 4. With k = 2 both optional stages are skipped and
    // l[2] and l[3] go unread; with k = 3 only the first is skipped.
    if (k == 4) y = kT.q[order[0]][y] ^ uint8_t(l[3] >> shift);
    if (k >= 3) y = kT.q[order[1]][y] ^ uint8_t(l[2] >> shift);
    y = kT.q[order[2]][y] ^ uint8_t(l[1] >> shift);
    y = kT.q[order[3]][y] ^ uint8_t(l[0] >> shift);
    return kT.q[order[4]][y];
}

inline uint32_t h(uint32_t x, const uint32_t* l, int k) {
    uint32_t z = 0;
    // Each table word is one matrix column times one byte, so XORing the four completes the matrix
    // product.
    for (int j = 0; j < 4; ++j) z ^= kT.mds[j][hByte(j, uint8_t(x >> (8 * j)), l, k)];
    return z;
}

inline uint32_t rotl(uint32_t x, int n) {
    return (x << n) | (x >> (32 - n));
}
inline uint32_t rotr(uint32_t x, int n) {
    return (x >> n) | (x << (32 - n));
}

inline uint32_t loadLe32(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

inline void storeLe32(unsigned char* p, uint32_t v) {
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
    p[2] = static_cast<unsigned char>(v >> 16);
    p[3] = static_cast<unsigned char>(v >> 24);
}

}  // namespace

TwoFish::TwoFish() {
    defaultIv(m_iv);
}

TwoFish::~TwoFish() {
    // These tables are derived from the key, so they are wiped as well; the base destructor then
    // wipes the key material itself.
    secureWipe(m_subkeys, sizeof m_subkeys);
    secureWipe(m_sbox, sizeof m_sbox);
}

void TwoFish::defaultIv(unsigned char out[kBlockSize]) {
    for (uint32_t i = 0; i < kBlockSize; ++i) out[i] = static_cast<unsigned char>(i);
}

void TwoFish::setIv(const unsigned char iv[kBlockSize]) {
    std::memcpy(m_iv, iv, kBlockSize);
}

bool TwoFish::selectEcbMode() {
    m_mode = kEcb;
    return true;
}

bool TwoFish::selectCbcMode() {
    m_mode = kCbc;
    return true;
}

int32_t TwoFish::setKeyLength(int32_t bits) {
    // The result is a multiple of 64 from 128 to 256, which prepare relies on when it divides by
    // 64 and indexes arrays of four words.
    m_keyLength = bits >= 193 ? 256 : bits <= 128 ? 128 : 192;
    return m_keyLength;
}

void TwoFish::prepare() {
    unsigned char key[kKeyAreaBytes];
    // Key material shorter than the key length leaves zero bytes at the end of the key, as
    // copyKeyArea clears the area first.
    copyKeyArea(key, kKeyAreaBytes);
    const int k = m_keyLength / 64;
    uint32_t even[4] = {}, odd[4] = {}, s[4] = {};
    for (int i = 0; i < k; ++i) {
        // Key words alternate between the two lists: bytes 0 to 3 go to even[0], 4 to 7 to odd[0],
        // 8 to 11 to even[1].
        even[i] = loadLe32(key + 8 * i);
        odd[i] = loadLe32(key + 8 * i + 4);
        // S_i = RS . (m[8i] .. m[8i+7]); the S-box key lists them in reverse.
        uint32_t word = 0;
        for (int row = 0; row < 4; ++row) {
            uint8_t v = 0;
            for (int c = 0; c < 8; ++c) v ^= gfMul(kRs[row][c], key[8 * i + c], kRsPoly);
            word |= uint32_t(v) << (8 * row);
        }
        // With a 256-bit key, key bytes 0 to 7 end up in s[3], which hByte applies first, and
        // bytes 24 to 31 in s[0], applied last.
        s[k - 1 - i] = word;
    }
    secureWipe(key, sizeof key);

    const uint32_t rho = 0x01010101;
    for (uint32_t i = 0; i < 20; ++i) {
        // Multiplying by rho repeats the index in all four bytes: index 39, the largest, becomes
        // 0x27272727. The sums below wrap modulo 2^32, as the cipher requires.
        uint32_t a = h(2 * i * rho, even, k);
        uint32_t b = rotl(h((2 * i + 1) * rho, odd, k), 8);
        m_subkeys[2 * i] = a + b;
        m_subkeys[2 * i + 1] = rotl(a + 2 * b, 9);
    }
    // Running every byte value through the keyed stages and the matrix once lets g replace a whole
    // h computation with four lookups, which pays off over the 32 g calls of each block.
    for (int j = 0; j < 4; ++j)
        for (int x = 0; x < 256; ++x) m_sbox[j][x] = kT.mds[j][hByte(j, uint8_t(x), s, k)];

    secureWipe(even, sizeof even);
    secureWipe(odd, sizeof odd);
    secureWipe(s, sizeof s);
}

inline uint32_t TwoFish::g(uint32_t x) const {
    return m_sbox[0][x & 255] ^ m_sbox[1][(x >> 8) & 255] ^ m_sbox[2][(x >> 16) & 255] ^
           m_sbox[3][x >> 24];
}

// Each pass does two rounds. The second swaps the roles of the pairs a, b and c, d, so no words
// have to be moved between rounds. Subkeys 0 to 3 mix into the input, 4 to 7 into the output, and
// 8 to 39 serve the rounds: the last pass, r = 14, ends at k[39]. The input is loaded completely
// before anything is stored, so in and out may be the same block.
void TwoFish::encryptBlock(const unsigned char* in, unsigned char* out) const {
    const uint32_t* k = m_subkeys;
    uint32_t a = loadLe32(in) ^ k[0], b = loadLe32(in + 4) ^ k[1];
    uint32_t c = loadLe32(in + 8) ^ k[2], d = loadLe32(in + 12) ^ k[3];
    for (int r = 0; r < 16; r += 2) {
        uint32_t t0 = g(a), t1 = g(rotl(b, 8));
        // c is XORed and then rotated, while d is rotated and then XORed. decryptBlock has to undo
        // each in the opposite order.
        c = rotr(c ^ (t0 + t1 + k[2 * r + 8]), 1);
        d = rotl(d, 1) ^ (t0 + 2 * t1 + k[2 * r + 9]);
        t0 = g(c);
        t1 = g(rotl(d, 8));
        a = rotr(a ^ (t0 + t1 + k[2 * r + 10]), 1);
        b = rotl(b, 1) ^ (t0 + 2 * t1 + k[2 * r + 11]);
    }
    // c and d go out first because the cipher leaves out the swap after its last round.
    storeLe32(out, c ^ k[4]);
    storeLe32(out + 4, d ^ k[5]);
    storeLe32(out + 8, a ^ k[6]);
    storeLe32(out + 12, b ^ k[7]);
}

// Runs encryptBlock backwards: output subkeys come off first, then the rounds from r = 14 down,
// each pass undoing its second round before its first. g itself is never inverted; the same t0 and
// t1 are recomputed from the pair that the round left unchanged.
void TwoFish::decryptBlock(const unsigned char* in, unsigned char* out) const {
    const uint32_t* k = m_subkeys;
    uint32_t c = loadLe32(in) ^ k[4], d = loadLe32(in + 4) ^ k[5];
    uint32_t a = loadLe32(in + 8) ^ k[6], b = loadLe32(in + 12) ^ k[7];
    for (int r = 14; r >= 0; r -= 2) {
        uint32_t t0 = g(c), t1 = g(rotl(d, 8));
        a = rotl(a, 1) ^ (t0 + t1 + k[2 * r + 10]);
        b = rotr(b ^ (t0 + 2 * t1 + k[2 * r + 11]), 1);
        t0 = g(a);
        t1 = g(rotl(b, 8));
        c = rotl(c, 1) ^ (t0 + t1 + k[2 * r + 8]);
        d = rotr(d ^ (t0 + 2 * t1 + k[2 * r + 9]), 1);
    }
    storeLe32(out, a ^ k[0]);
    storeLe32(out + 4, b ^ k[1]);
    storeLe32(out + 8, c ^ k[2]);
    storeLe32(out + 12, d ^ k[3]);
}

bool TwoFish::encryptBlocks(const unsigned char* in, uint32_t count, unsigned char* out) {
    prepare();
    const uint32_t whole = count - count % kBlockSize;
    unsigned char chain[kBlockSize];
    std::memcpy(chain, m_iv, kBlockSize);
    for (uint32_t at = 0; at < whole; at += kBlockSize) {
        if (m_mode == kCbc) {
            // chain holds the IV or the previous ciphertext block. Plaintext is mixed into it
            // before out is written, so encrypting in place works.
            for (uint32_t i = 0; i < kBlockSize; ++i) chain[i] ^= in[at + i];
            encryptBlock(chain, out + at);
            std::memcpy(chain, out + at, kBlockSize);
        } else {
            encryptBlock(in + at, out + at);
        }
    }
    return true;
}

bool TwoFish::decryptBlocks(const unsigned char* in, uint32_t count, unsigned char* out) {
    prepare();
    const uint32_t whole = count - count % kBlockSize;
    unsigned char chain[kBlockSize];
    unsigned char cipher[kBlockSize];
    std::memcpy(chain, m_iv, kBlockSize);
    for (uint32_t at = 0; at < whole; at += kBlockSize) {
        if (m_mode == kCbc) {
            std::memcpy(cipher, in + at, kBlockSize);  // in and out may be the same memory
            decryptBlock(cipher, out + at);
            // The chain XOR comes after the block is decrypted, and only then does the saved
            // ciphertext become the chain for the next block.
            for (uint32_t i = 0; i < kBlockSize; ++i) out[at + i] ^= chain[i];
            std::memcpy(chain, cipher, kBlockSize);
        } else {
            decryptBlock(in + at, out + at);
        }
    }
    return true;
}

void TwoFish::decryptKeepingPadding(const DataBuffer& input, DataBuffer& output) {
    decryptWholeBlocksInto(input, output, kBlockSize, 0, false);
}

DataBuffer* TwoFish::encryptToNewBuffer(const DataBuffer& input) {
    return newEncryptedBuffer(input);
}

DataBuffer* TwoFish::decryptToNewBuffer(const DataBuffer& input) {
    return newDecryptedBuffer(input, kBlockSize);
}

bool TwoFish::encryptBlocksInto(const DataBuffer& input, DataBuffer& output) {
    return encryptWholeBlocksInto(input, output, kBlockSize);
}

bool TwoFish::decryptBlocksInto(const DataBuffer& input, DataBuffer& output) {
    decryptKeepingPadding(input, output);
    return true;
}

bool TwoFish::fillHeader(CryptHeader& header) {
    header.algorithm = CryptHeader::kTwofish;
    header.mode = m_mode == kEcb ? CryptHeader::kModeEcb : CryptHeader::kModeCbc;
    header.keyLength = static_cast<uint32_t>(m_keyLength);
    return true;
}

bool TwoFish::applyHeader(const CryptHeader& header) {
    // The header's length goes through the same rounding as any other, so a value of 0 selects 128
    // bits.
    setKeyLength(static_cast<int32_t>(header.keyLength));
    return header.mode == CryptHeader::kModeEcb ? selectEcbMode() : selectCbcMode();
}
