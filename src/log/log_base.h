// LogBase: the abstract log that internal operations write to. They take an
// optional LogBase pointer; a null pointer means nothing is logged. Logger
// (logger.h) is the implementation every node object owns.
#pragma once

#include <cstdint>

class StringBuffer;

class LogBase {
  public:
    virtual ~LogBase() = default;
    // Each returns false when its text (or keyword) is empty.
    virtual bool logError(const char* text) = 0;
    virtual bool logInfo(const char* text) = 0;
    virtual bool logDebug(const char* text) = 0;
    virtual bool logXml(const char* xml) = 0;
    virtual bool clearLog() = 0;
    virtual bool enterContext(const char* name, bool summary) = 0;
    virtual bool leaveContext() = 0;
    virtual bool logData(const char* keyword, const char* value) = 0;
    virtual bool logDataInt(const char* keyword, int32_t value) = 0;
    virtual bool trimIfFull() = 0;
    virtual bool getErrorSummary(StringBuffer& out) = 0;
    virtual bool saveXmlLog(bool withDates, const char* path) = 0;
    virtual void setMaxEntries(int32_t) {}
};
