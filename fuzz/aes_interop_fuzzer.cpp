// Fuzzes ClsAesInterop. The first byte gives the password's length, the
// password follows, and the rest is the data.
// - Decrypting the data (header-less, or opened by a CryptHeader naming any
//   cipher, key length or plaintext length) never crashes and never gives
//   more bytes than it was given;
// - for header-less data whose whole blocks OpenSSL decrypts with a valid
//   padding (AES-128-CBC, key MD5(password), zero IV), ours gives the same;
// - encrypting the data gives what OpenSSL decrypts back to it, and what our
//   own decryption turns back into it.
#include <openssl/evp.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "crypt/cls_aes_interop.h"
#include "crypt/crypt_header.h"
#include "data/data_buffer.h"
#include "fuzz/tree_checks.h"

namespace {
std::string bytesOf(const DataBuffer& buffer) {
    return std::string(reinterpret_cast<const char*>(buffer.getData()), buffer.getSize());
}

// AES-128-CBC decryption with OpenSSL; false when the padding is not valid.
bool opensslDecrypt(const std::string& password, const std::string& cipher, std::string& plain) {
    unsigned char key[16] = {0};
    if (!password.empty()) {
        unsigned int length = 0;
        unsigned char digest[EVP_MAX_MD_SIZE];
        EVP_Digest(password.data(), password.size(), digest, &length, EVP_md5(), nullptr);
        std::copy(digest, digest + 16, key);
    }
    const unsigned char iv[16] = {0};
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    plain.assign(cipher.size() + 16, '\0');
    int n = 0, tail = 0;
    bool ok = EVP_DecryptInit_ex(ctx, EVP_aes_128_cbc(), nullptr, key, iv) == 1 &&
              EVP_DecryptUpdate(ctx, reinterpret_cast<unsigned char*>(&plain[0]), &n,
                                reinterpret_cast<const unsigned char*>(cipher.data()),
                                static_cast<int>(cipher.size())) == 1 &&
              EVP_DecryptFinal_ex(ctx, reinterpret_cast<unsigned char*>(&plain[0]) + n, &tail) == 1;
    EVP_CIPHER_CTX_free(ctx);
    plain.resize(ok ? static_cast<size_t>(n + tail) : 0);
    return ok;
}

std::string ourDecrypt(const std::string& password, const std::string& data) {
    ClsAesInterop aes;
    aes.setPassword(password.c_str());
    DataBuffer in, out;
    in.append(data.data(), static_cast<uint32_t>(data.size()));
    aes.decrypt(in, out);
    return bytesOf(out);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 16384) return 0;
    const size_t passwordLength = std::min<size_t>(data[0] % 24, size - 1);
    // The password is a C string: it ends at a NUL.
    const std::string password =
        std::string(reinterpret_cast<const char*>(data + 1), passwordLength).c_str();
    const std::string payload(reinterpret_cast<const char*>(data + 1 + passwordLength),
                              size - 1 - passwordLength);

    const std::string decrypted = ourDecrypt(password, payload);
    FUZZ_CHECK(decrypted.size() <= payload.size());
    const bool headered =
        CryptHeader::startsWithMagic(reinterpret_cast<const unsigned char*>(payload.data()),
                                     static_cast<uint32_t>(payload.size()));
    if (!headered && payload.size() >= 16) {
        std::string expected;
        if (opensslDecrypt(password, payload.substr(0, payload.size() / 16 * 16), expected))
            FUZZ_CHECK(decrypted == expected);
    }

    ClsAesInterop aes;
    aes.setPassword(password.c_str());
    DataBuffer plain, sealed;
    plain.append(payload.data(), static_cast<uint32_t>(payload.size()));
    aes.encrypt(plain, sealed);
    if (payload.empty()) return 0;
    FUZZ_CHECK(sealed.getSize() == (payload.size() / 16 + 1) * 16);
    std::string opened;
    FUZZ_CHECK(opensslDecrypt(password, bytesOf(sealed), opened));
    FUZZ_CHECK(opened == payload);
    FUZZ_CHECK(ourDecrypt(password, bytesOf(sealed)) == payload);
    return 0;
}
