/*
 * Checks the BlowFish class against published vectors, against OpenSSL, and for its own
 * conventions. The class works on little-endian halves where the standard uses big-endian ones, so
 * standard() wraps ours(), reversing the bytes of each half before and after the cipher runs, and
 * its results are held against the reference values. ours() builds a new cipher for each call,
 * sets the key material and then the key length, and so serves as the yardstick in later tests.
 * Those cover the mapping of key lengths, zero filling of short keys, the mode calls that change
 * nothing, the buffer interface and the header fields.
 */
#include "crypt/blow_fish.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/provider.h>

#include <algorithm>
#include <memory>

#include "crypt/crypt_header.h"
#include "crypt_test_support.h"

using namespace crypt_test;

namespace {

// Standard Blowfish reads each half big-endian; ours reads it little-endian.
Bytes reverseHalves(Bytes b) {
    // For example 0123456789ABCDEF becomes 67452301EFCDAB89. Applying it twice restores the input,
    // and a tail shorter than 4 bytes stays as it is.
    for (size_t at = 0; at + 4 <= b.size(); at += 4)
        std::reverse(b.begin() + at, b.begin() + at + 4);
    return b;
}

Bytes ours(bool encrypt, const Bytes& key, const Bytes& in) {
    BlowFish cipher;
    cipher.setKeyMaterial(key.data(), static_cast<uint32_t>(key.size()));
    // The key length is set explicitly because it defaults to 128 bits whatever the size of the
    // material. setKeyLength returns the length it settled on, so a key outside 5 to 56 bytes
    // fails here instead of being cut or extended unnoticed.
    EXPECT_EQ(static_cast<int32_t>(key.size() * 8),
              cipher.setKeyLength(static_cast<int32_t>(key.size() * 8)));
    Bytes out(in.size());
    if (encrypt)
        cipher.encryptBlocks(in.data(), static_cast<uint32_t>(in.size()), out.data());
    else
        cipher.decryptBlocks(in.data(), static_cast<uint32_t>(in.size()), out.data());
    return out;
}

// A standard Blowfish block operation expressed through ours.
Bytes standard(bool encrypt, const Bytes& key, const Bytes& in) {
    return reverseHalves(ours(encrypt, key, reverseHalves(in)));
}

}  // namespace

// Published vectors (big-endian convention): 8-byte keys, and some of the
// variable-length keys (our shortest key is 5 bytes).
TEST(BlowFish, PublishedVectorsAfterReversingEachHalf) {
    const struct {
        const char* key;
        const char* plain;
        const char* cipher;
    } cases[] = {
        {"0000000000000000", "0000000000000000", "4EF997456198DD78"},
        {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A"},
        {"3000000000000000", "1000000000000001", "7D856F9A613063F2"},
        {"1111111111111111", "1111111111111111", "2466DD878B963C9D"},
        {"0123456789ABCDEF", "1111111111111111", "61F9C3802281B096"},
        {"FEDCBA9876543210", "0123456789ABCDEF", "0ACEAB0FC6A0A28D"},
        {"F0E1D2C3B4", "FEDCBA9876543210", "B39E44481BDB1E6E"},
        {"F0E1D2C3B4A59687", "FEDCBA9876543210", "E87A244E2CC85E82"},
        {"F0E1D2C3B4A5968778695A4B3C2D1E0F", "FEDCBA9876543210", "93142887EE3BE15C"},
        {"F0E1D2C3B4A5968778695A4B3C2D1E0F0011223344556677", "FEDCBA9876543210",
         "05044B62FA52D080"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.cipher, toHex(standard(true, fromHex(c.key), fromHex(c.plain)))) << c.key;
        EXPECT_EQ(c.plain, toHex(standard(false, fromHex(c.key), fromHex(c.cipher)))) << c.key;
    }
    // Without the reversal our block differs from the standard one.
    EXPECT_NE("4EF997456198DD78", toHex(ours(true, Bytes(8, 0), Bytes(8, 0))));
}

TEST(BlowFish, MatchesOpenSslAtManyKeyLengths) {
    // Blowfish lives in OpenSSL's legacy provider, loaded into a library
    // context of the test's own, freed at the end (the default context
    // would keep caches that the leak checker reports).
    std::unique_ptr<OSSL_LIB_CTX, decltype(&OSSL_LIB_CTX_free)> libctx(OSSL_LIB_CTX_new(),
                                                                       OSSL_LIB_CTX_free);
    ASSERT_NE(libctx, nullptr);
    OSSL_PROVIDER* legacy = OSSL_PROVIDER_load(libctx.get(), "legacy");
    if (!legacy) GTEST_SKIP() << "OpenSSL offers no legacy provider here";
    // Locals are destroyed in reverse order: the cipher is freed first, then the provider is
    // unloaded, then the library context is freed. Each depends on the one declared before it, so
    // keep the order of declaration.
    std::unique_ptr<OSSL_PROVIDER, decltype(&OSSL_PROVIDER_unload)> unload(legacy,
                                                                           OSSL_PROVIDER_unload);
    EVP_CIPHER* bf = EVP_CIPHER_fetch(libctx.get(), "BF-ECB", nullptr);
    if (!bf) GTEST_SKIP() << "OpenSSL offers no Blowfish here";
    std::unique_ptr<EVP_CIPHER, decltype(&EVP_CIPHER_free)> freeCipher(bf, EVP_CIPHER_free);
    // Steps through 18 lengths, 5, 8, 11 and so on to 56 bytes, so both ends of the 40 to 448 bit
    // range are included.
    for (size_t keyBytes = 5; keyBytes <= 56; keyBytes += 3) {
        Bytes key = randomBytes(keyBytes, static_cast<uint32_t>(keyBytes));
        Bytes plain = randomBytes(64, static_cast<uint32_t>(keyBytes + 100));
        std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                            EVP_CIPHER_CTX_free);
        // The context is set up in three steps: cipher, key length, key. BF-ECB assumes a 16-byte
        // key by default, so the length has to be changed before the call that reads key.data().
        ASSERT_EQ(1, EVP_EncryptInit_ex(ctx.get(), bf, nullptr, nullptr, nullptr));
        ASSERT_EQ(1, EVP_CIPHER_CTX_set_key_length(ctx.get(), static_cast<int>(keyBytes)));
        ASSERT_EQ(1, EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, key.data(), nullptr));
        EVP_CIPHER_CTX_set_padding(ctx.get(), 0);
        Bytes expected(64);
        int n = 0;
        ASSERT_EQ(1, EVP_EncryptUpdate(ctx.get(), expected.data(), &n, plain.data(), 64));
        EXPECT_EQ(toHex(expected), toHex(standard(true, key, plain))) << keyBytes << " key bytes";
    }
}

