/*
 * Rewrites charset names into one normalised spelling and resolves that spelling to a code page
 * number. Resolving tries three sources in turn: a short list of common names, a binary search of
 * the full sorted table, and the digits after "windows-". Each source answers 0 when it has no
 * match, which passes the name on to the next. Lookups compare bytes exactly and do not normalise,
 * so a name as a client spells it must go through normalizeCharsetName first.
 */
#include "text/charset_names.h"

#include <algorithm>
#include <cstring>

#include "text/string_buffer.h"

namespace {

// Replace keeps the text around the match, so a suffix survives: "x-cp1250" becomes
// "windows-1250". Contains drops everything else in the name, and Equals needs the whole name to
// match.
enum class RuleKind { Replace, Contains, Equals };

// Since the name is already lower-cased with '-' for '_' when rules run, text must be written that
// way or it can never match.
struct Rule {
    RuleKind kind;
    const char* text;
    const char* result;
};

// Applied one after the other, each once. Replace rewrites the first
// occurrence anywhere in the name; Contains and Equals replace the whole name.
constexpr Rule kRules[] = {
    {RuleKind::Replace, "iso8859", "iso-8859"},
    {RuleKind::Replace, "x-cp", "windows-"},
    {RuleKind::Replace, "x-euc", "euc"},
    {RuleKind::Replace, "iso-ir-127", "iso-8859-6"},
    {RuleKind::Replace, "arabic", "iso-8859-6"},
    {RuleKind::Replace, "cp1256", "windows-1256"},
    {RuleKind::Replace, "latin4", "iso-8859-4"},
    {RuleKind::Replace, "iso-ir-110", "iso-8859-4"},
    {RuleKind::Replace, "latin2", "iso-8859-2"},
    {RuleKind::Replace, "iso-ir-101", "iso-8859-2"},
    {RuleKind::Replace, "chinese", "gb2312"},
    {RuleKind::Replace, "cn-gb", "gb2312"},
    {RuleKind::Replace, "iso-ir-58", "gb2312"},
    {RuleKind::Replace, "cn-big5", "big5"},
    {RuleKind::Replace, "csbig5", "big5"},
    {RuleKind::Replace, "cyrillic", "iso-8859-5"},
    {RuleKind::Replace, "iso-ir-144", "iso-8859-5"},
    {RuleKind::Replace, "koi8r", "koi8-r"},
    {RuleKind::Equals, "koi", "koi8-r"},
    {RuleKind::Equals, "koi8", "koi8-r"},
    {RuleKind::Replace, "koi8-ru", "koi8-u"},
    {RuleKind::Replace, "greek", "iso-8859-7"},
    {RuleKind::Replace, "iso-ir-126", "iso-8859-7"},
    {RuleKind::Replace, "hebrew", "iso-8859-8"},
    {RuleKind::Replace, "iso-ir-138", "iso-8859-8"},
    {RuleKind::Replace, "ms-kanji", "shift-jis"},
    {RuleKind::Replace, "x-ms-cp932", "shift-jis"},
    {RuleKind::Replace, "x-sjis", "shift-jis"},
    {RuleKind::Replace, "korean", "euc-kr"},
    {RuleKind::Contains, "utf-7", "utf-7"},
    {RuleKind::Contains, "utf-8", "utf-8"},
    {RuleKind::Contains, "ucs-2", "unicode"},
    {RuleKind::Contains, "ucs-4", "ucs-4"},
    {RuleKind::Contains, "ascii", "us-ascii"},
    {RuleKind::Replace, "iso646-us", "us-ascii"},
    {RuleKind::Replace, "iso-ir-6us", "us-ascii"},
    {RuleKind::Replace, "cp819", "iso-8859-1"},
    {RuleKind::Replace, "latin1", "iso-8859-1"},
    {RuleKind::Replace, "iso-ir-100", "iso-8859-1"},
    {RuleKind::Replace, "cp367", "windows-1252"},
    {RuleKind::Replace, "iso-ir-6", "windows-1252"},
    {RuleKind::Contains, "vietnam", "windows-1258"},
    {RuleKind::Contains, "cp1258", "windows-1258"},
    {RuleKind::Contains, "thai", "windows-874"},
    {RuleKind::Contains, "cp874", "windows-874"},
};

// The commonest names, compared before the table (same code pages as there).
constexpr CharsetNameEntry kCommonNames[] = {
    {"utf-8", 65001},         {"iso-8859-1", 28591},
    {"us-ascii", 20127},      {"windows-1252", 1252},
    {"unicode", 1200},        {"shift-jis", 932},
    {"euc-jp", 51932},        {"iso-2022-jp", 50220},
    {"gb2312", 936},          {"big5", 950},
    {"euc-kr", 51949},        {"utf-7", 65000},
    {"iso-8859-2", 28592},    {"iso-8859-3", 28593},
    {"iso-8859-4", 28594},    {"iso-8859-5", 28595},
    {"iso-8859-6", 28596},    {"iso-8859-7", 28597},
    {"iso-8859-8", 28598},    {"iso-8859-9", 28599},
    {"iso-8859-15", 28605},   {"windows-1250", 1250},
    {"windows-1251", 1251},   {"windows-1253", 1253},
    {"windows-1254", 1254},   {"windows-1255", 1255},
    {"windows-1256", 1256},   {"windows-1257", 1257},
    {"windows-1258", 1258},   {"windows-874", 874},
    {"koi8-r", 20866},        {"koi8-u", 21866},
    {"gb18030", 54936},       {"hz-gb-2312", 52936},
    {"johab", 1361},          {"unicodefffe", 1201},
    {"euc-cn", 51936},        {"euc-tw", 51950},
    {"iso-2022-jp-1", 50221}, {"iso-2022-jp-2", 50222},
    {"iso-2022-kr", 50225},   {"x-europa", 29001},
};

// a holds aLength bytes and no NUL; b is NUL-terminated.
bool sameName(const char* a, int32_t aLength, const char* b) {
    // Once the first aLength bytes match, b has at least that many characters, so reading
    // b[aLength] stays within its terminator. That last test rejects longer names: "iso-8859-1"
    // does not match "iso-8859-15".
    return std::strncmp(a, b, static_cast<size_t>(aLength)) == 0 && b[aLength] == 0;
}

int32_t commonNameCodePage(const char* name, int32_t length) {
    for (const CharsetNameEntry& entry : kCommonNames) {
        // Comparing the first byte skips most string compares. It reads name[0], so length must be
        // at least 1.
        if (entry.name[0] == name[0] && sameName(name, length, entry.name)) return entry.codePage;
    }
    return 0;
}

// "windows-" followed by a digit: the number its digits make; 0 when there is
// no digit or the number does not fit a code page (32 bits, signed).
int32_t windowsNumber(const char* name, int32_t length) {
    constexpr char kPrefix[] = "windows-";
    constexpr int32_t kPrefixLength = sizeof(kPrefix) - 1;
    // The length test comes first so that memcmp has its eight bytes; it also turns away a bare
    // "windows-".
    if (length <= kPrefixLength || std::memcmp(name, kPrefix, kPrefixLength) != 0) return 0;
    int64_t value = 0;
    // Reading stops at the first non-digit and ignores what follows, so "windows-10000x" gives
    // 10000.
    for (int32_t i = kPrefixLength; i < length && name[i] >= '0' && name[i] <= '9'; ++i) {
        value = value * 10 + (name[i] - '0');
        // Checking after each digit keeps value below 2^35 at its largest, so the 64-bit
        // arithmetic cannot overflow however many digits follow.
        if (value > INT32_MAX) return 0;
    }
    return static_cast<int32_t>(value);
}

}  // namespace

