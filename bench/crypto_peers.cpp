// Throughput of the password-based encryption (AES-128-CBC, zero IV, PKCS #7
// padding, key MD5(password)) and of MD5, side by side with OpenSSL. Our AES
// runs twice: as the component runs it (the processor's AES instructions
// where present) and on the table-driven rounds alone.
//
//   bench_crypto_peers [--sizes 1,16] [--reps N] [--only SUBSTRING]
#include <openssl/evp.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench_harness.h"
#include "crypt/cls_aes_interop.h"
#include "crypt/digest_md5.h"
#include "crypt/rijndael.h"
#include "data/data_buffer.h"

namespace {

// Both key paths start from this string: main hashes it into the raw key for the table and OpenSSL
// cases, while the component case passes it to setPassword, so the three can work on the same
// data.
const char* kPassword = "benchmark password";

// A 32-bit xorshift generator with a fixed seed, so every run gets the same bytes. The state must
// start nonzero, since zero would map to itself and fill the buffer with zeros.
std::vector<unsigned char> randomBytes(size_t n) {
    std::vector<unsigned char> out(n);
    uint32_t x = 2463534242u;
    for (auto& b : out) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b = static_cast<unsigned char>(x);
    }
    return out;
}

// Condenses an output to its first eight bytes. A shorter one leaves the remaining bytes of the
// word zero, and memcpy allows a pointer of any alignment.
uint64_t firstWord(const unsigned char* p, size_t n) {
    uint64_t w = 0;
    std::memcpy(&w, p, n < 8 ? n : 8);
    return w;
}

// OpenSSL's AES-128-CBC with padding, as a peer would produce the same bytes.
size_t opensslCbc(bool encrypt, const unsigned char key[16], const std::vector<unsigned char>& in,
                  std::vector<unsigned char>& out) {
    static const unsigned char iv[16] = {};
    // Padding adds 1 to 16 bytes, so 16 spare bytes always suffice when encrypting. The vector
    // stays this long; only the returned count tells how much of it is output.
    out.resize(in.size() + 16);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    EVP_CipherInit_ex(ctx, EVP_aes_128_cbc(), nullptr, key, iv, encrypt ? 1 : 0);
    int n = 0, tail = 0;
    EVP_CipherUpdate(ctx, out.data(), &n, in.data(), static_cast<int>(in.size()));
    // The last block is written here, after the n bytes from the update. When decrypting, tail
    // leaves out the padding.
    EVP_CipherFinal_ex(ctx, out.data() + n, &tail);
    EVP_CIPHER_CTX_free(ctx);
    return static_cast<size_t>(n + tail);
}

// Our AES-128-CBC with padding, through Rijndael with a chosen engine.
void ourCbc(bool encrypt, bool hardware, const unsigned char key[16], const DataBuffer& in,
            DataBuffer& out) {
    static const unsigned char iv[16] = {};
    // A new object per call, so no chaining state carries over from an earlier run.
    Rijndael aes;
    aes.useHardware(hardware);
    aes.setKeyLength(128);
    aes.setKeyMaterial(key, 16);
    aes.setIv(iv);
    if (encrypt)
        aes.encryptWithPadding(in, out);
    else
        aes.decryptRemovingPadding(in, out);
}

}  // namespace

int main(int argc, char** argv) {
    bench::Options options = bench::parseOptions(argc, argv);
    // The defaults apply only when there are no arguments at all; with just --reps, the sizes are
    // whatever parseOptions set.
    if (argc == 1) options.sizesMb = {1, 16};

    unsigned char key[16];
    DigestMD5().digestBytes(kPassword, std::strlen(kPassword), key);

    for (int mb : options.sizesMb) {
        const size_t size = static_cast<size_t>(mb) << 20;
        // For 1 MB this gives 1048571 bytes: 65535 full blocks and 11 bytes over, which padding
        // fills to 1048576.
        const std::vector<unsigned char> plain = randomBytes(size - 5);  // a partial last block
        DataBuffer plainBuffer;
        plainBuffer.borrow(plain.data(), static_cast<uint32_t>(plain.size()));
        std::vector<unsigned char> sealed;
        // The call first grows sealed to 1048587 bytes for 1 MB, then the outer resize trims it to
        // the 1048576 written. Borrowing has to wait until after this, when the storage no longer
        // moves.
        sealed.resize(opensslCbc(true, key, plain, sealed));
        DataBuffer sealedBuffer;
        sealedBuffer.borrow(sealed.data(), static_cast<uint32_t>(sealed.size()));
        const std::string suffix = "-" + std::to_string(mb) + "MB";

        // Decryption reads OpenSSL's ciphertext in every case, so all three start from identical
        // input.
        for (bool encrypt : {true, false}) {
            const DataBuffer& input = encrypt ? plainBuffer : sealedBuffer;
            const std::vector<unsigned char>& inputBytes = encrypt ? plain : sealed;
            // Captured by value as shared pointers, so a case's separate lambdas reach the same
            // output.
            auto out = std::make_shared<DataBuffer>();
            auto peerOut = std::make_shared<std::vector<unsigned char>>();
            auto peerSize = std::make_shared<size_t>(0);
            std::vector<bench::Case> cases;
            cases.push_back({"orvalex", [out] { out->clear(); },
                             [&input, out, encrypt] {
                                 // Built inside the run lambda, so setting the password is part of
                                 // each run, whereas the other two cases receive a ready key.
                                 ClsAesInterop aes;
                                 aes.setPassword(kPassword);
                                 if (encrypt)
                                     aes.encrypt(input, *out);
                                 else
                                     aes.decrypt(input, *out);
                             },
                             [out] { return firstWord(out->getData(), out->getSize()); }});
            cases.push_back(
                {"orvalex-tables", [out] { out->clear(); },
                 [&input, out, encrypt, &key] { ourCbc(encrypt, false, key, input, *out); },
                 [out] { return firstWord(out->getData(), out->getSize()); }});
            cases.push_back(
                {"openssl", [] {},
                 [&inputBytes, peerOut, peerSize, encrypt, &key] {
                     // A fresh output each run, as ours makes one.
                     std::vector<unsigned char> fresh;
                     *peerSize = opensslCbc(encrypt, key, inputBytes, fresh);
                     *peerOut = std::move(fresh);
                 },
                 [peerOut, peerSize] { return firstWord(peerOut->data(), *peerSize); }});
            bench::runWorkload(
                options, std::string(encrypt ? "aes128cbc-encrypt" : "aes128cbc-decrypt") + suffix,
                inputBytes.size(), cases);
        }

        // Both MD5 cases write to these same 16 bytes, so a result must be read before the other
        // case runs.
        auto digest = std::make_shared<std::vector<unsigned char>>(16);
        std::vector<bench::Case> md5;
        md5.push_back(
            {"orvalex", [] {},
             [&plainBuffer, digest] { DigestMD5().digestData(plainBuffer, digest->data()); },
             [digest] { return firstWord(digest->data(), 16); }});
        md5.push_back({"openssl", [] {},
                       [&plain, digest] {
                           unsigned int n = 0;
                           EVP_Digest(plain.data(), plain.size(), digest->data(), &n, EVP_md5(),
                                      nullptr);
                       },
                       [digest] { return firstWord(digest->data(), 16); }});
        bench::runWorkload(options, "md5" + suffix, plain.size(), md5);
    }
    return 0;
}
