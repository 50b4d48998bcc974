// The engine-independent helpers of MultiLangImpl, shared by the ICU/iconv
// engine and the MLang engine: logging with a code page, the per-thread work
// area of the one-step path, replacing a buffer's bytes without losing them
// on failure, and the no-break-space pass before UTF-8 to Shift-JIS.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "log/log_base.h"
#include "text/string_buffer.h"

namespace multi_lang_shared {

constexpr int32_t kUnicode = 1200;
constexpr int32_t kUtf8 = 65001;
constexpr int32_t kLatin1 = 28591;
constexpr int32_t kShiftJis = 932;

inline void logError(LogBase* log, const char* text) {
    if (log) log->logError(text);
}

inline void logCodePage(LogBase* log, const char* keyword, int32_t codePage) {
    if (log) log->logDataInt(keyword, codePage);
}

inline void logErrorWithCodePage(LogBase* log, const char* text, int32_t codePage) {
    if (!log) return;
    StringBuffer message(text);
    message.appendInt(codePage);
    log->logError(message.getString());
}

// The one-step path's shared work area of size bytes, one per thread.
inline uint8_t* sharedArea(size_t size) {
    thread_local std::unique_ptr<uint8_t[]> area;
    if (!area) area.reset(new uint8_t[size]);
    return area.get();
}

// Replaces the bytes of text; text is unchanged if memory runs out.
inline void replaceText(StringBuffer& text, const void* bytes, uint32_t n) {
    if (n >= static_cast<uint32_t>(INT32_MAX)) throw std::bad_alloc();
    int32_t length = static_cast<int32_t>(n);
    if (length >= text.capacity()) text.ensureCapacity(length - text.getSize());
    if (length) std::memmove(text.data(), bytes, n);
    text.setLength(length);
}

// Shift-JIS has no no-break space: before a UTF-8 to Shift-JIS conversion
// the UTF-8 ones become plain spaces. Fills spaced and points input and n at
// it when the pass applies; otherwise leaves them as they are.
inline void spaceNoBreakSpaces(int32_t from, int32_t to, const uint8_t*& input, size_t& n,
                               std::vector<uint8_t>& spaced) {
    if (from != kUtf8 || to != kShiftJis) return;
    spaced.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        if (input[i] == 0xC2 && i + 1 < n && input[i + 1] == 0xA0) {
            spaced.push_back(' ');
            ++i;
        } else {
            spaced.push_back(input[i]);
        }
    }
    input = spaced.data();
    n = spaced.size();
}

}  // namespace multi_lang_shared
