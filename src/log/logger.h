// Logger: the LogBase every node object owns. It forwards to one ActivityLog
// and adds the renderings the object's log properties return.
#pragma once

#include "log/activity_log.h"
#include "log/log_base.h"
#include "text/string_buffer.h"

class Logger : public LogBase {
  public:
    Logger() = default;
    ~Logger() override = default;

    bool logError(const char* text) override { return m_log.logMessage(LogEntry::Error, text); }
    bool logInfo(const char* text) override { return m_log.logMessage(LogEntry::Info, text); }
    bool logDebug(const char* text) override { return m_log.logMessage(LogEntry::Debug, text); }
    bool logXml(const char* xml) override { return m_log.logXml(xml); }
    bool clearLog() override { return m_log.clearLog(); }
    bool enterContext(const char* name, bool summary) override {
        return m_log.enterContext(name, summary);
    }
    // A context whose entry is made only once something is logged in it or
    // the log is read (ActivityLog::enterContextLater); name: a lasting text.
    bool enterContextLater(const char* name, bool summary) {
        return m_log.enterContextLater(name, summary);
    }
    bool leaveContext() override { return m_log.leaveContext(); }
    bool logData(const char* keyword, const char* value) override {
        return m_log.logData(keyword, value);
    }
    bool logDataInt(const char* keyword, int32_t value) override;
    bool trimIfFull() override { return m_log.trimIfFull(); }
    bool getErrorSummary(StringBuffer& out) override {
        m_log.getErrorSummary(out);
        return true;
    }
    bool saveXmlLog(bool withDates, const char* path) override {
        return m_log.saveXmlLog(withDates, path);
    }
    void setMaxEntries(int32_t n) override { m_log.setMaxEntries(n); }

    // The name is kept, not copied: a text that outlives the logger (every
    // object of a class shares one).
    void setComponentName(const char* name) { m_componentName = name ? name : ""; }
    const char* componentName() const { return m_componentName; }

    // The renderings behind ErrorLogText, ErrorLogHtml and ErrorLogXml.
    void renderPlainText(StringBuffer& out);
    void renderHtml(StringBuffer& out);
    void renderXmlText(StringBuffer& out);

    const ActivityLog& activityLog() const { return m_log; }

  private:
    ActivityLog m_log;
    const char* m_componentName = "";
};
