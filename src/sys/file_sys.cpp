#include "sys/file_sys.h"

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

bool FileSys::writeFile(const char* path, const void* bytes, uint32_t count,
                        StringBuffer& errorText) {
    if (!path || !*path) return false;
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
            produce(sink);
        } catch (const WriteFailed&) {
        }
        ok = file.commit();
    }
    if (!ok) errorText.appendLastError();
    return ok;
}
