/*
 * Checks MD5 digests against fixed answers and against OpenSSL. One-shot digests go through
 * DigestMD5 as raw bytes, a StringBuffer or a DataBuffer, while split input goes through HmacMD5,
 * which carries a Md5Context from initialise through update to finalise. Digests are compared as
 * hex text, and expected strings must be upper case because toHex writes upper case.
 */
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <cstring>
#include <string>

#include "crypt/digest_md5.h"
#include "crypt/hmac_md5.h"
#include "crypt_test_support.h"
#include "data/data_buffer.h"
#include "text/string_buffer.h"

using namespace crypt_test;

namespace {

std::string md5Hex(const void* bytes, size_t n) {
    unsigned char digest[16];
    DigestMD5().digestBytes(bytes, n, digest);
    return toHex(digest, 16);
}

std::string opensslMd5Hex(const Bytes& b) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EXPECT_EQ(1, EVP_Digest(b.data(), b.size(), digest, &length, EVP_md5(), nullptr));
    return toHex(digest, length);
}

}  // namespace

TEST(Md5, Rfc1321TestSuite) {
    const struct {
        const char* input;
        const char* digest;
    } cases[] = {
        {"", "D41D8CD98F00B204E9800998ECF8427E"},
        {"a", "0CC175B9C0F1B6A831C399E269772661"},
        {"abc", "900150983CD24FB0D6963F7D28E17F72"},
        {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
        {"abcdefghijklmnopqrstuvwxyz", "C3FCD3D76192E4007DFB496CCA67E13B"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "D174AB98D277D9F5A5611C2C9F419D9F"},
        {"1234567890123456789012345678901234567890123456789012345678901234567890123456789"
         "0",
         "57EDF4A22BE3C955AC49DA2E2107B67A"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.digest, md5Hex(c.input, std::strlen(c.input))) << '"' << c.input << '"';
        unsigned char digest[16];
        DigestMD5().digestString(StringBuffer(c.input), digest);
        EXPECT_EQ(c.digest, toHex(digest, 16)) << "StringBuffer \"" << c.input << '"';
    }
}

TEST(Md5, MatchesOpenSslAtEveryLengthAroundTheBlockEdges) {
    // MD5 works on 64-byte blocks and ends with a 0x80 byte and an 8-byte length. 55 bytes still
    // fit one block (55 + 1 + 8 = 64), but 56 need a second, so 0 to 300 crosses that edge several
    // times.
    for (size_t n = 0; n <= 300; ++n) {
        Bytes input = randomBytes(n, static_cast<uint32_t>(n));
        EXPECT_EQ(opensslMd5Hex(input), md5Hex(input.data(), n)) << "length " << n;
    }
    Bytes large = randomBytes(1 << 20, 7);
    DataBuffer buffer;
    fill(buffer, large);
    unsigned char digest[16];
    DigestMD5().digestData(buffer, digest);
    EXPECT_EQ(opensslMd5Hex(large), toHex(digest, 16));
}

TEST(Md5, SplitUpdatesAndEmptyUpdatesGiveTheSameDigest) {
    Bytes input = randomBytes(1000, 99);
    const std::string whole = opensslMd5Hex(input);
    HmacMD5 md5;
    // Each row adds up to 1000. The splits leave a block partly filled, fill it exactly (1 + 63
    // and 55 + 9 are both 64) or end on a block edge after two pieces (7 + 121 = 128).
    const size_t pieces[][3] = {{0, 0, 1000}, {1, 63, 936},  {64, 64, 872}, {55, 9, 936},
                                {999, 0, 1},  {500, 500, 0}, {7, 121, 872}};
    for (const auto& p : pieces) {
        Md5Context ctx;
        md5.initialise(ctx);
        size_t at = 0;
        for (size_t len : p) {
            md5.update(ctx, input.data() + at, len);
            // A zero-length update between pieces must leave the context as it was.
            md5.update(ctx, input.data() + at, 0);
            at += len;
        }
        unsigned char digest[16];
        md5.finalise(ctx, digest);
        EXPECT_EQ(whole, toHex(digest, 16)) << p[0] << "+" << p[1] << "+" << p[2];
        // finalise must leave every byte of the context zero, so a context needs initialise again
        // before it is reused.
        const Md5Context zero{};
        EXPECT_EQ(0, std::memcmp(&ctx, &zero, sizeof ctx)) << "context not wiped";
    }
}
