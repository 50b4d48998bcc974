/*
 * Tests how ClsAesInterop encrypts and decrypts, with OpenSSL as the reference. A password becomes
 * 32 bytes of key material, MD5 of the password and then MD5 of its Base64 form; header-less data
 * uses the first 16 as an AES-128-CBC key with a zero IV and PKCS #7 padding. Decryption takes a
 * second path when the data starts with a CryptHeader: the header then names the cipher, the key
 * length and the plaintext length. encryptWith() and decryptWith() wrap one object per call,
 * headered() builds input for the second path, and opensslCbc() gives the expected bytes.
 */
#include "crypt/cls_aes_interop.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <memory>
#include <string>

#include "crypt/blow_fish.h"
#include "crypt/crypt_header.h"
#include "crypt/digest_md5.h"
#include "crypt/rijndael.h"
#include "crypt/symmetric_algorithm.h"
#include "crypt/two_fish.h"
#include "crypt_test_support.h"
#include "text/string_buffer.h"

using namespace crypt_test;

namespace {

Bytes md5(const std::string& s) {
    Bytes d(16);
    unsigned int n = 0;
    EXPECT_EQ(1, EVP_Digest(s.data(), s.size(), d.data(), &n, EVP_md5(), nullptr));
    return d;
}

std::string base64(const std::string& s) {
    // EVP_EncodeBlock writes 4 characters for each started group of 3 bytes and then a zero byte,
    // hence the + 1. It returns the count without that zero, which the resize cuts off: "x" needs
    // 5 bytes of room and ends as 4 characters.
    std::string out(4 * ((s.size() + 2) / 3) + 1, '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(&out[0]),
                            reinterpret_cast<const unsigned char*>(s.data()),
                            static_cast<int>(s.size()));
    out.resize(static_cast<size_t>(n));
    return out;
}

// OpenSSL's AES-128-CBC, zero IV; padding PKCS #7 when padded, else none.
// Returns false when OpenSSL rejects the input (bad padding on decryption).
bool opensslCbc(bool encrypt, const Bytes& key, const Bytes& in, Bytes& out, bool padded = true) {
    const unsigned char iv[16] = {};
    // The key size picks the cipher: 32 bytes mean AES-256, any other size AES-128.
    const EVP_CIPHER* cipher = key.size() == 32 ? EVP_aes_256_cbc() : EVP_aes_128_cbc();
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                        EVP_CIPHER_CTX_free);
    EVP_CipherInit_ex(ctx.get(), cipher, nullptr, key.data(), iv, encrypt ? 1 : 0);
    EVP_CIPHER_CTX_set_padding(ctx.get(), padded ? 1 : 0);
    out.assign(in.size() + 16, 0);
    int n = 0, tail = 0;
    if (EVP_CipherUpdate(ctx.get(), out.data(), &n, in.data(), static_cast<int>(in.size())) != 1)
        return false;
    // The final call writes behind the n bytes already there. With padding off, decryption fails
    // here if the input was not a whole number of blocks, so callers cut partial blocks away
    // first.
    if (EVP_CipherFinal_ex(ctx.get(), out.data() + n, &tail) != 1) return false;
    out.resize(static_cast<size_t>(n + tail));
    return true;
}

Bytes encryptWith(const char* password, const Bytes& plain) {
    DataBuffer in, out;
    fill(in, plain);
    ClsAesInterop aes;
    aes.setPassword(password);
    aes.encrypt(in, out);
    return contents(out);
}

Bytes decryptWith(const char* password, const Bytes& data) {
    DataBuffer in, out;
    fill(in, data);
    ClsAesInterop aes;
    aes.setPassword(password);
    aes.decrypt(in, out);
    return contents(out);
}

// Header + payload as a test builds it.
Bytes headered(uint8_t algorithm, uint32_t plaintextLength, uint32_t keyLength,
               const Bytes& payload) {
    CryptHeader header;
    // The fields are written as given and need not agree with the payload; tests below use that to
    // state lengths that are false.
    header.algorithm = algorithm;
    header.mode = CryptHeader::kModeCbc;
    header.plaintextLength = plaintextLength;
    header.keyLength = keyLength;
    Bytes out(CryptHeader::kSize);
    header.serialize(out.data());
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

// setPassword takes a C string, so none of these may hold a zero byte: md5(p) would cover the full
// size and the class only the part before it. The fourth is 13 bytes that are not valid UTF-8 as a
// whole, which shows that the password is hashed as raw bytes.
const std::string kPasswords[] = {
    "secret",
    "x",
    "correct horse battery staple",
    std::string("caf\xC3\xA9 \xE2\x82\xAC \xFF\x80\x01", 13),
    std::string(10000, 'p'),
};

}  // namespace

