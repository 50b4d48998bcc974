// ContentCoding: turns bytes into text that can stand in node content, and
// back: base64 (standard alphabet, "=" padding) in three layouts, and the Q
// and B encoded words of RFC 2047 ("=?charset?Q?text?="). No character set is
// converted: the charset of an encoded word is written as given and ignored
// when decoding.
//
// Blocks returned by the encoders and decoders come from malloc; the caller
// frees them (std::free, or DataBuffer::adopt). Decoding never fails: base64
// decoding skips whitespace and any byte outside the alphabet and stops at
// the first "=" or NUL; encoded-word scanning keeps an unmatched "=?" as text
// and always ends. Allocation failures throw std::bad_alloc.
#pragma once

#include <cstdint>

class DataBuffer;
class StringBuffer;

class ContentCoding {
  public:
    static constexpr int32_t kDefaultLineLength = 72;

    ContentCoding() = default;
    ContentCoding(const ContentCoding&) = delete;
    ContentCoding& operator=(const ContentCoding&) = delete;
    virtual ~ContentCoding();

    // Base64 characters per line of encodeBase64Lines.
    int32_t lineLength() const { return m_lineLength; }
    void setLineLength(int32_t n) { m_lineLength = n; }

    // Lines of lineLength characters, each ended by CR LF, the last one too.
    void encodeBase64Lines(const void* bytes, uint32_t count, StringBuffer& out) const;
    void encodeBase64(const void* bytes, uint32_t count, StringBuffer& out) const;
    // Null (and length 0) for a count of 0.
    unsigned char* encodeBase64Bytes(const void* bytes, uint32_t count, uint32_t* length) const;
    unsigned char* decodeBase64(const char* text, uint32_t length, uint32_t* outLength) const;
    // Appends the decoded bytes to out.
    void decodeBase64(const char* text, uint32_t length, DataBuffer& out) const;

    unsigned char* encodeQ(const void* bytes, uint32_t count, uint32_t* outLength) const;
    // length <= 0: the payload runs up to its first NUL. The block is NUL-terminated.
    unsigned char* decodeQ(const char* payload, int32_t length, uint32_t* outLength) const;

    void encodeQWord(const void* bytes, uint32_t count, const char* charset,
                     StringBuffer& out) const;
    void encodeBWord(const void* bytes, uint32_t count, const char* charset,
                     StringBuffer& out) const;
    void decodeQWords(const StringBuffer& text, DataBuffer& out) const;
    void decodeBWords(const StringBuffer& text, DataBuffer& out) const;

  private:
    void decodeWords(const StringBuffer& text, DataBuffer& out, char kind) const;

    int32_t m_lineLength = kDefaultLineLength;
};
