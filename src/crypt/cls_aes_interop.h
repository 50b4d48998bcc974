// ClsAesInterop: password-based encryption of node content and binary content.
//
// Promises:
// - encrypt writes AES-128-CBC with key MD5(password), an all-zero IV and
//   PKCS #7 padding: no header, no IV, no length, so any standard AES tool
//   given the same key decrypts it. The input is left as it was.
// - decrypt reads that header-less form, and also data that opens with a
//   24-byte CryptHeader naming AES, Blowfish or Twofish. It never fails: a
//   wrong password gives unreadable bytes (the last byte decides how many are
//   dropped), a trailing partial block is ignored, an unknown algorithm gives
//   nothing.
// - An empty input leaves the output as it was.
// - The password and the key derived from it are never logged, and are wiped
//   from memory when the object dies.
// Build a fresh object for every operation: construct, setPassword, then one
// encrypt or decrypt. Input and output must be different buffers.
#pragma once

#include "data/data_buffer.h"
#include "log/cls_base.h"
#include "text/string_buffer.h"

class ClsAesInterop : public ClsBase {
  public:
    static constexpr uint32_t kKeyBytes = 16;
    static constexpr uint32_t kIvBytes = 16;
    static constexpr int32_t kKeyLengthBits = 128;

    ClsAesInterop();
    ~ClsAesInterop() override;

    // Stores the password (its bytes up to the terminating zero) and, when it
    // is not empty, replaces the key by the material derived from it. An empty
    // or null password keeps the key (16 zero bytes on a fresh object).
    void setPassword(const char* text);

    void encrypt(const DataBuffer& input, DataBuffer& output);
    void decrypt(const DataBuffer& input, DataBuffer& output);

  private:
    void decryptHeadered(const DataBuffer& input, DataBuffer& output);

    StringBuffer m_password;
    DataBuffer m_key;
    DataBuffer m_iv;
    int32_t m_keyLength = kKeyLengthBits;
};