TEST(ClsAesInterop, KeyMaterialIsMd5OfThePasswordThenMd5OfItsBase64) {
    for (const std::string& p : kPasswords) {
        SymmetricAlgorithm derivation;
        // The first password must leave no trace: the second call has to replace the key material,
        // which stays at 32 bytes, not append to it.
        derivation.setPassword("an earlier password");
        derivation.setPassword(p.c_str());
        Bytes expected = md5(p);
        Bytes b = md5(base64(p));
        expected.insert(expected.end(), b.begin(), b.end());
        EXPECT_EQ(toHex(expected), toHex(contents(derivation.keyMaterial()))) << p.size();
    }
}

// What other AES tools must read: AES-128-CBC, key MD5(password), zero IV, PKCS #7.
TEST(ClsAesInterop, InterchangesWithOpenSsl) {
    // Many sizes sit on or next to multiples of 16, where the padding changes from 1 byte (15, 31,
    // 63) to a whole block (16, 32, 64).
    const size_t sizes[] = {1,  2,  15, 16,  17,   31,   32,    33,
                            63, 64, 65, 100, 1000, 4097, 65536, 100000};
    uint32_t seed = 1;
    for (const std::string& p : kPasswords) {
        const Bytes key = md5(p);
        for (size_t n : sizes) {
            Bytes plain = randomBytes(n, seed++);
            Bytes ours = encryptWith(p.c_str(), plain);
            Bytes theirs, back;
            ASSERT_TRUE(opensslCbc(true, key, plain, theirs));
            ASSERT_EQ(toHex(theirs), toHex(ours)) << p.size() << " / " << n;
            ASSERT_TRUE(opensslCbc(false, key, ours, back));
            EXPECT_EQ(toHex(plain), toHex(back));
            EXPECT_EQ(toHex(plain), toHex(decryptWith(p.c_str(), theirs)))
                << p.size() << " / " << n;
        }
    }
}

TEST(ClsAesInterop, SixteenBytesBecomeThirtyTwo) {
    Bytes plain = randomBytes(16, 5);
    Bytes sealed = encryptWith("pw", plain);
    ASSERT_EQ(32u, sealed.size());
    // The second block is a whole block of padding.
    Bytes raw;
    ASSERT_TRUE(opensslCbc(false, md5("pw"), sealed, raw, false));
    EXPECT_EQ(toHex(Bytes(16, 16)), toHex(Bytes(raw.begin() + 16, raw.end())));
    EXPECT_EQ(toHex(plain), toHex(decryptWith("pw", sealed)));
}

TEST(ClsAesInterop, AnEmptyPasswordKeepsTheAllZeroKey) {
    Bytes plain = randomBytes(40, 6);
    Bytes theirs;
    ASSERT_TRUE(opensslCbc(true, Bytes(16, 0), plain, theirs));
    for (const char* empty : {"", static_cast<const char*>(nullptr)})
        EXPECT_EQ(toHex(theirs), toHex(encryptWith(empty, plain)));
    EXPECT_EQ(toHex(plain), toHex(decryptWith("", theirs)));
}

TEST(ClsAesInterop, EmptyInputLeavesTheOutputAsItWas) {
    DataBuffer empty, out;
    // The marker bytes show that neither call writes to or clears the output; in particular, an
    // empty input does not turn into a block of padding.
    fill(out, {9, 8, 7});
    ClsAesInterop aes;
    aes.setPassword("pw");
    aes.encrypt(empty, out);
    aes.decrypt(empty, out);
    EXPECT_EQ("090807", toHex(contents(out)));
}

TEST(ClsAesInterop, InputIsLeftAsItWas) {
    // 21 bytes need 11 bytes of padding to reach 32. Equal content and capacity afterwards show
    // that the padding was not added to the caller's buffer.
    const Bytes plain = randomBytes(21, 8);
    DataBuffer in, out;
    fill(in, plain);
    const uint32_t capacity = in.capacity();
    ClsAesInterop aes;
    aes.setPassword("pw");
    aes.encrypt(in, out);
    EXPECT_EQ(toHex(plain), toHex(contents(in)));
    EXPECT_EQ(capacity, in.capacity());
}

