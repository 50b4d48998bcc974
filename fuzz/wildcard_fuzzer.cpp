// Fuzzes wildcardMatch against a reference matcher. The first two bytes pick
// the case flag, a null pattern and where the input splits into text and pattern; a NUL byte in
// either ends it, as in a C string. The reference is the textbook dynamic
// program over (text position, pattern position), in which '*' matches any
// run of bytes: a pattern in which only '*' is special has exactly those
// matches, so the two must agree on every input.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/tree_checks.h"
#include "text/string_buffer.h"

namespace {
char fold(char c, bool caseSensitive) {
    if (!caseSensitive && c >= 'A' && c <= 'Z') return static_cast<char>(c - 'A' + 'a');
    return c;
}

bool referenceMatch(const std::string& text, const std::string& pattern, bool caseSensitive) {
    const size_t n = text.size(), m = pattern.size();
    // row[j]: the first i bytes of the text match the first j of the pattern.
    std::vector<char> row(m + 1, 0), next(m + 1, 0);
    row[0] = 1;
    for (size_t j = 1; j <= m; ++j) row[j] = row[j - 1] && pattern[j - 1] == '*';
    for (size_t i = 1; i <= n; ++i) {
        next[0] = 0;
        for (size_t j = 1; j <= m; ++j) {
            const char p = pattern[j - 1];
            if (p == '*')
                next[j] = next[j - 1] || row[j];
            else
                next[j] = row[j - 1] && fold(p, caseSensitive) == fold(text[i - 1], caseSensitive);
        }
        row.swap(next);
    }
    return row[m] != 0;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size > 4096) return 0;
    const bool caseSensitive = (data[0] & 1) != 0;
    const bool nullPattern = (data[0] & 2) != 0;
    const std::string rest(reinterpret_cast<const char*>(data + 2), size - 2);
    const size_t split = (size_t(data[0] >> 2) << 8 | data[1]) % (rest.size() + 1);
    const std::string text = rest.substr(0, split).c_str();
    const std::string pattern = nullPattern ? std::string() : rest.substr(split).c_str();

    const bool got =
        wildcardMatch(text.c_str(), nullPattern ? nullptr : pattern.c_str(), caseSensitive);
    // A null pattern matches only an empty text, as an empty pattern does.
    const bool expected = referenceMatch(text, pattern, caseSensitive);
    if (got != expected) {
        std::fprintf(stderr, "text \"%s\" pattern \"%s\" case %d: got %d\n", text.c_str(),
                     nullPattern ? "(null)" : pattern.c_str(), caseSensitive, got);
        fuzzFail("wildcardMatch disagrees with the reference");
    }
    // Matching ignores nothing: the text always matches itself with every '*'
    // standing for itself or for the empty run.
    if (text.find('*') == std::string::npos)
        FUZZ_CHECK(wildcardMatch(text.c_str(), text.c_str(), caseSensitive));
    return 0;
}
