/*
 * Compares the AES cipher with published vectors and with OpenSSL, on each engine the processor
 * offers. The usual path is to choose an engine, load key and length with keyed, choose the mode,
 * then pass whole blocks through run and compare hex text with opensslAes. Later tests cover key
 * length rounding, the padding whole-buffer calls, the calls made through SymmetricAlgorithm, and
 * the header that carries algorithm, mode and key length.
 */
#include "crypt/rijndael.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <memory>
#include <string>
#include <vector>

#include "crypt/crypt_header.h"
#include "crypt_test_support.h"

using namespace crypt_test;

namespace {

// AES through OpenSSL, the oracle: no padding, whole blocks only.
Bytes opensslAes(bool encrypt, bool cbc, const Bytes& key, const Bytes& iv, const Bytes& in) {
    const EVP_CIPHER* cipher = nullptr;
    switch (key.size()) {
        case 16:
            cipher = cbc ? EVP_aes_128_cbc() : EVP_aes_128_ecb();
            break;
        case 24:
            cipher = cbc ? EVP_aes_192_cbc() : EVP_aes_192_ecb();
            break;
        // Any size other than 16 or 24 ends here, so callers must pass a 32-byte key for AES-256.
        default:
            cipher = cbc ? EVP_aes_256_cbc() : EVP_aes_256_ecb();
            break;
    }
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                        EVP_CIPHER_CTX_free);
    EXPECT_EQ(1, EVP_CipherInit_ex(ctx.get(), cipher, nullptr, key.data(),
                                   cbc ? iv.data() : nullptr, encrypt ? 1 : 0));
    // With padding left on, OpenSSL would add a full block when encrypting whole blocks, and the
    // output would no longer line up with encryptBlocks.
    EVP_CIPHER_CTX_set_padding(ctx.get(), 0);
    // The extra 16 bytes leave room for a block beyond the input length, as EVP_CipherUpdate may
    // need. The resize below cuts the result to the bytes really written.
    Bytes out(in.size() + 16);
    int n = 0, tail = 0;
    EXPECT_EQ(1,
              EVP_CipherUpdate(ctx.get(), out.data(), &n, in.data(), static_cast<int>(in.size())));
    EXPECT_EQ(1, EVP_CipherFinal_ex(ctx.get(), out.data() + n, &tail));
    out.resize(static_cast<size_t>(n + tail));
    return out;
}

// Loads the key and sets the length to match it, so 24 bytes become 192 bits. Without the second
// call the cipher would stay at its 256-bit default.
void keyed(Rijndael& aes, const Bytes& key) {
    aes.setKeyMaterial(key.data(), static_cast<uint32_t>(key.size()));
    aes.setKeyLength(static_cast<int32_t>(key.size() * 8));
}

// The output has exactly the size of the input, since these calls neither add nor strip padding.
// Input should therefore be a multiple of 16 bytes; zero bytes must also succeed, as the
// many-lengths test relies on it.
Bytes run(Rijndael& aes, bool encrypt, const Bytes& in) {
    Bytes out(in.size());
    if (encrypt)
        EXPECT_TRUE(aes.encryptBlocks(in.data(), static_cast<uint32_t>(in.size()), out.data()));
    else
        EXPECT_TRUE(aes.decryptBlocks(in.data(), static_cast<uint32_t>(in.size()), out.data()));
    return out;
}

using Engine = Rijndael::Engine;

// Every engine this processor can run: the table-driven rounds always, the
// byte shuffles (SSSE3) and the AES instructions where it has them.
std::vector<Engine> engines() {
    std::vector<Engine> all;
    for (Engine e : {Engine::kTables, Engine::kVectorPermute, Engine::kHardware})
        if (Rijndael::engineAvailable(e)) all.push_back(e);
    return all;
}

// Gives failure messages a plain number, because a scoped or unscoped enum may not print usefully
// by itself.
int engineNumber(Engine e) {
    return static_cast<int>(e);
}

}  // namespace

