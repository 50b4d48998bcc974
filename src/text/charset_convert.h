// CharsetConvert: converts text between a source and a target charset,
// both named the way clients name them and resolved to code pages
// (charset_names.h). Both start as iso-8859-1 (28591). The names are kept as
// the caller spelled them; a name that resolves to nothing is refused and the
// previous setting kept.
#pragma once

#include <cstdint>
#include <memory>

#include "text/string_buffer.h"

class LogBase;
class MultiLang;

class CharsetConvert {
  public:
    // Creates the conversion engine; without one every convert fails.
    explicit CharsetConvert(LogBase* log = nullptr);
    CharsetConvert(const CharsetConvert&) = delete;
    CharsetConvert& operator=(const CharsetConvert&) = delete;
    virtual ~CharsetConvert();

    // False (logging "FROM Charset not recognized" and the name) when the
    // name gives no code page.
    bool setFromCharset(const char* name, LogBase* log = nullptr);
    // The same for the target ("TO Charset not recognized").
    bool setToCharset(const char* name, LogBase* log = nullptr);

    // Converts text in place from the source to the target charset; text is
    // changed only on success. An empty text succeeds at once.
    bool convert(StringBuffer& text, LogBase* log = nullptr);

    const StringBuffer& fromCharset() const { return m_fromCharset; }
    const StringBuffer& toCharset() const { return m_toCharset; }
    int32_t fromCodePage() const { return m_fromCodePage; }
    int32_t toCodePage() const { return m_toCodePage; }
    bool hasEngine() const { return m_engine != nullptr; }

  private:
    std::unique_ptr<MultiLang> m_engine;
    StringBuffer m_fromCharset{"iso-8859-1"};
    StringBuffer m_toCharset{"iso-8859-1"};
    int32_t m_fromCodePage = 28591;
    int32_t m_toCodePage = 28591;
};
