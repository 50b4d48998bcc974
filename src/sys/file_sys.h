// FileSys: the whole-file operations beyond StringBuffer's own loading:
// the size of a file before it is loaded, and writing a byte block, or bytes
// made piece by piece, as a whole file. Stateless; failures are reported through the result and the
// texts.
#pragma once

#include <cstdint>
#include <functional>

class ByteSink;
class LogBase;
class StringBuffer;

class FileSys {
  public:
    virtual ~FileSys() = default;

    // The size of an existing file in bytes, or -1 (logged when a log is given).
    static int64_t fileSize(const char* path, LogBase* log);
    // Creates or replaces the file with count bytes, never leaving a file
    // half-written: the bytes go to a new file beside it that replaces it
    // (osReplaceFile). On failure the system's message is appended to
    // errorText and the result is false; the old file is then as it was.
    static bool writeFile(const char* path, const void* bytes, uint32_t count,
                          StringBuffer& errorText);
    // writeFile for bytes made while they are written: produce hands them to
    // the sink it is given, in pieces, and they go to the new file at once.
    // The same guarantees and texts; a failed write ends produce (an
    // exception of writeFileFrom's own, which it catches) and fails the call.
    static bool writeFileFrom(const char* path, const std::function<void(ByteSink&)>& produce,
                              StringBuffer& errorText);
    // Logs a failed file operation: the system's text for code, the data entry
    // "filename" and the error message. Nothing without a log.
    static void logOsFailure(LogBase* log, uint32_t code, const char* path, const char* message);
};
