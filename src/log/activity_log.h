// ActivityLog: the entries of one object's log, in the order logged, with the
// context bookkeeping that turns a failed call's context into an error
// summary, and the three renderings (text through a message template, HTML,
// XML). The log is bounded between calls by trimIfFull, which empties it once
// it holds more than the maximum number of entries.
//
// Most calls log nothing, and a context left with nothing logged inside leaves
// no trace. enterContextLater enters such a context without making its entry:
// the name and the moment are kept, and the entry (with that moment's local
// time) is made only once something else is added or the entries are read.
// Every entry, time and summary reads as if it had been made at once.
#pragma once

#include <cstdint>
#include <memory>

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
    // As enterContext, the entry made only when needed (see above). The name
    // is kept, not copied, until then: a text that outlives the context.
    bool enterContextLater(const char* name, bool summary);
    bool leaveContext();
    bool clearLog();
    bool trimIfFull();
    void getErrorSummary(StringBuffer& out) const {
        if (m_errorSummary) out.appendBuffer(*m_errorSummary);
    }
    void setMaxEntries(int32_t n) { m_maxEntries = n; }

    void setMessageTemplate(const char* text);
    void setHtml(bool on) { m_html = on; }
    void renderText(StringBuffer& out);
    void renderXml(StringBuffer& out, bool withDates, bool crlf, int32_t first, int32_t last);
    bool saveXmlLog(bool withDates, const char* path);

    int32_t entryCount() const {
        settleContext();
        return m_entries.getSize();
    }
    const LogEntry* entryAt(int32_t i) const {
        settleContext();
        return m_entries.at<LogEntry>(i);
    }

  private:
    // The context entered later whose entry is not made yet (name null: none).
    struct LaterContext {
        const char* name = nullptr;
        bool summary = false;
        OsTimeStamp entered{};
    };
    // Makes the entry of the context entered later, if any.
    void settleContext() const;
    void addEntry(LogEntry* entry);
    void buildSummary(int32_t first);
    void formatEntry(StringBuffer& out, const LogEntry& entry, const char* text, bool isError,
                     const char* keyword);

    // Every node object carries a log, and most never write to it: the
    // template and the error summary get a buffer only once they are set.
    // Mutable: reading the entries makes the entry of a context entered later.
    mutable ExtPtrArray m_entries;
    mutable LaterContext m_later;
    std::unique_ptr<StringBuffer> m_template;  // none: the standard template
    int32_t m_maxEntries;
    bool m_html = false;
    bool m_errorFlag = false;
    std::unique_ptr<StringBuffer> m_errorSummary;  // none: no summary yet
};
