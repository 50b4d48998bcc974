// MultiLang: the charset conversion engine, working on Windows code page
// numbers (1200 is UTF-16LE, 65001 UTF-8, 28591 ISO-8859-1). Its messages go
// to the optional log; a buffer or output is changed only on success.
#pragma once

#include <cstdint>

class DataBuffer;
class LogBase;
class StringBuffer;

class MultiLang {
  public:
    virtual ~MultiLang() = default;

    // Converts the bytes of text from one code page to the other; on success
    // text holds the result, on failure it is unchanged.
    virtual bool convertString(int32_t fromCodePage, int32_t toCodePage, StringBuffer& text,
                               LogBase* log) = 0;
    // Appends the UTF-16LE form of count bytes in the source code page.
    virtual bool toUnicode(int32_t fromCodePage, const void* bytes, uint32_t count, DataBuffer& out,
                           LogBase* log) = 0;
    // Appends count bytes of UTF-16LE in the target code page.
    virtual bool fromUnicode(int32_t toCodePage, const void* bytes, uint32_t count, DataBuffer& out,
                             LogBase* log) = 0;
};
