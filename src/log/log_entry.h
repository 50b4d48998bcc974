// LogEntry: one entry of an activity log: a context start or end, a message
// line, or a data value, with the local time at which it was made. The entry
// owns its texts.
#pragma once

#include <cstdint>

#include "sys/orvalex_object.h"
#include "sys/os_services.h"

class StringBuffer;

class LogEntry : public OrvalexObject {
  public:
    enum Type : char { ContextStart = 'C', ContextEnd = 'E', Message = 'M', Data = 'D' };
    enum Kind : char { None = '0', Error = 'E', Info = 'I', Debug = 'D' };

    LogEntry(Type type, Kind kind, const char* text, const char* keyword);
    // The same, made at the given local time rather than now.
    LogEntry(Type type, Kind kind, const char* text, const char* keyword, const OsLocalTime& made);
    ~LogEntry() override;

    const char* text() const;
    const char* keyword() const;
    bool hasKeyword() const;

    OsLocalTime time;
    Type type;
    Kind kind;
    bool continuation = false;
    bool summary = false;

  private:
    StringBuffer* m_text = nullptr;
    StringBuffer* m_keyword = nullptr;
    StringBuffer* m_templateName = nullptr;  // kept for the log format; nothing sets it
};
