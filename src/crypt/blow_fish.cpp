/*
 * Encrypts and decrypts 8-byte blocks with a key schedule that is kept in the object but rebuilt
 * by prepare at the start of encryptBlocks and decryptBlocks. A new key or key length therefore
 * takes effect on the next of these calls. The half-block routines only read the schedule, while
 * prepare runs encryptHalves on the very tables it is filling. The buffer functions pass their
 * work to helpers inherited from the base class.
 */
#include "crypt/blow_fish.h"

#include <algorithm>
#include <cstring>

#include "crypt/blow_fish_tables.h"
#include "crypt/crypt_header.h"
#include "crypt/secure_wipe.h"

namespace {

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

BlowFish::~BlowFish() {
    // The expanded tables are as good as the key for decrypting, so they are wiped too.
    secureWipe(m_p, sizeof m_p);
    secureWipe(m_s, sizeof m_s);
}

int32_t BlowFish::setKeyLength(int32_t bits) {
    // 100 gives 96, 500 gives 448, and zero or a negative number gives 40. The lower bound also
    // keeps the divisor keyBytes in prepare above zero.
    m_keyLength = std::max<int32_t>(40, std::min<int32_t>(bits, 448) / 8 * 8);
    return m_keyLength;
}

inline uint32_t BlowFish::feistel(uint32_t x) const {
    // The sums wrap modulo 2^32, and the grouping matters because addition and XOR do not commute
    // with each other.
    return ((m_s[0][x >> 24] + m_s[1][(x >> 16) & 255]) ^ m_s[2][(x >> 8) & 255]) + m_s[3][x & 255];
}

inline void BlowFish::encryptHalves(uint32_t& left, uint32_t& right) const {
    uint32_t l = left, r = right;
    // Each pass does two rounds with the roles of l and r exchanged, which saves the swap between
    // rounds.
    for (int i = 0; i < 16; i += 2) {
        l ^= m_p[i];
        r ^= feistel(l);
        r ^= m_p[i + 1];
        l ^= feistel(r);
    }
    // The halves cross here because the cipher has no swap after its last round.
    left = r ^ m_p[17];
    right = l ^ m_p[16];
}

inline void BlowFish::decryptHalves(uint32_t& left, uint32_t& right) const {
    uint32_t l = left, r = right;
    // The same network with the P-array taken from 17 down to 0 undoes encryptHalves.
    for (int i = 17; i > 1; i -= 2) {
        l ^= m_p[i];
        r ^= feistel(l);
        r ^= m_p[i - 1];
        l ^= feistel(r);
    }
    left = r ^ m_p[0];
    right = l ^ m_p[1];
}

void BlowFish::prepare() {
    unsigned char key[kKeyAreaBytes];
    copyKeyArea(key, kKeyAreaBytes);
    const uint32_t keyBytes = static_cast<uint32_t>(m_keyLength) / 8;

    // Start from the initial tables again, since an earlier call left its own schedule here.
    std::memcpy(m_p, kBlowfishInitialP, sizeof m_p);
    std::memcpy(m_s, kBlowfishInitialS, sizeof m_s);
    // The key repeats until all 18 words are covered: with 40 bits, word 0 takes bytes 0, 1, 2, 3
    // and word 1 takes bytes 4, 0, 1, 2.
    for (uint32_t i = 0, at = 0; i < 18; ++i) {
        uint32_t word = 0;
        for (int k = 0; k < 4; ++k, at = (at + 1) % keyBytes) word = word << 8 | key[at];
        m_p[i] ^= word;
    }
    secureWipe(key, sizeof key);

    // l and r carry over from each encryption to the next and from the P-array into the S-boxes,
    // and each result is stored before the next one is computed, so the order is part of the key
    // schedule.
    uint32_t l = 0, r = 0;
    for (int i = 0; i < 18; i += 2) {
        encryptHalves(l, r);
        m_p[i] = l;
        m_p[i + 1] = r;
    }
    for (auto& box : m_s) {
        for (int i = 0; i < 256; i += 2) {
            encryptHalves(l, r);
            box[i] = l;
            box[i + 1] = r;
        }
    }
}

bool BlowFish::encryptBlocks(const unsigned char* in, uint32_t count, unsigned char* out) {
    prepare();
    // count is in bytes: 13 processes 8 and leaves the last 5 bytes of out unwritten.
    const uint32_t whole = count - count % kBlockSize;
    for (uint32_t at = 0; at < whole; at += kBlockSize) {
        // Both halves are loaded before either is stored, so in and out may be the same memory.
        uint32_t l = loadLe32(in + at), r = loadLe32(in + at + 4);
        encryptHalves(l, r);
        storeLe32(out + at, l);
        storeLe32(out + at + 4, r);
    }
    return true;
}

bool BlowFish::decryptBlocks(const unsigned char* in, uint32_t count, unsigned char* out) {
    prepare();
    const uint32_t whole = count - count % kBlockSize;
    for (uint32_t at = 0; at < whole; at += kBlockSize) {
        uint32_t l = loadLe32(in + at), r = loadLe32(in + at + 4);
        decryptHalves(l, r);
        storeLe32(out + at, l);
        storeLe32(out + at + 4, r);
    }
    return true;
}

void BlowFish::decryptKeepingPadding(const DataBuffer& input, DataBuffer& output) {
    decryptWholeBlocksInto(input, output, kBlockSize, 0, false);
}

DataBuffer* BlowFish::encryptToNewBuffer(const DataBuffer& input) {
    return newEncryptedBuffer(input);
}

DataBuffer* BlowFish::decryptToNewBuffer(const DataBuffer& input) {
    return newDecryptedBuffer(input, kBlockSize);
}

bool BlowFish::encryptBlocksInto(const DataBuffer& input, DataBuffer& output) {
    return encryptWholeBlocksInto(input, output, kBlockSize);
}

bool BlowFish::decryptBlocksInto(const DataBuffer& input, DataBuffer& output) {
    decryptKeepingPadding(input, output);
    return true;
}

bool BlowFish::fillHeader(CryptHeader& header) {
    header.algorithm = CryptHeader::kBlowfish;
    header.mode = CryptHeader::kModeEcb;
    header.keyLength = static_cast<uint32_t>(m_keyLength);
    return true;
}

bool BlowFish::applyHeader(const CryptHeader& header) {
    // Passing through setKeyLength bounds whatever length the header holds.
    setKeyLength(static_cast<int32_t>(header.keyLength));
    return true;
}
