// Fuzzes charset conversion between pairs of the named character sets. Four
// bytes pick the source and target names from the table of charset names;
// the rest is the text. Whatever the pair and the bytes:
// - a conversion ends without a crash and changes the text only when it
//   succeeds;
// - a text converted to UTF-8 is valid UTF-8, and one converted to UTF-16
//   has an even number of bytes (from another code page; within one the
//   text passes unchanged);
// - valid UTF-8 goes to UTF-16 and back unchanged.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/tree_checks.h"
#include "text/charset_convert.h"
#include "text/charset_names.h"
#include "text/string_buffer.h"

namespace {
constexpr int32_t kUtf8 = 65001;
constexpr int32_t kUtf16 = 1200;

bool validUtf8(const std::string& s) {
    size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > s.size()) return false;
        uint32_t cp = n == 1 ? c : c & (0x7F >> n);
        for (size_t k = 1; k < n; ++k) {
            const unsigned char d = static_cast<unsigned char>(s[i + k]);
            if ((d >> 6) != 2) return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        const uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < least[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += n;
    }
    return true;
}

std::string textOf(const StringBuffer& b) {
    return std::string(b.getString(), static_cast<size_t>(b.getSize()));
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4 || size > 4096) return 0;
    static CharsetConvert* probe = new CharsetConvert();
    if (!probe->hasEngine()) fuzzFail("no conversion engine");
    const char* from = kCharsetNameTable[(data[0] << 8 | data[1]) % kCharsetNameCount].name;
    const char* to = kCharsetNameTable[(data[2] << 8 | data[3]) % kCharsetNameCount].name;
    const std::string input(reinterpret_cast<const char*>(data + 4), size - 4);

    // A few table names are rewritten by the name rules into names that give
    // no code page: such a pair is refused.
    CharsetConvert converter;
    if (!converter.setFromCharset(from) || !converter.setToCharset(to)) return 0;
    StringBuffer text(input.data(), static_cast<int32_t>(input.size()));
    const bool ok = converter.convert(text);
    const std::string output = textOf(text);
    if (!ok) FUZZ_CHECK(output == input);
    // Between two names of the same code page the text passes unchanged.
    const bool sameCodePage = converter.fromCodePage() == converter.toCodePage();
    if (ok && sameCodePage) FUZZ_CHECK(output == input);
    if (ok && !sameCodePage && converter.toCodePage() == kUtf8) FUZZ_CHECK(validUtf8(output));
    if (ok && !sameCodePage && converter.toCodePage() == kUtf16) FUZZ_CHECK(output.size() % 2 == 0);

    if (validUtf8(input)) {
        CharsetConvert there, back;
        FUZZ_CHECK(there.setFromCharset("utf-8") && there.setToCharset("utf-16"));
        FUZZ_CHECK(back.setFromCharset("utf-16") && back.setToCharset("utf-8"));
        StringBuffer round(input.data(), static_cast<int32_t>(input.size()));
        FUZZ_CHECK(there.convert(round));
        FUZZ_CHECK(back.convert(round));
        FUZZ_CHECK(textOf(round) == input);
    }
    return 0;
}