TEST(Rijndael, Fips197AppendixCVectors) {
    const struct {
        const char* key;
        const char* cipher;
    } cases[] = {
        {"000102030405060708090a0b0c0d0e0f", "69C4E0D86A7B0430D8CDB78070B4C55A"},
        {"000102030405060708090a0b0c0d0e0f1011121314151617", "DDA97CA4864CDFE06EAF70A0EC0D7191"},
        {"000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f",
         "8EA2B7CA516745BFEAFC49904B496089"},
    };
    const Bytes plain = fromHex("00112233445566778899aabbccddeeff");
    for (Engine engine : engines()) {
        for (const auto& c : cases) {
            Rijndael aes;
            aes.useEngine(engine);
            // useEngine falls back to the tables when an engine is missing, so this stops the test
            // from passing on the wrong engine.
            ASSERT_EQ(engine, aes.engine());
            keyed(aes, fromHex(c.key));
            aes.selectEcbMode();
            EXPECT_EQ(c.cipher, toHex(run(aes, true, plain)))
                << c.key << " engine " << engineNumber(engine);
            // Decrypting the expected ciphertext, not the one just produced, keeps an encryption
            // error from hiding a decryption error.
            EXPECT_EQ(toHex(plain), toHex(run(aes, false, fromHex(c.cipher))))
                << c.key << " engine " << engineNumber(engine);
        }
    }
}

TEST(Rijndael, MatchesOpenSslInEcbAndCbcAtEveryKeyLength) {
    // The seed moves on with each draw, so every combination gets its own key, IV and plaintext,
    // yet the sequence is the same on every run.
    uint32_t seed = 1;
    for (Engine engine : engines()) {
        for (size_t keyBytes : {16u, 24u, 32u}) {
            for (bool cbc : {false, true}) {
                for (size_t blocks : {1u, 2u, 5u, 8u, 67u}) {
                    Bytes key = randomBytes(keyBytes, seed++);
                    Bytes iv = randomBytes(16, seed++);
                    Bytes plain = randomBytes(16 * blocks, seed++);
                    Rijndael aes;
                    aes.useEngine(engine);
                    keyed(aes, key);
                    // The IV is set in ECB mode too, where it must have no effect: opensslAes
                    // passes no IV for ECB.
                    aes.setIv(iv.data());
                    cbc ? aes.selectCbcMode() : aes.selectEcbMode();
                    Bytes cipher = run(aes, true, plain);
                    EXPECT_EQ(toHex(opensslAes(true, cbc, key, iv, plain)), toHex(cipher))
                        << keyBytes * 8 << (cbc ? " CBC " : " ECB ") << blocks << " engine "
                        << engineNumber(engine);
                    // The same object decrypts straight after encrypting, so in CBC mode this
                    // holds only if each call starts again from the IV set above.
                    EXPECT_EQ(toHex(plain), toHex(run(aes, false, cipher)));
                    // In place, as the whole-buffer operations use it.
                    Bytes inPlace = cipher;
                    // Decrypting CBC in place overwrites ciphertext that the next block still has
                    // to be XORed with, so the cipher must keep that ciphertext before writing the
                    // plaintext.
                    aes.decryptBlocks(inPlace.data(), static_cast<uint32_t>(inPlace.size()),
                                      inPlace.data());
                    EXPECT_EQ(toHex(plain), toHex(inPlace));
                }
            }
        }
    }
}

