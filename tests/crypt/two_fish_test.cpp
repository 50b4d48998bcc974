/*
 * Checks the Twofish cipher against published vectors, an iterated chain and a CBC result built by
 * hand from single ECB blocks. The ecb helper is the common path: it makes a new cipher, loads the
 * key, switches to ECB and runs whole blocks one way. Later tests use a cipher in its default
 * state, then the padding whole-buffer calls and the header.
 */
#include "crypt/two_fish.h"

#include <gtest/gtest.h>

#include <memory>

#include "crypt/crypt_header.h"
#include "crypt_test_support.h"

using namespace crypt_test;

namespace {

// A new cipher is made for every call, so no key, mode or chaining state passes from one call to
// the next. The key size sets the key length, so keys should be 16, 24 or 32 bytes and input a
// multiple of 16.
Bytes ecb(bool encrypt, const Bytes& key, const Bytes& in) {
    TwoFish cipher;
    cipher.setKeyMaterial(key.data(), static_cast<uint32_t>(key.size()));
    cipher.setKeyLength(static_cast<int32_t>(key.size() * 8));
    cipher.selectEcbMode();
    Bytes out(in.size());
    if (encrypt)
        cipher.encryptBlocks(in.data(), static_cast<uint32_t>(in.size()), out.data());
    else
        cipher.decryptBlocks(in.data(), static_cast<uint32_t>(in.size()), out.data());
    return out;
}

}  // namespace

// The known-answer tests published with the algorithm.
TEST(TwoFish, PublishedVectors) {
    const struct {
        const char* key;
        const char* plain;
        const char* cipher;
    } cases[] = {
        {"00000000000000000000000000000000", "00000000000000000000000000000000",
         "9F589F5CF6122C32B6BFEC2F2AE8C35A"},
        {"00000000000000000000000000000000", "9F589F5CF6122C32B6BFEC2F2AE8C35A",
         "D491DB16E7B1C39E86CB086B789F5419"},
        {"9F589F5CF6122C32B6BFEC2F2AE8C35A", "D491DB16E7B1C39E86CB086B789F5419",
         "019F9809DE1711858FAAC3A3BA20FBC3"},
        {"0123456789ABCDEFFEDCBA98765432100011223344556677", "00000000000000000000000000000000",
         "CFD1D2E5A9BE9CDF501F13B892BD2248"},
        {"0123456789ABCDEFFEDCBA987654321000112233445566778899AABBCCDDEEFF",
         "00000000000000000000000000000000", "37527BE0052334B89F0CFCCAE87CFA20"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.cipher, toHex(ecb(true, fromHex(c.key), fromHex(c.plain)))) << c.key;
        EXPECT_EQ(c.plain, toHex(ecb(false, fromHex(c.key), fromHex(c.cipher)))) << c.key;
    }
}

// The published 128-bit chain: each step's key is the previous plaintext and
// its plaintext the previous ciphertext; step 49 is listed.
TEST(TwoFish, PublishedIteratedChain) {
    Bytes key(16, 0), plain(16, 0), cipher;
    for (int i = 1; i <= 49; ++i) {
        cipher = ecb(true, key, plain);
        // The order matters: the old plaintext must move into the key before the new ciphertext
        // replaces it.
        key = plain;
        plain = cipher;
    }
    EXPECT_EQ("5D9D4EEFFA9151575524F115815A12E0", toHex(cipher));
}

TEST(TwoFish, KeyLengthMappingAndDefaults) {
    // Rows pair the requested length with the one taken, rounding up to 128, 192 or 256 and
    // stopping at 256, so 129 gives 192 and 9999 gives 256.
    const int32_t cases[][2] = {{0, 128},   {128, 128}, {129, 192},
                                {192, 192}, {193, 256}, {9999, 256}};
    for (const auto& c : cases) EXPECT_EQ(c[1], TwoFish().setKeyLength(c[0])) << c[0];
    TwoFish fresh;
    EXPECT_EQ(256, fresh.keyLengthBits());
    EXPECT_EQ(TwoFish::kCbc, fresh.mode());
    EXPECT_FALSE(fresh.noOperation3());
}

