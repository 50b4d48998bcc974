// FileSys: the whole-file operations: the size of a file before it is
// loaded, reading a whole file into memory its caller provides (which
// StringBuffer's loading and the file parse share), and writing a byte
// block, or bytes made piece by piece, as a whole file. Stateless; failures
// are reported through the result and the texts.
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
    // Reads the whole file at path into memory that reserve(context, size)
    // gives for it (room for size + 1 bytes, or null for none: bad_alloc),
    // and NUL-terminates it there. A file larger than limit bytes is not
    // read; an empty one reserves nothing. The size read, or -1 with the
    // failure logged ("filename is missing", "Failed to open file", "Failed
    // to get file size", "File is too large to load", "Failed to read data
    // from file", "Failed to read the entire file", with their data).
    static int64_t readWholeFile(const char* path, int64_t limit, LogBase* log,
                                 char* (*reserve)(void* context, int64_t size), void* context);
    // Logs a failed file operation: the system's text for code, the data entry
    // "filename" and the error message. Nothing without a log.
    static void logOsFailure(LogBase* log, uint32_t code, const char* path, const char* message);
};
