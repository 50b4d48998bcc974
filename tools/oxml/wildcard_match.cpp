#include "wildcard_match.h"

// The pattern is segments between stars: the first must start the text, the
// last must end it, and those between are taken at their first place after
// the previous one (the leftmost place never spoils a later match).
bool wildcardMatches(const std::string& text, const std::string& pattern) {
    size_t star = pattern.find('*');
    if (star == std::string::npos) return text == pattern;
    if (text.compare(0, star, pattern, 0, star) != 0 || star > text.size()) return false;
    size_t at = star;  // where the rest of the text starts
    size_t p = star;
    for (;;) {
        while (p < pattern.size() && pattern[p] == '*') ++p;
        if (p == pattern.size()) return true;
        size_t next = pattern.find('*', p);
        if (next == std::string::npos) {
            size_t n = pattern.size() - p;
            return n <= text.size() - at && text.compare(text.size() - n, n, pattern, p, n) == 0;
        }
        size_t hit = text.find(pattern.data() + p, at, next - p);
        if (hit == std::string::npos) return false;
        at = hit + (next - p);
        p = next;
    }
}