TEST(TwoFish, CbcUsesTheFixedDefaultIv) {
    unsigned char iv[16];
    // The default IV counts from 0 to 15, so ciphertext made with defaults depends on these exact
    // bytes.
    TwoFish::defaultIv(iv);
    EXPECT_EQ("000102030405060708090A0B0C0D0E0F", toHex(iv, 16));

    const Bytes key = randomBytes(32, 5);
    const Bytes plain = randomBytes(64, 6);
    TwoFish cbc;
    // Neither key length nor mode is set, so this relies on the defaults of 256 bits, matching the
    // 32-byte key, and CBC.
    cbc.setKeyMaterial(key.data(), 32);
    Bytes sealed(64);
    cbc.encryptBlocks(plain.data(), 64, sealed.data());
    // CBC by hand over ECB: each block XORs with the IV or the previous cipher block.
    Bytes chain(iv, iv + 16), expected;
    for (size_t at = 0; at < 64; at += 16) {
        Bytes block(plain.begin() + at, plain.begin() + at + 16);
        for (int i = 0; i < 16; ++i) block[i] ^= chain[i];
        // ecb returns the ciphertext of the mixed block, which is both the next output block and
        // the value the following block is XORed with.
        chain = ecb(true, key, block);
        expected.insert(expected.end(), chain.begin(), chain.end());
    }
    EXPECT_EQ(toHex(expected), toHex(sealed));

    // In place, from the same IV on every call.
    Bytes inPlace = sealed;
    // The cipher has already encrypted once; decryption works only if the chain starts at the
    // default IV again. In place, each ciphertext block must also be kept until the next one is
    // decrypted.
    cbc.decryptBlocks(inPlace.data(), 64, inPlace.data());
    EXPECT_EQ(toHex(plain), toHex(inPlace));
}

TEST(TwoFish, WholeBufferOperationsAndHeader) {
    const Bytes key = randomBytes(32, 9);
    const Bytes plain = randomBytes(37, 10);
    DataBuffer in;
    fill(in, plain);
    TwoFish cipher;
    cipher.setKeyMaterial(key.data(), 32);
    std::unique_ptr<DataBuffer> sealed(cipher.encryptToNewBuffer(in));
    ASSERT_TRUE(sealed);
    EXPECT_EQ(48u, sealed->getSize());
    std::unique_ptr<DataBuffer> opened(cipher.decryptToNewBuffer(*sealed));
    EXPECT_EQ(toHex(plain), toHex(contents(*opened)));

    // Keeping the padding, with a partial block at the end that is dropped.
    DataBuffer ragged, out;
    Bytes raggedBytes = contents(*sealed);
    // One extra byte makes 49, so the last block is incomplete and must be dropped, leaving the 48
    // decrypted bytes.
    raggedBytes.push_back(0xEE);
    fill(ragged, raggedBytes);
    cipher.decryptKeepingPadding(ragged, out);
    ASSERT_EQ(48u, out.getSize());
    EXPECT_EQ(toHex(plain), toHex(Bytes(out.getData(), out.getData() + 37)));
    // 37 bytes need 11 more to reach 48, so every padding byte, the last one included, is 11.
    EXPECT_EQ(11, out.getData()[47]);

    CryptHeader header;
    // The mode is switched only after the CBC round trip above, and fillHeader must record the
    // mode in force now.
    cipher.selectEcbMode();
    cipher.fillHeader(header);
    EXPECT_EQ(CryptHeader::kTwofish, header.algorithm);
    EXPECT_EQ(CryptHeader::kModeEcb, header.mode);
    EXPECT_EQ(256u, header.keyLength);
    header.keyLength = 150;
    header.mode = 0;
    TwoFish other;
    // Starting in ECB makes the CBC result below proof that applyHeader set the mode, since CBC is
    // also the default.
    other.selectEcbMode();
    other.applyHeader(header);
    EXPECT_EQ(192, other.keyLengthBits());
    EXPECT_EQ(TwoFish::kCbc, other.mode());
}