TEST(BlowFish, KeyLengthMapping) {
    // Lengths are held within 40 to 448 bits and rounded down to whole bytes: 47 gives 40, 130
    // gives 128, and 449 and 1000 give 448.
    const int32_t cases[][2] = {{30, 40},   {-1, 40},   {40, 40},    {47, 40},  {130, 128},
                                {128, 128}, {449, 448}, {1000, 448}, {448, 448}};
    for (const auto& c : cases) EXPECT_EQ(c[1], BlowFish().setKeyLength(c[0])) << c[0];
    EXPECT_EQ(128, BlowFish().keyLengthBits());
}

TEST(BlowFish, TheKeyIsTakenFromAZeroFilledArea) {
    // Three bytes of material under a 128-bit key: the key is those bytes and thirteen zeros.
    Bytes material = {0xA1, 0xB2, 0xC3};
    Bytes key16(16, 0);
    std::copy(material.begin(), material.end(), key16.begin());
    Bytes plain = randomBytes(16, 1);
    BlowFish cipher;
    cipher.setKeyMaterial(material.data(), 3);
    Bytes out(16);
    cipher.encryptBlocks(plain.data(), 16, out.data());
    EXPECT_EQ(toHex(ours(true, key16, plain)), toHex(out));
}

TEST(BlowFish, ModesHaveNoEffectAndBuffersUseEightByteBlocks) {
    const Bytes key = randomBytes(16, 2);
    const Bytes plain = randomBytes(16, 3);
    BlowFish cipher;
    cipher.setKeyMaterial(key.data(), 16);
    EXPECT_TRUE(cipher.noOperation3());
    EXPECT_TRUE(cipher.noOperation4());
    cipher.selectCbcMode();
    Bytes out(16);
    cipher.encryptBlocks(plain.data(), 16, out.data());
    // ours() selects no mode, so equal output shows that selectCbcMode left the cipher as it was.
    EXPECT_EQ(toHex(ours(true, key, plain)), toHex(out));
    // ECB: the two 8-byte blocks are independent.
    EXPECT_EQ(toHex(Bytes(out.begin() + 8, out.end())),
              toHex(ours(true, key, Bytes(plain.begin() + 8, plain.end()))));

    DataBuffer in, back;
    Bytes withTail = out;
    withTail.insert(withTail.end(), {1, 2, 3, 4, 5});  // 21 bytes: two whole blocks
    fill(in, withTail);
    // The five tail bytes are dropped and nothing is stripped as padding, so the result is exactly
    // the 16 plain bytes.
    cipher.decryptKeepingPadding(in, back);
    EXPECT_EQ(toHex(plain), toHex(contents(back)));

    CryptHeader header;
    cipher.fillHeader(header);
    EXPECT_EQ(CryptHeader::kBlowfish, header.algorithm);
    EXPECT_EQ(CryptHeader::kModeEcb, header.mode);
    EXPECT_EQ(128u, header.keyLength);
    // A length from a header goes through the same rounding: 300 bits are 37 whole bytes and a
    // half, so 296 remain.
    header.keyLength = 300;
    BlowFish other;
    other.applyHeader(header);
    EXPECT_EQ(296, other.keyLengthBits());
}