// Every length from 0 to 41 blocks, so that each engine's groups of blocks
// and the blocks left over after them are all met, in both directions and at
// every key length, out of place and in place.
TEST(Rijndael, EveryEngineMatchesOpenSslOverManyLengths) {
    uint32_t seed = 500;
    for (Engine engine : engines()) {
        for (size_t keyBytes : {16u, 24u, 32u}) {
            const Bytes key = randomBytes(keyBytes, seed++);
            const Bytes iv = randomBytes(16, seed++);
            // Shorter inputs are prefixes of this one buffer, so for a given key and mode a
            // failure at one length can be compared directly with its neighbours.
            const Bytes longest = randomBytes(16 * 41, seed++);
            for (bool cbc : {true, false}) {
                for (size_t blocks = 0; blocks <= 41; ++blocks) {
                    const Bytes plain(longest.begin(), longest.begin() + 16 * blocks);
                    Rijndael aes;
                    aes.useEngine(engine);
                    keyed(aes, key);
                    aes.setIv(iv.data());
                    cbc ? aes.selectCbcMode() : aes.selectEcbMode();
                    const Bytes expected = opensslAes(true, cbc, key, iv, plain);
                    const std::string where = std::to_string(keyBytes * 8) +
                                              (cbc ? " CBC " : " ECB ") + std::to_string(blocks) +
                                              " engine " + std::to_string(engineNumber(engine));
                    EXPECT_EQ(toHex(expected), toHex(run(aes, true, plain))) << where;
                    // Decryption starts from OpenSSL's ciphertext, so it is judged independently
                    // of the encryption on the line above.
                    EXPECT_EQ(toHex(plain), toHex(run(aes, false, expected))) << where;
                    // One buffer goes through encryption and back, so the decrypt below works on
                    // what the in-place encrypt left. If the encrypt check fails, the decrypt
                    // check may fail as a consequence.
                    Bytes inPlace = plain;
                    aes.encryptBlocks(inPlace.data(), static_cast<uint32_t>(inPlace.size()),
                                      inPlace.data());
                    EXPECT_EQ(toHex(expected), toHex(inPlace)) << where;
                    aes.decryptBlocks(inPlace.data(), static_cast<uint32_t>(inPlace.size()),
                                      inPlace.data());
                    EXPECT_EQ(toHex(plain), toHex(inPlace)) << where;
                }
            }
        }
    }
}

// A new cipher takes the AES instructions first, the byte shuffles next and
// the tables last; an engine the processor lacks falls back to the tables.
TEST(Rijndael, EngineSelection) {
    // The expected engine is worked out from availability alone, in order of preference, and then
    // compared with both bestEngine and a newly made cipher.
    const Engine best = Rijndael::engineAvailable(Engine::kHardware)        ? Engine::kHardware
                        : Rijndael::engineAvailable(Engine::kVectorPermute) ? Engine::kVectorPermute
                                                                            : Engine::kTables;
    EXPECT_EQ(best, Rijndael::bestEngine());
    EXPECT_EQ(best, Rijndael().engine());
    EXPECT_TRUE(Rijndael::engineAvailable(Engine::kTables));
    for (Engine e : {Engine::kTables, Engine::kVectorPermute, Engine::kHardware}) {
        Rijndael aes;
        aes.useEngine(e);
        // Asking for a missing engine is not an error: the cipher quietly uses the tables, which
        // is why engine() must be read back to know what runs.
        EXPECT_EQ(Rijndael::engineAvailable(e) ? e : Engine::kTables, aes.engine())
            << engineNumber(e);
    }
}

TEST(Rijndael, KeyLengthMapping) {
    // Each row holds the requested length and the resulting one. Requests round up to the next AES
    // size, so 129 gives 192 and 193 gives 256; zero and negative values give 128, and anything
    // above 256 is held at 256.
    const int32_t cases[][2] = {{0, 128},   {-5, 128},  {128, 128}, {129, 192},
                                {192, 192}, {193, 256}, {256, 256}, {1000, 256}};
    for (const auto& c : cases) {
        Rijndael aes;
        // setKeyLength returns the length actually taken, which can differ from the argument, and
        // keyLengthBits must report the same value afterwards.
        EXPECT_EQ(c[1], aes.setKeyLength(c[0])) << c[0];
        EXPECT_EQ(c[1], aes.keyLengthBits());
    }
    EXPECT_EQ(256, Rijndael().keyLengthBits());
}

