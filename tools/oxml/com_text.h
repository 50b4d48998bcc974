// COM strings for the members and back: ComText owns a COM string made from
// bytes in the ANSI code page (UTF-8 on Linux), freed when it goes; textOf
// gives the bytes of a COM string in that code page. Invalid bytes become
// U+FFFD on the way in; a string ends at its first NUL on the way out, as
// the component itself converts.
#pragma once

#include <oleauto.h>

#include <cstddef>
#include <string>

class ComText {
  public:
    explicit ComText(const std::string& bytes) : ComText(bytes.data(), bytes.size()) {}
    ComText(const char* bytes, size_t count);
    ComText(const ComText&) = delete;
    ComText& operator=(const ComText&) = delete;
    ~ComText() { SysFreeString(m_text); }
    operator BSTR() const { return m_text; }

  private:
    BSTR m_text;
};

// The bytes of text ("" for a null string).
std::string textOf(BSTR text);

// The bytes of text, which is then freed.
std::string takeText(BSTR text);
