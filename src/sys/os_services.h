// The operating-system services the component needs beyond the COM layer:
// whole-file access, error codes and their message texts, and local time.
// This is the seam between the component and the OS: POSIX here, Win32 in the
// Windows build. Nothing above it touches errno or file descriptors.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

// The calling thread's last OS error code (errno on POSIX).
uint32_t osLastError();
// Writes the system's message text for an error code into buf (NUL-terminated);
// false when the system has no text for it.
bool osErrorMessage(uint32_t code, char* buf, size_t size);

// Tells the system that the whole pages inside the n bytes at start (memory
// the caller owns) will not be read again: their memory goes back at once,
// and reading them afterwards gives zeros. A hint: where the system has no
// such call it does nothing.
void osDiscardPages(void* start, size_t n);

// Memory for one large block that is filled once and then read through once
// (a file read only to be parsed), taken from the system rather than the
// heap: n bytes (n > 0), zeroed, page-aligned. Where the system has large
// pages, the block starts on a kOsLargePage boundary and the whole large
// pages of the block use them, so that filling it costs a few page faults
// rather than one per page (a heap block would be faulted in page by page
// again after every osDiscardPages). Null when the system has no memory for
// it. Freed with osFreeBulk(block, n).
constexpr size_t kOsLargePage = size_t{2} << 20;
void* osAllocateBulk(size_t n);
void osFreeBulk(void* block, size_t n);

struct OsLocalTime {
    uint16_t year, month, dayOfWeek, day, hour, minute, second, millisecond;
};
void osGetLocalTime(OsLocalTime& out);

// A moment taken cheaply now and turned into local time only when needed:
// osLocalTimeOf(stamp) gives what osGetLocalTime gave at that moment.
#if defined(_WIN32)
// GetLocalTime is cheap there: the stamp is the local time itself.
struct OsTimeStamp {
    OsLocalTime local;
};
#else
// The wall clock; the conversion to local time (localtime_r) is the costly part.
struct OsTimeStamp {
    int64_t seconds;
    int32_t microseconds;
};
#endif
void osGetTimeStamp(OsTimeStamp& out);
void osLocalTimeOf(const OsTimeStamp& stamp, OsLocalTime& out);

// A file opened for whole-file reading or writing. The OS error of a failed
// operation stays available through osLastError().
class OsFile {
  public:
    OsFile() = default;
    OsFile(const OsFile&) = delete;
    OsFile& operator=(const OsFile&) = delete;
    // Closes the file if open, keeping the OS error of the last operation.
    ~OsFile();

    // Opens an existing regular file for reading (a directory is refused).
    // A FIFO without a writer is not waited for: it reads as empty.
    bool openForRead(const char* path);
    // Creates the file for writing, replacing an existing one. A FIFO
    // without a reader is not waited for: it fails.
    bool createForWrite(const char* path);
    // The file's size in bytes, or -1.
    int64_t size();
    // Reads up to n bytes, retrying short reads until n bytes or the end; -1 on error.
    int64_t readAll(void* buf, int64_t n);
    // Writes n bytes, retrying short writes; the number written, or -1 on error.
    int64_t writeAll(const void* buf, int64_t n);
    // Closes the file; false when the system reports that data could not be
    // written out (the OS error stays available).
    bool close();
    bool isOpen() const { return m_fd >= 0; }

  private:
    // The POSIX file descriptor or the Win32 file handle's value; -1 when closed.
    intptr_t m_fd = -1;
};

// Makes n bytes the whole content of the file at path without ever leaving it
// half-written. For a regular file, or a path where nothing is yet, the bytes
// go to a new file beside it, ".<name>.oxml-XXXXXX" (six random letters or
// digits), created so that only its owner can open it and given the old
// file's permissions and, where allowed, its owner and group just before it
// is renamed over the old file; a new file gets the usual mode (0666 less
// the umask). All of it works relative to the directory opened once, whose
// entry is flushed to disk after the rename. A symbolic link stays a link to
// the file it names. A file that is not writable as it is fails as writing
// in place would. Where no new file can be made beside a regular file, the
// save fails: such a file is never written in place. Only what has no
// directory entry to replace (a device, a FIFO, a memory file reached
// through /proc/self/fd) is written in place. False on failure, with the OS
// error available; the new file is then removed and the old file is as it
// was. A process killed during a save can leave the new file behind.
// (Defined after OsReplacement below, which it is made of.)
inline bool osReplaceFile(const char* path, const void* bytes, int64_t n);

// osReplaceFile in pieces, for bytes made while they are written: open()
// makes the new file beside the old one (or opens what is written in place),
// write() adds bytes to it, commit() makes them the file's whole content
// with every guarantee above. Without a successful commit (a failed step, or
// the object destroyed first) the new file is removed and the old file is as
// it was. After a failed write the later ones do nothing and commit() fails
// with that write's OS error. Each step is false on failure, with the OS
// error available.
class OsReplacement {
  public:
    OsReplacement();
    OsReplacement(const OsReplacement&) = delete;
    OsReplacement& operator=(const OsReplacement&) = delete;
    // Abandons an uncommitted file, keeping the OS error of the last step.
    ~OsReplacement();

    bool open(const char* path);
    bool write(const void* bytes, int64_t n);
    bool commit();

  private:
    struct State;
    std::unique_ptr<State> m_state;
};

inline bool osReplaceFile(const char* path, const void* bytes, int64_t n) {
    OsReplacement file;
    return file.open(path) && file.write(bytes, n) && file.commit();
}
