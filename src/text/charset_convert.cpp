/*
 * Turns a client's charset names into code pages as they are set, then hands text to the
 * conversion engine with the two stored pages. An unknown charset therefore fails in its setter,
 * not in convert.
 */
#include "text/charset_convert.h"

#include "log/log_base.h"
#include "text/charset_names.h"
#include "text/multi_lang_impl.h"

namespace {

// The code page of a client's charset name (normalising a copy).
int32_t codePageOf(const char* name) {
    StringBuffer normalised(name);
    return charsetToCodePage(normalizeCharsetName(normalised));
}

bool setCharset(const char* name, StringBuffer& charset, int32_t& codePage, const char* message,
                LogBase* log) {
    // Both fields are written only after this lookup succeeds, so name and page stay a matching
    // pair.
    int32_t resolved = codePageOf(name);
    if (resolved == 0) {
        if (log) {
            log->logError(message);
            log->logData("charset", name ? name : "");
        }
        return false;
    }
    charset.setString(name);
    codePage = resolved;
    return true;
}

}  // namespace

CharsetConvert::CharsetConvert(LogBase* log) : m_engine(MultiLangImpl::create(log)) {}

// Defined here because deleting through the unique_ptr needs the complete engine type, which the
// header only forward-declares.
CharsetConvert::~CharsetConvert() = default;

bool CharsetConvert::setFromCharset(const char* name, LogBase* log) {
    return setCharset(name, m_fromCharset, m_fromCodePage, "FROM Charset not recognized", log);
}

bool CharsetConvert::setToCharset(const char* name, LogBase* log) {
    return setCharset(name, m_toCharset, m_toCodePage, "TO Charset not recognized", log);
}

bool CharsetConvert::convert(StringBuffer& text, LogBase* log) {
    // Tested before the empty check, so without an engine even empty text fails.
    if (!m_engine) {
        if (log) log->logError("CharsetConvert: no multi-language object");
        return false;
    }
    if (text.isEmpty()) return true;
    return m_engine->convertString(m_fromCodePage, m_toCodePage, text, log);
}
