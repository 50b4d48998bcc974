// Fuzzes the charset name rules: normalizeCharsetName against a plain
// re-statement of its steps (trim, lower-case, '_' to '-', then each
// rewriting rule once, in order), and charsetToCodePage on the result: a
// name found in the table gives its entry, a "windows-<digits>" name outside
// it gives the number (capped values must not overflow), any other name 0.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz/tree_checks.h"
#include "text/charset_names.h"
#include "text/string_buffer.h"

namespace {
// Replace swaps the first occurrence of text for result and keeps the rest of the name. Contains
// drops the whole name for result when text occurs anywhere in it. Equals does so only when the
// name is exactly text.
enum class Rule { Replace, Contains, Equals };
struct Rewrite {
    Rule rule;
    const char* text;
    const char* result;
};
// The order matters, since each rule sees what the earlier ones left. "iso-ir-6us" must come
// before "iso-ir-6", which would otherwise turn it into "windows-1252us". "koi" and "koi8" need
// Equals: as a Replace, "koi" would turn "koi8-r" into "koi8-r8-r".
const Rewrite kRewrites[] = {
    {Rule::Replace, "iso8859", "iso-8859"},
    {Rule::Replace, "x-cp", "windows-"},
    {Rule::Replace, "x-euc", "euc"},
    {Rule::Replace, "iso-ir-127", "iso-8859-6"},
    {Rule::Replace, "arabic", "iso-8859-6"},
    {Rule::Replace, "cp1256", "windows-1256"},
    {Rule::Replace, "latin4", "iso-8859-4"},
    {Rule::Replace, "iso-ir-110", "iso-8859-4"},
    {Rule::Replace, "latin2", "iso-8859-2"},
    {Rule::Replace, "iso-ir-101", "iso-8859-2"},
    {Rule::Replace, "chinese", "gb2312"},
    {Rule::Replace, "cn-gb", "gb2312"},
    {Rule::Replace, "iso-ir-58", "gb2312"},
    {Rule::Replace, "cn-big5", "big5"},
    {Rule::Replace, "csbig5", "big5"},
    {Rule::Replace, "cyrillic", "iso-8859-5"},
    {Rule::Replace, "iso-ir-144", "iso-8859-5"},
    {Rule::Replace, "koi8r", "koi8-r"},
    {Rule::Equals, "koi", "koi8-r"},
    {Rule::Equals, "koi8", "koi8-r"},
    {Rule::Replace, "koi8-ru", "koi8-u"},
    {Rule::Replace, "greek", "iso-8859-7"},
    {Rule::Replace, "iso-ir-126", "iso-8859-7"},
    {Rule::Replace, "hebrew", "iso-8859-8"},
    {Rule::Replace, "iso-ir-138", "iso-8859-8"},
    {Rule::Replace, "ms-kanji", "shift-jis"},
    {Rule::Replace, "x-ms-cp932", "shift-jis"},
    {Rule::Replace, "x-sjis", "shift-jis"},
    {Rule::Replace, "korean", "euc-kr"},
    {Rule::Contains, "utf-7", "utf-7"},
    {Rule::Contains, "utf-8", "utf-8"},
    {Rule::Contains, "ucs-2", "unicode"},
    {Rule::Contains, "ucs-4", "ucs-4"},
    {Rule::Contains, "ascii", "us-ascii"},
    {Rule::Replace, "iso646-us", "us-ascii"},
    {Rule::Replace, "iso-ir-6us", "us-ascii"},
    {Rule::Replace, "cp819", "iso-8859-1"},
    {Rule::Replace, "latin1", "iso-8859-1"},
    {Rule::Replace, "iso-ir-100", "iso-8859-1"},
    {Rule::Replace, "cp367", "windows-1252"},
    {Rule::Replace, "iso-ir-6", "windows-1252"},
    {Rule::Contains, "vietnam", "windows-1258"},
    {Rule::Contains, "cp1258", "windows-1258"},
    {Rule::Contains, "thai", "windows-874"},
    {Rule::Contains, "cp874", "windows-874"},
};

// Just these four characters are trimmed; a form feed or vertical tab stays part of the name.
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string referenceNormalize(std::string name) {
    size_t begin = 0, end = name.size();
    while (begin < end && isBlank(name[begin])) ++begin;
    while (end > begin && isBlank(name[end - 1])) --end;
    // A name of blanks alone leaves begin equal to end and becomes empty, which no rule matches.
    name = name.substr(begin, end - begin);
    // Works on ASCII letters without the locale, so bytes above 0x7F pass unchanged. It must run
    // before the rules, whose texts are all lower-case with hyphens.
    for (char& c : name) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c == '_') c = '-';
    }
    for (const Rewrite& r : kRewrites) {
        // Searched afresh for each rule in the current name, but once per rule: "latin1latin1"
        // becomes "iso-8859-1latin1".
        const size_t at = name.find(r.text);
        if (r.rule == Rule::Replace && at != std::string::npos)
            name.replace(at, std::strlen(r.text), r.result);
        else if (r.rule == Rule::Contains && at != std::string::npos)
            name = r.result;
        else if (r.rule == Rule::Equals && name == r.text)
            name = r.result;
    }
    return name;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 512) return 0;
    // A C string: the name ends at the first NUL.
    const std::string raw = std::string(reinterpret_cast<const char*>(data), size).c_str();
    StringBuffer name(raw.c_str());
    // Rewrites name in place; the code page lookup below takes this same object, so it sees the
    // normalized name.
    normalizeCharsetName(name);
    const std::string got(name.getString(), static_cast<size_t>(name.getSize()));
    const std::string expected = referenceNormalize(raw);
    if (got != expected) {
        std::fprintf(stderr, "name \"%s\": got \"%s\", expected \"%s\"\n", raw.c_str(), got.c_str(),
                     expected.c_str());
        fuzzFail("normalizeCharsetName disagrees with its rules");
    }

    const int32_t codePage = charsetToCodePage(name);
    // Zero means the name is not in the table. A table entry takes precedence over the digits of a
    // "windows-" name.
    const int32_t inTable = charsetTableLookup(got.c_str(), static_cast<int32_t>(got.size()));
    FUZZ_CHECK(codePage >= 0);
    if (inTable != 0) {
        FUZZ_CHECK(codePage == inTable);
    } else if (got.compare(0, 8, "windows-") == 0 && got.size() > 8 && got[8] >= '0' &&
               got[8] <= '9') {
        // The digits after "windows-" give the number, when it fits.
        int64_t value = 0;
        // The bound is tested before each digit, so value is at most INT32_MAX * 10 + 9 and fits
        // in 64 bits. Reading stops at the first non-digit: "windows-12ab" gives 12.
        for (size_t i = 8; i < got.size() && got[i] >= '0' && got[i] <= '9' && value <= INT32_MAX;
             ++i)
            value = value * 10 + (got[i] - '0');
        // For a larger number, such as 2147483648, no exact result is required, just the
        // non-negative one checked above.
        if (value <= INT32_MAX) FUZZ_CHECK(codePage == value);
    } else {
        // Also reached by an empty name, by "windows-" alone and by "windows-x1", where no digit
        // follows the hyphen.
        FUZZ_CHECK(codePage == 0);
    }
    return 0;
}
