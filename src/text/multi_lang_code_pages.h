// Which conversion engine implements each code page of the charset table:
// ICU converters for most, glibc iconv for those ICU has no table for, and
// none for the few that neither engine knows (those fail to convert as a
// platform conversion fails). 1200 is UTF-16LE, which needs no engine.
#pragma once

#include <cstdint>

enum class CodePageEngine { None, Utf16Le, Icu, Iconv };

struct CodePageImplementation {
    int32_t codePage;
    CodePageEngine engine;
    // The engine's name for the encoding (ICU converter name or iconv name).
    const char* converterName;
};

// How codePage is implemented; engine None for a code page outside the table
// or one that neither engine has.
CodePageImplementation codePageImplementation(int32_t codePage);

// Every code page of the charset table with its implementation, ascending.
extern const CodePageImplementation kCodePageImplementations[];
extern const int32_t kCodePageImplementationCount;
