/*
 * Converts text both ways with two calls each, one to measure and one to fill a buffer of that
 * size.
 */
#include "com_text.h"

#include <windows.h>

#include <climits>
#include <new>

ComText::ComText(const char* bytes, size_t count) : m_text(nullptr) {
    if (count > static_cast<size_t>(INT_MAX) - 1) throw std::bad_alloc();
    int length = static_cast<int>(count);
    // Empty input skips the call, which fails for length 0; it still yields an allocated empty
    // string, as does a failed measurement.
    int units = length ? MultiByteToWideChar(CP_ACP, 0, bytes, length, nullptr, 0) : 0;
    m_text = SysAllocStringLen(nullptr, units > 0 ? static_cast<UINT>(units) : 0);
    if (!m_text) throw std::bad_alloc();
    if (units <= 0) return;
    int written = MultiByteToWideChar(CP_ACP, 0, bytes, length, m_text, units);
    if (written < units) m_text[written > 0 ? written : 0] = 0;
}

std::string textOf(BSTR text) {
    if (!text) return "";
    // Length -1 makes the count include the closing NUL: "abc" needs 4, and the resize below
    // brings it to 3.
    int needed = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (needed <= 0) return "";
    std::string bytes(static_cast<size_t>(needed), '\0');
    int written = WideCharToMultiByte(CP_ACP, 0, text, -1, bytes.data(), needed, nullptr, nullptr);
    bytes.resize(written > 0 ? static_cast<size_t>(written) - 1 : 0);
    return bytes;
}

std::string takeText(BSTR text) {
    std::string bytes = textOf(text);
    SysFreeString(text);
    return bytes;
}
