// BlowFish: the Blowfish cipher as its designer published it (16 rounds, the
// P-array and S-boxes from the digits of pi), with keys of 40 to 448 bits in
// steps of 8 (128 after construction), in ECB mode only: the mode selections
// have no effect.
//
// Byte order: each 8-byte block is read as two 32-bit little-endian halves
// (left = bytes 0..3, right = bytes 4..7) and written back the same way, so a
// standard (big-endian) test vector matches only after the bytes of each half
// are reversed on the way in and out. The key bytes are taken big-endian,
// four at a time, as published.
//
// The key is the first keyLength/8 bytes of a zero-filled 64-byte area into
// which the key material (SymmetricAlgorithm) is copied; every call builds
// the key schedule afresh.
#pragma once

#include "crypt/symmetric_algorithm.h"

class BlowFish : public SymmetricAlgorithm {
  public:
    static constexpr uint32_t kBlockSize = 8;
    static constexpr uint32_t kKeyAreaBytes = 64;

    BlowFish() = default;
    ~BlowFish() override;

    bool selectEcbMode() override { return true; }
    bool selectCbcMode() override { return false; }
    bool noOperation3() override { return true; }
    bool noOperation4() override { return true; }
    // min(bits, 448) rounded down to a multiple of 8, and at least 40.
    int32_t setKeyLength(int32_t bits) override;
    DataBuffer* encryptToNewBuffer(const DataBuffer& input) override;
    bool encryptBlocksInto(const DataBuffer& input, DataBuffer& output) override;
    DataBuffer* decryptToNewBuffer(const DataBuffer& input) override;
    bool decryptBlocksInto(const DataBuffer& input, DataBuffer& output) override;
    bool encryptBlocks(const unsigned char* in, uint32_t count, unsigned char* out) override;
    bool decryptBlocks(const unsigned char* in, uint32_t count, unsigned char* out) override;
    bool fillHeader(CryptHeader& header) override;
    bool applyHeader(const CryptHeader& header) override;

    int32_t keyLengthBits() const { return m_keyLength; }

    // Empty input: nothing. Otherwise output := decryption of the input's
    // whole 8-byte blocks, padding kept (room for the input size).
    void decryptKeepingPadding(const DataBuffer& input, DataBuffer& output);

  private:
    void prepare();
    uint32_t feistel(uint32_t x) const;
    void encryptHalves(uint32_t& left, uint32_t& right) const;
    void decryptHalves(uint32_t& left, uint32_t& right) const;

    uint32_t m_p[18] = {};
    uint32_t m_s[4][256] = {};
    int32_t m_keyLength = 128;
};