// A wrong password is never detected: the last decrypted byte decides how
// many bytes go, all of them when it is at least the output's size.
TEST(ClsAesInterop, AnyCiphertextLengthDecryptsWithoutFailing) {
    for (size_t n = 0; n <= 64; ++n) {
        Bytes data = randomBytes(n, static_cast<uint32_t>(n + 1000));
        const size_t whole = n / 16 * 16;
        Bytes raw;
        ASSERT_TRUE(
            opensslCbc(false, md5("wrong"), Bytes(data.begin(), data.begin() + whole), raw, false));
        size_t expected = 0;
        // The last byte counts as a padding length even above 16: with 32 bytes, 5 leaves 27, 20
        // leaves 12, 0 leaves all 32, and 200 leaves nothing. whole is tested first because raw is
        // empty when n is below 16.
        if (whole && raw.back() < whole) expected = whole - raw.back();
        Bytes out = decryptWith("wrong", data);
        ASSERT_EQ(expected, out.size()) << n;
        EXPECT_EQ(toHex(Bytes(raw.begin(), raw.begin() + expected)), toHex(out));
    }
}

TEST(ClsAesInterop, HeaderedDataWithEachCipher) {
    const std::string password = "headered";
    DataBuffer key;  // the key material ClsAesInterop derives: MD5(P) then MD5(base64(P))
    {
        SymmetricAlgorithm derivation;
        derivation.setPassword(password.c_str());
        key.copyFrom(derivation.keyMaterial());
    }
    const Bytes plain = randomBytes(45, 77);
    Bytes padded = plain;
    padded.insert(padded.end(), 3, 3);  // 48 bytes: whole blocks for every cipher
    const Bytes fullKey = contents(key);
    const Bytes key16(fullKey.begin(), fullKey.begin() + 16);

    struct Case {
        uint8_t algorithm;
        uint32_t keyLength;
        Bytes payload;
    };
    std::vector<Case> cases;
    Bytes aes128, aes256;
    // The text is padded already, so OpenSSL adds nothing. AES-128 takes the first 16 bytes of the
    // key material, AES-256 all 32.
    ASSERT_TRUE(opensslCbc(true, key16, padded, aes128, false));
    ASSERT_TRUE(opensslCbc(true, fullKey, padded, aes256, false));
    cases.push_back({CryptHeader::kAes, 128, aes128});
    cases.push_back({CryptHeader::kAes, 256, aes256});
    // These payloads come from BlowFish itself, so the cases show that the header's cipher and key
    // length are applied, not that the cipher is correct.
    for (uint32_t bits : {40u, 128u, 256u}) {
        BlowFish blowfish;
        blowfish.setKeyMaterial(key.getData(), key.getSize());
        blowfish.setKeyLength(static_cast<int32_t>(bits));
        Bytes sealed(48);
        blowfish.encryptBlocks(padded.data(), 48, sealed.data());
        cases.push_back({CryptHeader::kBlowfish, bits, sealed});
    }
    for (uint32_t bits : {128u, 192u, 256u}) {
        TwoFish twofish;  // CBC with its default IV
        twofish.setKeyMaterial(key.getData(), key.getSize());
        twofish.setKeyLength(static_cast<int32_t>(bits));
        Bytes sealed(48);
        twofish.encryptBlocks(padded.data(), 48, sealed.data());
        cases.push_back({CryptHeader::kTwofish, bits, sealed});
    }
    for (const Case& c : cases) {
        const std::string what = std::to_string(c.algorithm) + "/" + std::to_string(c.keyLength);
        // The plaintext length trims the padding away.
        EXPECT_EQ(
            toHex(plain),
            toHex(decryptWith(password.c_str(), headered(c.algorithm, 45, c.keyLength, c.payload))))
            << what;
        // A length equal to the payload keeps the padding.
        EXPECT_EQ(
            toHex(padded),
            toHex(decryptWith(password.c_str(), headered(c.algorithm, 48, c.keyLength, c.payload))))
            << what;
        // A length beyond the payload leaves nothing.
        EXPECT_TRUE(decryptWith(password.c_str(), headered(c.algorithm, 49, c.keyLength, c.payload))
                        .empty())
            << what;
        // The mode byte is not read.
        Bytes ecbMarked = headered(c.algorithm, 45, c.keyLength, c.payload);
        ecbMarked[9] = CryptHeader::kModeEcb;
        EXPECT_EQ(toHex(plain), toHex(decryptWith(password.c_str(), ecbMarked))) << what;
    }
}

