// CryptHeader: the fixed 24-byte header that may open encrypted data and
// names the cipher that produced it. Layout (integers little-endian):
//   0..7   magic "orvalex" and a zero byte
//   8      algorithm: 1 AES, 2 Blowfish, 3 Twofish
//   9      mode: 1 ECB, anything else CBC
//   10     1 in a fresh header (not interpreted)
//   11     0 (not interpreted)
//   12..15 plaintext length before padding
//   16..19 key length in bits
//   20..23 0 (not interpreted)
#pragma once

#include <cstdint>

class CryptHeader {
  public:
    static constexpr uint32_t kSize = 24;
    static constexpr uint32_t kMagicLetters = 7;
    static constexpr const char* kMagic = "orvalex";
    static constexpr uint8_t kAes = 1;
    static constexpr uint8_t kBlowfish = 2;
    static constexpr uint8_t kTwofish = 3;
    static constexpr uint8_t kModeEcb = 1;
    static constexpr uint8_t kModeCbc = 2;

    // A fresh header: the magic, 1 at offset 10, zero everywhere else.
    CryptHeader();
    virtual ~CryptHeader() = default;

    // True when data holds at least a whole header and opens with the seven
    // letters of the magic.
    static bool startsWithMagic(const unsigned char* data, uint32_t size);

    void serialize(unsigned char out[kSize]) const;
    // Reads all 24 bytes back, the magic included.
    void parse(const unsigned char in[kSize]);

    unsigned char magic[8];
    uint8_t algorithm = 0;
    uint8_t mode = 0;
    uint8_t version = 1;
    uint8_t reserved = 0;
    uint32_t plaintextLength = 0;
    uint32_t keyLength = 0;
    uint32_t reserved2 = 0;
};
