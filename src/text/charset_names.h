// Charset names: turns the name a client gives a character set (utf-8,
// Shift_JIS, latin1, x-mac-greek, ...) into a Windows code page number.
//
// normalizeCharsetName trims, lower-cases, turns '_' into '-' and then runs a
// fixed list of rewriting rules, each once, in order. charsetToCodePage looks
// the normalised name up in one table of 398 names (byte-exact), else reads
// the number of a "windows-<digits>" name; 0 means not recognised. There is no
// lookup from code page to name.
#pragma once

#include <cstdint>

class StringBuffer;

// Rewrites name in place into its normalised form and returns it.
StringBuffer& normalizeCharsetName(StringBuffer& name);

// The code page of a normalised name, or 0.
int32_t charsetToCodePage(const StringBuffer& name);
int32_t charsetToCodePage(const char* name);

// --- The table --------------------------------------------------------------
struct CharsetNameEntry {
    const char* name;
    int32_t codePage;
};

// Every name of the table with its code page, sorted byte by byte.
extern const CharsetNameEntry kCharsetNameTable[];
extern const int32_t kCharsetNameCount;

// The table lookup alone, without the shortcut for common names and without
// the "windows-" number rule: the code page, or 0.
int32_t charsetTableLookup(const char* name, int32_t length);
