// ActivityLog: the entries of one object's log, in the order logged, with the
// context bookkeeping that turns a failed call's context into an error
// summary, and the three renderings (text through a message template, HTML,
// XML). The log is bounded between calls by trimIfFull, which empties it once
// it holds more than the maximum number of entries.
#pragma once

#include <cstdint>

#include "log/log_entry.h"
#include "sys/ext_ptr_array.h"
#include "text/string_buffer.h"

class ActivityLog {
  public:
    static constexpr int32_t kDefaultMaxEntries = 15000;

    ActivityLog();
    ActivityLog(const ActivityLog&) = delete;
    ActivityLog& operator=(const ActivityLog&) = delete;
    virtual ~ActivityLog();

    bool logMessage(LogEntry::Kind kind, const char* text);
    bool logXml(const char* xml);
    bool logData(const char* keyword, const char* value);
    bool enterContext(const char* name, bool summary);
    bool leaveContext();
    bool clearLog();
    bool trimIfFull();
    void getErrorSummary(StringBuffer& out) const { out.appendBuffer(m_errorSummary); }
    void setMaxEntries(int32_t n) { m_maxEntries = n; }

    void setMessageTemplate(const char* text) { m_template.setString(text); }
    void setHtml(bool on) { m_html = on; }
    void renderText(StringBuffer& out);
    void renderXml(StringBuffer& out, bool withDates, bool crlf, int32_t first, int32_t last);
    bool saveXmlLog(bool withDates, const char* path);

    int32_t entryCount() const { return m_entries.getSize(); }
    const LogEntry* entryAt(int32_t i) const { return m_entries.at<LogEntry>(i); }

  private:
    void addEntry(LogEntry* entry);
    void buildSummary(int32_t first);
    void formatEntry(StringBuffer& out, const LogEntry& entry, const char* text, bool isError,
                     const char* keyword);

    ExtPtrArray m_entries;
    StringBuffer m_template;
    StringBuffer m_continuationPrefix;
    int32_t m_maxEntries;
    bool m_html = false;
    bool m_errorFlag = false;
    StringBuffer m_errorSummary;
};
