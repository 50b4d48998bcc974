/*
 * Loads and saves whole files through OsFile and OsReplacement, reporting read failures to a log
 * and write failures as appended text. A read takes the size first, then asks the caller for
 * memory, then fills it, so nothing is reserved for a file that is refused. The OS error code is
 * fetched as a call argument, before logging can change it.
 */
#include "sys/file_sys.h"

#include <new>
#include <string>

#include "log/log_base.h"
#include "sys/os_services.h"
#include "text/byte_sink.h"
#include "text/string_buffer.h"

void FileSys::logOsFailure(LogBase* log, uint32_t code, const char* path, const char* message) {
    if (!log) return;
    StringBuffer osText;
    osText.appendErrorText(code);
    if (!osText.isEmpty()) log->logError(osText.getString());
    log->logData("filename", path);
    log->logError(message);
}

int64_t FileSys::fileSize(const char* path, LogBase* log) {
    OsFile file;
    if (!file.openForRead(path)) {
        // The path may be null here, since openForRead itself turns down a null or empty one.
        logOsFailure(log, osLastError(), path ? path : "", "Failed to open file");
        return -1;
    }
    int64_t size = file.size();
    if (size < 0) {
        logOsFailure(log, osLastError(), path, "Failed to get file size");
        return -1;
    }
    return size;
}

int64_t FileSys::readWholeFile(const char* path, int64_t limit, LogBase* log,
                               char* (*reserve)(void* context, int64_t size), void* context) {
    if (!path || !*path) {
        if (log) log->logError("filename is missing");
        return -1;
    }
    OsFile file;
    if (!file.openForRead(path)) {
        logOsFailure(log, osLastError(), path, "Failed to open file");
        return -1;
    }
    int64_t size = file.size();
    // No buffer exists in this case, not even a terminator, so callers must handle 0 separately.
    if (size == 0) return 0;
    if (size < 0) {
        logOsFailure(log, osLastError(), path, "Failed to get file size");
        return -1;
    }
    if (size > limit) {
        // Say so instead of failing to allocate.
        if (log) {
            log->logData("filesize", std::to_string(size).c_str());
            log->logData("filename", path);
            log->logError("File is too large to load");
        }
        return -1;
    }
    // A 10-byte file needs 11 bytes here: the data fills 0 to 9 and the terminator goes to at[10].
    char* at = reserve(context, size);
    if (!at) throw std::bad_alloc();
    int64_t got = file.readAll(at, size);
    if (got < 0) {
        at[0] = 0;
        logOsFailure(log, osLastError(), path, "Failed to read data from file");
        return -1;
    }
    // readAll retries short reads, so a smaller count means the file ended before the size taken
    // earlier.
    if (got < size) {
        // The caller already holds this buffer; cutting it to an empty string keeps partial
        // content from passing as the file.
        at[0] = 0;
        if (log) {
            log->logData("filesize", std::to_string(size).c_str());
            log->logData("bytes_received", std::to_string(got).c_str());
            log->logData("filename", path);
            log->logError("Failed to read the entire file");
        }
        return -1;
    }
    at[size] = 0;
    return size;
}

bool FileSys::writeFile(const char* path, const void* bytes, uint32_t count,
                        StringBuffer& errorText) {
    if (!path || !*path) return false;
    // Null bytes give an empty file, whatever count says.
    if (!osReplaceFile(path, bytes, bytes ? count : 0)) {
        errorText.appendLastError();
        return false;
    }
    return true;
}

bool FileSys::writeFileFrom(const char* path, const std::function<void(ByteSink&)>& produce,
                            StringBuffer& errorText) {
    if (!path || !*path) return false;
    // A failed write ends the producer's work at once: nothing more can go
    // to the file, and the commit reports the write's error.
    struct WriteFailed {};
    struct ToFile : ByteSink {
        explicit ToFile(OsReplacement& f) : file(f) {}
        void write(const uint8_t* bytes, size_t n) override {
            if (!file.write(bytes, static_cast<int64_t>(n))) throw WriteFailed();
        }
        OsReplacement& file;
    };
    OsReplacement file;
    bool ok = file.open(path);
    if (ok) {
        ToFile sink(file);
        try {
            // Any other exception from produce passes through to the caller, and the uncommitted
            // OsReplacement cleans up as it is destroyed.
            produce(sink);
        } catch (const WriteFailed&) {
        }
        // Needed after a failed write too: commit then returns false and restores that write's
        // error code, which appendLastError reads below.
        ok = file.commit();
    }
    if (!ok) errorText.appendLastError();
    return ok;
}