StringBuffer& normalizeCharsetName(StringBuffer& name) {
    name.trim();
    name.toLowerCase();
    // Lower-casing and this replacement must precede the rules: "Shift_JIS" becomes "shift-jis",
    // which is already a table spelling.
    name.replaceChar('_', '-');
    // Each rule sees the result of those before it, so order matters. "koi8ru" first becomes
    // "koi8-ru" through the "koi8r" rule, then "koi8-u". "iso-ir-6us" has to come before
    // "iso-ir-6", which would otherwise turn that name into "windows-1252us".
    for (const Rule& rule : kRules) {
        switch (rule.kind) {
            case RuleKind::Replace:
                name.replaceFirst(rule.text, rule.result);
                break;
            case RuleKind::Contains:
                if (name.contains(rule.text)) name.setString(rule.result);
                break;
            case RuleKind::Equals:
                if (name.equals(rule.text)) name.setString(rule.result);
                break;
        }
    }
    return name;
}

int32_t charsetTableLookup(const char* name, int32_t length) {
    // No table name holds a NUL byte.
    if (length <= 0 || std::memchr(name, 0, static_cast<size_t>(length))) return 0;
    const CharsetNameEntry* begin = kCharsetNameTable;
    const CharsetNameEntry* end = kCharsetNameTable + kCharsetNameCount;
    // An entry sorts before the name when its first length bytes compare lower
    // (a shorter entry that is a prefix of the name ends with a lower NUL).
    const CharsetNameEntry* hit = std::lower_bound(
        begin, end, name, [length](const CharsetNameEntry& entry, const char* key) {
            return std::strncmp(entry.name, key, static_cast<size_t>(length)) < 0;
        });
    // Longer entries that start with the name count as equal in the search, but the exact name
    // sorts ahead of them, so it is the one found if present. Otherwise hit may be such a longer
    // entry or end, hence both tests.
    return hit != end && sameName(name, length, hit->name) ? hit->codePage : 0;
}

int32_t charsetToCodePage(const StringBuffer& name) {
    const char* text = name.getString();
    int32_t length = name.getSize();
    // Rejecting empty names and embedded NULs here meets what commonNameCodePage and sameName
    // need.
    if (length == 0 || std::memchr(text, 0, static_cast<size_t>(length))) return 0;
    if (int32_t codePage = commonNameCodePage(text, length)) return codePage;
    if (int32_t codePage = charsetTableLookup(text, length)) return codePage;
    // Reached only when both lists fail, so a listed "windows-" name keeps its listed page. The
    // number is returned without checking that such a code page exists.
    return windowsNumber(text, length);
}

// Null gives 0. The copy is looked up as spelled, without the rewriting rules.
int32_t charsetToCodePage(const char* name) {
    if (!name) return 0;
    StringBuffer copy(name);
    return charsetToCodePage(copy);
}
