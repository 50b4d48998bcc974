// RecordingLog: a LogBase that records every call as one line, for checking
// what internal operations log.
#pragma once

#include <string>
#include <vector>

#include "log/log_base.h"
#include "text/string_buffer.h"

// Each recorded call becomes a prefix for its kind and then its text, kept in call order, so a
// test can compare the whole vector or ask has() for one exact line, prefix included. clearLog
// empties the record and leaves no line of its own; trimming, summary and saving only report
// success.
class RecordingLog : public LogBase {
  public:
    std::vector<std::string> lines;

    bool logError(const char* t) override { return add("E:", t); }
    bool logInfo(const char* t) override { return add("I:", t); }
    bool logDebug(const char* t) override { return add("G:", t); }
    bool logXml(const char* t) override { return add("X:", t); }
    bool clearLog() override {
        lines.clear();
        return true;
    }
    bool enterContext(const char* n, bool) override { return add("C:", n); }
    bool leaveContext() override { return add("L:", ""); }
    bool logData(const char* k, const char* v) override {
        // Integers come through here as well: logDataInt("size", 12) records "D:size=12".
        return add("D:", (std::string(k) + "=" + v).c_str());
    }
    bool logDataInt(const char* k, int32_t v) override {
        return logData(k, std::to_string(v).c_str());
    }
    bool trimIfFull() override { return true; }
    bool getErrorSummary(StringBuffer&) override { return true; }
    bool saveXmlLog(bool, const char*) override { return true; }

    bool has(const std::string& line) const {
        for (const auto& l : lines)
            if (l == line) return true;
        return false;
    }

  private:
    bool add(const char* prefix, const char* text) {
        // A null text leaves the prefix alone, since a std::string cannot be built from null.
        lines.push_back(std::string(prefix) + (text ? text : ""));
        return true;
    }
};
