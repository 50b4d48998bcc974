// Fuzzes base64 and the encoded words. The first byte picks the charset
// name's length for the encoders; the rest is the input.
// - decodeBase64 of any text agrees with a plain reading of the rule: skip
//   whitespace and bytes outside the alphabet, stop at the first '=' or NUL,
//   pack four six-bit values into three bytes, keep only whole bytes of a
//   trailing group;
// - every encoder's output decodes back to the input: base64 in all three
//   layouts (with 72-character CR LF lines for the line layout), Q, and Q and
//   B encoded words;
// - decoding arbitrary text as Q or B encoded words ends without a crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "data/data_buffer.h"
#include "fuzz/tree_checks.h"
#include "text/content_coding.h"
#include "text/string_buffer.h"

namespace {
int sixBits(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

std::string referenceBase64Decode(const std::string& text) {
    std::string out;
    uint32_t bits = 0;
    int count = 0;
    for (unsigned char c : text) {
        if (c == '=' || c == 0) break;
        const int v = sixBits(c);
        if (v < 0) continue;
        bits = (bits << 6) | static_cast<uint32_t>(v);
        count += 6;
        if (count >= 8) {
            count -= 8;
            out += static_cast<char>((bits >> count) & 0xFF);
        }
    }
    return out;
}

std::string bytesOf(const DataBuffer& buffer) {
    return std::string(reinterpret_cast<const char*>(buffer.getData()), buffer.getSize());
}

std::string takeBlock(unsigned char* block, uint32_t length) {
    std::string s(reinterpret_cast<const char*>(block), length);
    std::free(block);
    return s;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 8192) return 0;
    const std::string charset = std::string("utf-8iso-8859-1", data[0] % 16).c_str();
    const std::string input(reinterpret_cast<const char*>(data + 1), size - 1);
    const uint32_t n = static_cast<uint32_t>(input.size());
    ContentCoding coding;

    // Decoding arbitrary text.
    uint32_t decodedLength = 0;
    const std::string decoded =
        takeBlock(coding.decodeBase64(input.data(), n, &decodedLength), decodedLength);
    FUZZ_CHECK(decoded == referenceBase64Decode(input));
    {
        StringBuffer text(input.data(), static_cast<int32_t>(n));
        DataBuffer q, b;
        coding.decodeQWords(text, q);
        coding.decodeBWords(text, b);
        FUZZ_CHECK(q.getSize() <= n && b.getSize() <= n);
        uint32_t qLength = 0;
        std::free(coding.decodeQ(input.c_str(), static_cast<int32_t>(n), &qLength));
        FUZZ_CHECK(qLength <= n);
    }

    // Encoding and decoding back.
    StringBuffer plain, lines;
    coding.encodeBase64(input.data(), n, plain);
    FUZZ_CHECK(referenceBase64Decode(plain.getString()) == input);
    coding.encodeBase64Lines(input.data(), n, lines);
    DataBuffer fromLines;
    coding.decodeBase64(lines.getString(), static_cast<uint32_t>(lines.getSize()), fromLines);
    FUZZ_CHECK(bytesOf(fromLines) == input);
    const std::string laidOut(lines.getString(), static_cast<size_t>(lines.getSize()));
    for (size_t at = 0; at < laidOut.size();) {
        const size_t end = laidOut.find("\r\n", at);
        FUZZ_CHECK(end != std::string::npos);
        FUZZ_CHECK(end - at <= static_cast<size_t>(coding.lineLength()));
        if (end + 2 < laidOut.size())
            FUZZ_CHECK(end - at == static_cast<size_t>(coding.lineLength()));
        at = end + 2;
    }
    uint32_t bytesLength = 0;
    unsigned char* encoded = coding.encodeBase64Bytes(input.data(), n, &bytesLength);
    FUZZ_CHECK((encoded == nullptr) == (n == 0));
    FUZZ_CHECK(referenceBase64Decode(takeBlock(encoded, bytesLength)) == input);

    uint32_t qLength = 0;
    const std::string q = takeBlock(coding.encodeQ(input.data(), n, &qLength), qLength);
    uint32_t backLength = 0;
    if (!q.empty()) {
        const std::string back = takeBlock(
            coding.decodeQ(q.c_str(), static_cast<int32_t>(q.size()), &backLength), backLength);
        FUZZ_CHECK(back == input);
    }

    StringBuffer qWord, bWord;
    coding.encodeQWord(input.data(), n, charset.c_str(), qWord);
    coding.encodeBWord(input.data(), n, charset.c_str(), bWord);
    DataBuffer qBack, bBack;
    coding.decodeQWords(qWord, qBack);
    coding.decodeBWords(bWord, bBack);
    FUZZ_CHECK(bytesOf(qBack) == input);
    FUZZ_CHECK(bytesOf(bBack) == input);
    return 0;
}