TEST(ClsAesInterop, HeaderedEdgeCases) {
    const Bytes payload32 = randomBytes(32, 3);
    // A 32-byte AES payload with plaintext length 20 gives 20 bytes.
    EXPECT_EQ(20u, decryptWith("pw", headered(CryptHeader::kAes, 20, 128, payload32)).size());
    // A trailing partial block is dropped, then the cut is taken from the payload size.
    Bytes ragged = payload32;
    ragged.insert(ragged.end(), 5, 0xAB);  // 37 bytes: 32 decrypt, cut 37 - 30 = 7
    EXPECT_EQ(25u, decryptWith("pw", headered(CryptHeader::kAes, 30, 128, ragged)).size());
    // Unknown algorithms give nothing.
    for (uint8_t algorithm : {0, 4, 7, 255}) {
        DataBuffer in, out;
        fill(in, headered(algorithm, 32, 128, payload32));
        // The 01 marker survives only if an unknown algorithm returns without touching the output.
        fill(out, {1});
        ClsAesInterop aes;
        aes.setPassword("pw");
        aes.decrypt(in, out);
        EXPECT_EQ("01", toHex(contents(out))) << int(algorithm);
    }
    // A header alone gives nothing.
    EXPECT_TRUE(decryptWith("pw", headered(CryptHeader::kTwofish, 0, 256, {})).empty());
    // Shorter than a header: read as header-less data (one block, 23 bytes).
    Bytes shortMagic(CryptHeader::kMagic, CryptHeader::kMagic + 7);
    // Seven bytes of the magic and zeros up to 23 bytes: one block is decrypted and the last 7
    // bytes are ignored.
    shortMagic.resize(23, 0);
    Bytes raw;
    ASSERT_TRUE(opensslCbc(false, md5("pw"), Bytes(shortMagic.begin(), shortMagic.begin() + 16),
                           raw, false));
    // The padding rule of header-less data applies: a last byte of 5 leaves 11 bytes, one of 16 or
    // more leaves none.
    EXPECT_EQ(raw.back() < 16 ? 16u - raw.back() : 0u, decryptWith("pw", shortMagic).size());
}

TEST(ClsAesInterop, LyingHeadersNeverReadOutsideTheInput) {
    // The two largest values are negative when read as signed 32-bit numbers, and 0x7fffffff is
    // the largest signed one. The loops below try 3 * 8 * 10 * 5 = 1200 inputs.
    const uint32_t lengths[] = {0, 1, 15, 16, 17, 0x7fffffff, 0x80000000, 0xffffffff};
    const uint32_t keyLengths[] = {0, 1, 40, 64, 129, 193, 448, 449, 0x7fffffff, 0xffffffff};
    for (uint8_t algorithm : {1, 2, 3}) {
        for (uint32_t length : lengths) {
            for (uint32_t keyLength : keyLengths) {
                for (size_t payload : {0u, 7u, 8u, 16u, 33u}) {
                    Bytes data = headered(algorithm, length, keyLength,
                                          randomBytes(payload, length ^ keyLength));
                    Bytes out = decryptWith("pw", data);
                    // Whatever length the header states, the output may not grow beyond the
                    // payload.
                    EXPECT_LE(out.size(), payload);
                }
            }
        }
    }
}

TEST(ClsAesInterop, ItsOwnLogNeverHoldsThePassword) {
    const char* password = "zq-unique-password-marker";
    DataBuffer in, sealed, out;
    fill(in, randomBytes(40, 1));
    ClsAesInterop aes;
    aes.setPassword(password);
    aes.encrypt(in, sealed);
    aes.decrypt(sealed, out);
    StringBuffer text, xml;
    // Both renderings are taken after encrypt and decrypt, so they cover what either call logged.
    // The search is for the middle of the password, which also finds a copy with its ends cut.
    aes.log().renderPlainText(text);
    aes.log().renderXmlText(xml);
    EXPECT_FALSE(text.contains("unique-password")) << text.getString();
    EXPECT_FALSE(xml.contains("unique-password")) << xml.getString();
}