TEST(Rijndael, KeyMaterialIsCutOrZeroFilledToTheKeyArea) {
    // 40 bytes of material: the cipher sees only the first 32 (AES-256).
    Bytes material = randomBytes(40, 3);
    Bytes plain = randomBytes(32, 4);
    Rijndael aes;
    // No key length is set here, so the default of 256 bits applies and all 32 bytes of the key
    // area are used. Bytes 33 to 40 must have no influence.
    aes.setKeyMaterial(material.data(), 40);
    aes.selectEcbMode();
    Bytes key32(material.begin(), material.begin() + 32);
    EXPECT_EQ(toHex(opensslAes(true, false, key32, {}, plain)), toHex(run(aes, true, plain)));

    // 5 bytes of material with a 128-bit key: the rest of the key is zero.
    Rijndael shortKey;
    shortKey.setKeyMaterial(material.data(), 5);
    shortKey.setKeyLength(128);
    shortKey.selectEcbMode();
    // The expected key is built as 5 bytes of material followed by 11 zero bytes, which makes up
    // the 16 bytes of a 128-bit key.
    Bytes key16(16, 0);
    std::copy(material.begin(), material.begin() + 5, key16.begin());
    EXPECT_EQ(toHex(opensslAes(true, false, key16, {}, plain)), toHex(run(shortKey, true, plain)));
}

TEST(Rijndael, CbcChainsIdenticalBlocksAndEcbDoesNot) {
    // Two equal blocks: under ECB they encrypt to the same 16 bytes, while under CBC the second is
    // first XORed with the first ciphertext block and so comes out different.
    Bytes plain(32, 0x5a);
    for (bool cbc : {false, true}) {
        Rijndael aes;
        keyed(aes, randomBytes(16, 8));
        cbc ? aes.selectCbcMode() : aes.selectEcbMode();
        Bytes c = run(aes, true, plain);
        // The three-iterator std::equal compares the first half of the ciphertext with the second,
        // so the result is true for ECB and false for CBC.
        EXPECT_EQ(!cbc, std::equal(c.begin(), c.begin() + 16, c.begin() + 16)) << cbc;
        // Every call starts from the IV again.
        EXPECT_EQ(toHex(c), toHex(run(aes, true, plain)));
    }
}

TEST(Rijndael, WholeBufferOperationsPadAndKeepTheirInput) {
    const Bytes key = randomBytes(16, 11);
    // The cipher is given neither an IV nor a mode, so agreement with this buffer shows that it
    // starts in CBC mode with 16 zero bytes as its IV.
    const Bytes iv(16, 0);
    for (size_t n : {1u, 5u, 15u, 16u, 17u, 31u, 32u, 1000u}) {
        Bytes plain = randomBytes(n, static_cast<uint32_t>(n));
        DataBuffer in, cipher, back;
        fill(in, plain);
        Rijndael aes;
        keyed(aes, key);
        aes.encryptWithPadding(in, cipher);
        EXPECT_EQ(toHex(plain), toHex(contents(in))) << "input changed, " << n;
        Bytes padded = plain;
        // The padding is 16 - n % 16 bytes, each holding that count: 5 bytes get 11 bytes of value
        // 11, and 16 bytes get a whole extra block of value 16. There is thus always at least one
        // padding byte to read back.
        padded.insert(padded.end(), 16 - n % 16, static_cast<unsigned char>(16 - n % 16));
        EXPECT_EQ(toHex(opensslAes(true, true, key, iv, padded)), toHex(contents(cipher))) << n;
        aes.decryptRemovingPadding(cipher, back);
        EXPECT_EQ(toHex(plain), toHex(contents(back))) << n;
        // The buffer still holds the previous result here, so decryption must replace the output
        // and not append to it.
        aes.decryptKeepingPadding(cipher, back);
        EXPECT_EQ(toHex(padded), toHex(contents(back))) << n;
    }
}

