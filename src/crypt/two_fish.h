// TwoFish: the Twofish cipher as its designers published it in 1998: 16
// rounds for every key length, key-dependent S-boxes built in full from the
// key, keys and blocks read as 32-bit little-endian words. Keys of 128, 192
// or 256 bits (256 after construction), ECB or CBC mode (CBC after
// construction).
//
// The default IV, used for CBC until setIv changes it, is the 16 bytes
// 00 01 02 ... 0F (byte i holds i). Data that one build encrypts with it must
// be read by every later build: never change this value.
//
// The key is the first keyLength/8 bytes of a zero-filled 64-byte area into
// which the key material (SymmetricAlgorithm) is copied. Every call builds
// its key schedule afresh and starts CBC from the IV.
#pragma once

#include "crypt/symmetric_algorithm.h"

class TwoFish : public SymmetricAlgorithm {
  public:
    static constexpr uint32_t kBlockSize = 16;
    static constexpr uint32_t kKeyAreaBytes = 64;
    enum Mode : int32_t { kEcb = 1, kCbc = 2 };

    TwoFish();
    ~TwoFish() override;

    bool selectEcbMode() override;
    bool selectCbcMode() override;
    // 193 bits and more give 256, 128 and less give 128, anything between 192.
    int32_t setKeyLength(int32_t bits) override;
    DataBuffer* encryptToNewBuffer(const DataBuffer& input) override;
    bool encryptBlocksInto(const DataBuffer& input, DataBuffer& output) override;
    DataBuffer* decryptToNewBuffer(const DataBuffer& input) override;
    bool decryptBlocksInto(const DataBuffer& input, DataBuffer& output) override;
    bool encryptBlocks(const unsigned char* in, uint32_t count, unsigned char* out) override;
    bool decryptBlocks(const unsigned char* in, uint32_t count, unsigned char* out) override;
    bool fillHeader(CryptHeader& header) override;
    bool applyHeader(const CryptHeader& header) override;

    // Writes the fixed default IV (see above) to out.
    static void defaultIv(unsigned char out[kBlockSize]);
    void setIv(const unsigned char iv[kBlockSize]);
    int32_t keyLengthBits() const { return m_keyLength; }
    Mode mode() const { return static_cast<Mode>(m_mode); }

    // Empty input: nothing. Otherwise output := decryption of the input's
    // whole 16-byte blocks, padding kept (room for the input size).
    void decryptKeepingPadding(const DataBuffer& input, DataBuffer& output);

  private:
    // Builds the 40 subkeys and the key-dependent S-boxes (merged with the
    // MDS matrix) for the current key length.
    void prepare();
    uint32_t g(uint32_t x) const;
    void encryptBlock(const unsigned char* in, unsigned char* out) const;
    void decryptBlock(const unsigned char* in, unsigned char* out) const;

    int32_t m_mode = kCbc;
    unsigned char m_iv[kBlockSize];
    int32_t m_keyLength = 256;
    uint32_t m_subkeys[40] = {};
    uint32_t m_sbox[4][256] = {};
};
