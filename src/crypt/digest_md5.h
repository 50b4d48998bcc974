// DigestMD5: the MD5 digest (RFC 1321) of a StringBuffer's bytes or of a
// DataBuffer's bytes, written as 16 bytes to the caller's array.
#pragma once

#include <cstddef>

class DataBuffer;
class StringBuffer;

class DigestMD5 {
  public:
    static constexpr int kDigestBytes = 16;

    DigestMD5() = default;
    virtual ~DigestMD5() = default;

    void digestString(const StringBuffer& text, unsigned char digest[kDigestBytes]) const;
    void digestData(const DataBuffer& data, unsigned char digest[kDigestBytes]) const;
    void digestBytes(const void* bytes, size_t count, unsigned char digest[kDigestBytes]) const;
};