TEST(Rijndael, DecryptionDropsAPartialBlockAndEmptyInputLeavesTheOutput) {
    Rijndael aes;
    keyed(aes, randomBytes(16, 12));
    DataBuffer in, out;
    // 20 bytes are one whole block and 4 left over; the 4 are dropped, which leaves 16.
    fill(in, randomBytes(20, 13));
    aes.decryptKeepingPadding(in, out);
    EXPECT_EQ(16u, out.getSize());
    // Room is made from the full input length plus 32 bytes, here 52, although only 16 bytes are
    // kept.
    EXPECT_GE(out.capacity(), 20u + 32u);

    DataBuffer empty;
    // With empty input all three calls must return before they touch the output, so the old bytes
    // survive. A caller reusing an output buffer must not take its contents as a fresh result in
    // that case.
    fill(out, {1, 2, 3});
    aes.encryptWithPadding(empty, out);
    aes.decryptRemovingPadding(empty, out);
    aes.decryptKeepingPadding(empty, out);
    EXPECT_EQ("010203", toHex(contents(out)));
}

TEST(Rijndael, VirtualSlotsAndHeader) {
    const Bytes key = randomBytes(24, 21);
    const Bytes plain = randomBytes(40, 22);
    DataBuffer in;
    fill(in, plain);
    // Held through the base class so that the calls below go through its virtual functions, as a
    // caller that does not know the algorithm would make them.
    std::unique_ptr<SymmetricAlgorithm> cipher(new Rijndael);
    cipher->setKeyMaterial(key.data(), 24);
    EXPECT_EQ(192, cipher->setKeyLength(192));
    EXPECT_FALSE(cipher->noOperation3());
    EXPECT_FALSE(cipher->noOperation4());
    // The caller owns the returned buffer, hence the unique_ptr. The 40 plaintext bytes gain 8 of
    // padding and give 48.
    std::unique_ptr<DataBuffer> sealed(cipher->encryptToNewBuffer(in));
    ASSERT_TRUE(sealed);
    EXPECT_EQ(48u, sealed->getSize());
    std::unique_ptr<DataBuffer> opened(cipher->decryptToNewBuffer(*sealed));
    ASSERT_TRUE(opened);
    EXPECT_EQ(toHex(plain), toHex(contents(*opened)));

    DataBuffer blocks;
    // Unlike encryptToNewBuffer this adds no padding: of 40 bytes only two whole blocks, 32 bytes,
    // are encrypted and the last 8 are left out.
    EXPECT_TRUE(cipher->encryptBlocksInto(in, blocks));
    EXPECT_EQ(32u, blocks.getSize());
    Bytes first32(plain.begin(), plain.begin() + 32);
    EXPECT_EQ(toHex(opensslAes(true, true, key, Bytes(16, 0), first32)), toHex(contents(blocks)));

    CryptHeader header;
    EXPECT_TRUE(cipher->fillHeader(header));
    EXPECT_EQ(CryptHeader::kAes, header.algorithm);
    EXPECT_EQ(CryptHeader::kModeCbc, header.mode);
    EXPECT_EQ(192u, header.keyLength);

    // A length read from a header goes through the same rounding as setKeyLength, so 100 becomes
    // 128.
    header.keyLength = 100;
    header.mode = CryptHeader::kModeEcb;
    Rijndael other;
    EXPECT_TRUE(other.applyHeader(header));
    EXPECT_EQ(128, other.keyLengthBits());
    EXPECT_EQ(Rijndael::kEcb, other.mode());
    // The object is in ECB mode at this point, so reading CBC back shows that the value 7 really
    // switched the mode and did not leave it alone.
    header.mode = 7;
    other.applyHeader(header);
    EXPECT_EQ(Rijndael::kCbc, other.mode());
}
