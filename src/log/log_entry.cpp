/*
 * Builds log entries that own heap copies of their texts, released in the destructor, and reads a
 * missing text back as an empty string.
 */
#include "log/log_entry.h"

#include <memory>

#include "text/string_buffer.h"

namespace {
OsLocalTime localTimeNow() {
    OsLocalTime now;
    osGetLocalTime(now);
    return now;
}
}  // namespace

LogEntry::LogEntry(Type t, Kind k, const char* text, const char* keyword)
    : LogEntry(t, k, text, keyword, localTimeNow()) {}

LogEntry::LogEntry(Type t, Kind k, const char* text, const char* keyword, const OsLocalTime& made)
    : time(made), type(t), kind(k) {
    // Held by a local owner because the destructor does not run when a constructor throws: if
    // allocating the keyword fails, the text is still freed.
    std::unique_ptr<StringBuffer> ownText(text ? new StringBuffer(text) : nullptr);
    if (keyword) m_keyword = new StringBuffer(keyword);
    m_text = ownText.release();
}

LogEntry::~LogEntry() {
    delete m_text;
    delete m_keyword;
    delete m_templateName;
}

const char* LogEntry::text() const {
    return m_text ? m_text->getString() : "";
}
const char* LogEntry::keyword() const {
    return m_keyword ? m_keyword->getString() : "";
}
bool LogEntry::hasKeyword() const {
    return m_keyword && !m_keyword->isEmpty();
}
