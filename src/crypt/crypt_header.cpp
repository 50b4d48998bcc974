/*
 * Converts the header between its fields and 24 bytes, building integers byte by byte so the
 * layout depends on neither host byte order nor struct padding. parse accepts any 24 bytes, so
 * callers that need a genuine header test startsWithMagic first.
 */
#include "crypt/crypt_header.h"

#include <cstring>

namespace {

void storeLe32(unsigned char* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

uint32_t loadLe32(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

}  // namespace

CryptHeader::CryptHeader() {
    std::memcpy(magic, kMagic, kMagicLetters);
    magic[7] = 0;
}

bool CryptHeader::startsWithMagic(const unsigned char* data, uint32_t size) {
    // The size test precedes memcmp, so null or short data is rejected unread; the eighth magic
    // byte is not compared.
    return data && size >= kSize && std::memcmp(data, kMagic, kMagicLetters) == 0;
}

void CryptHeader::serialize(unsigned char out[kSize]) const {
    std::memcpy(out, magic, 8);
    out[8] = algorithm;
    out[9] = mode;
    out[10] = version;
    out[11] = reserved;
    storeLe32(out + 12, plaintextLength);
    storeLe32(out + 16, keyLength);
    storeLe32(out + 20, reserved2);
}

void CryptHeader::parse(const unsigned char in[kSize]) {
    std::memcpy(magic, in, 8);
    algorithm = in[8];
    mode = in[9];
    version = in[10];
    reserved = in[11];
    plaintextLength = loadLe32(in + 12);
    keyLength = loadLe32(in + 16);
    reserved2 = loadLe32(in + 20);
}
