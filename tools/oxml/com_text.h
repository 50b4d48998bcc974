// ComText: an owned COM string made from UTF-8 text (the ANSI code page of
// the component on Linux), freed when it goes.
#pragma once

#include <oleauto.h>

#include <string>

#include "text/string_buffer.h"

class ComText {
  public:
    explicit ComText(const std::string& utf8)
        : m_text(StringBuffer(utf8.data(), static_cast<int32_t>(utf8.size())).toBstr()) {}
    ComText(const ComText&) = delete;
    ComText& operator=(const ComText&) = delete;
    ~ComText() { SysFreeString(m_text); }
    operator BSTR() const { return m_text; }

  private:
    BSTR m_text;
};
