// POSIX implementation of the OS services seam.
#include "sys/os_services.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <signal.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

uint32_t osLastError() {
    return static_cast<uint32_t>(errno);
}

bool osErrorMessage(uint32_t code, char* buf, size_t size) {
    if (!buf || size == 0) return false;
    buf[0] = 0;
#if defined(__GLIBC__) && defined(_GNU_SOURCE)
    const char* text = strerror_r(static_cast<int>(code), buf, size);
    if (!text) return false;
    if (text != buf) {
        strncpy(buf, text, size - 1);
        buf[size - 1] = 0;
    }
#else
    if (strerror_r(static_cast<int>(code), buf, size) != 0) return false;
#endif
    return buf[0] != 0;
}

void osDiscardPages(void* start, size_t n) {
    static const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const uintptr_t from = (reinterpret_cast<uintptr_t>(start) + page - 1) & ~(page - 1);
    const uintptr_t to = (reinterpret_cast<uintptr_t>(start) + n) & ~(page - 1);
    if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
}

namespace {
size_t roundUpToPage(size_t n) {
    static const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    return (n + page - 1) & ~(page - 1);
}
}  // namespace

void* osAllocateBulk(size_t n) {
    const size_t length = roundUpToPage(n);
    if (length < n || length > SIZE_MAX - kOsLargePage) return nullptr;
    // Mapped one large page longer, then cut to an aligned start.
    const size_t mapped = length + kOsLargePage;
    void* raw = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return nullptr;
    const uintptr_t first = reinterpret_cast<uintptr_t>(raw);
    const uintptr_t start = (first + kOsLargePage - 1) & ~(uintptr_t{kOsLargePage} - 1);
    if (start > first) munmap(raw, start - first);
    const uintptr_t tail = start + length;
    if (first + mapped > tail) munmap(reinterpret_cast<void*>(tail), first + mapped - tail);
#if defined(MADV_HUGEPAGE)
    // Only the large pages the block fills: a partly used one at the end
    // would be resident (and zeroed) whole.
    const size_t whole = n & ~(kOsLargePage - 1);
    if (whole > 0) madvise(reinterpret_cast<void*>(start), whole, MADV_HUGEPAGE);
#endif
    return reinterpret_cast<void*>(start);
}

void osFreeBulk(void* block, size_t n) {
    if (block) munmap(block, roundUpToPage(n));
}

void osGetTimeStamp(OsTimeStamp& out) {
    // The clock as of the last timer tick (a few milliseconds at most behind):
    // every member call stamps its context, the log shows whole seconds, and
    // reading the precise clock costs several times as much.
    struct timespec now;
#if defined(CLOCK_REALTIME_COARSE)
    if (clock_gettime(CLOCK_REALTIME_COARSE, &now) != 0)
#endif
        clock_gettime(CLOCK_REALTIME, &now);
    out.seconds = static_cast<int64_t>(now.tv_sec);
    out.microseconds = static_cast<int32_t>(now.tv_nsec / 1000);
}

void osLocalTimeOf(const OsTimeStamp& stamp, OsLocalTime& out) {
    struct tm local;
    time_t seconds = static_cast<time_t>(stamp.seconds);
    localtime_r(&seconds, &local);
    out.year = static_cast<uint16_t>(local.tm_year + 1900);
    out.month = static_cast<uint16_t>(local.tm_mon + 1);
    out.dayOfWeek = static_cast<uint16_t>(local.tm_wday);
    out.day = static_cast<uint16_t>(local.tm_mday);
    out.hour = static_cast<uint16_t>(local.tm_hour);
    out.minute = static_cast<uint16_t>(local.tm_min);
    out.second = static_cast<uint16_t>(local.tm_sec);
    out.millisecond = static_cast<uint16_t>(stamp.microseconds / 1000);
}

void osGetLocalTime(OsLocalTime& out) {
    OsTimeStamp now;
    osGetTimeStamp(now);
    osLocalTimeOf(now, out);
}

namespace {
void clearNonBlocking(int fd) {
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
}

bool writeFully(int fd, const void* bytes, int64_t n) {
    const char* p = static_cast<const char*>(bytes);
    int64_t done = 0;
    while (done < n) {
        const ssize_t put = ::write(fd, p + done, static_cast<size_t>(n - done));
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        done += put;
    }
    return true;
}

// The process's file mode creation mask, read without changing it (which
// umask() would do, racing with other threads).
mode_t currentUmask() {
    if (FILE* status = std::fopen("/proc/self/status", "re")) {
        char line[256];
        unsigned mask = 0;
        bool found = false;
        while (!found && std::fgets(line, sizeof line, status))
            found = std::sscanf(line, "Umask: %o", &mask) == 1;
        std::fclose(status);
        if (found) return static_cast<mode_t>(mask);
    }
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}

// The name of a new file beside base: ".<base>.oxml-" and six random
// letters or digits, cut so that it fits a directory entry.
std::string tempNameFor(const std::string& base) {
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char random[6];
    if (getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
        // No entropy to be had: the clock and a counter still make a name
        // that O_EXCL checks and the retries walk past.
        static std::atomic<uint32_t> serial{0};
        struct timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        uint64_t mix = static_cast<uint64_t>(now.tv_nsec) * 2654435761u ^ serial++ ^
                       static_cast<uint64_t>(getpid()) << 20;
        for (unsigned char& r : random) {
            r = static_cast<unsigned char>(mix);
            mix >>= 8;
        }
    }
    std::string name = "." + base.substr(0, NAME_MAX - 13) + ".oxml-";
    for (unsigned char r : random) name += kLetters[r % (sizeof kLetters - 1)];
    return name;
}

// Closes a descriptor on every way out, keeping errno.
class Descriptor {
  public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() { closeKeepingError(); }
    int get() const { return m_fd; }
    // Closes now; false when close reports a failure.
    bool close() {
        const int fd = m_fd;
        m_fd = -1;
        return fd < 0 || ::close(fd) == 0;
    }
    // Takes fd in place of the one held, which is closed.
    void reset(int fd) {
        closeKeepingError();
        m_fd = fd;
    }
    // Gives the descriptor up without closing it.
    int release() {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }

  private:
    void closeKeepingError() {
        const int saved = errno;
        close();
        errno = saved;
    }
    int m_fd;
};
}  // namespace

// The state of one save. A device or FIFO is written in place through
// inPlace; a regular file through the new file temp (descriptor file) in the
// directory dir.
struct OsReplacement::State {
    bool opened = false;
    bool finished = false;  // committed, or abandoned and cleaned up
    bool isInPlace = false;
    OsFile inPlace;
    Descriptor dir{-1};
    Descriptor file{-1};
    std::string temp;
    std::string base;
    bool present = false;  // an old file is replaced
    struct stat old = {};
    // The first failed write's errno; the later writes are skipped.
    bool failed = false;
    int error = 0;
#if defined(__linux__)
    // Bytes written to the new file, and those already handed to the disk.
    int64_t written = 0;
    int64_t writtenBack = 0;
#endif
};

namespace {
#if defined(__linux__)
// Dirty pages of the new file are handed to the disk every this many bytes
// while the rest is still being made, so that the final fsync waits for the
// last piece only, not for the whole file written after the text is made.
constexpr int64_t kWritebackStep = 8 << 20;
#endif
}  // namespace

OsReplacement::OsReplacement() : m_state(new State) {}

OsReplacement::~OsReplacement() {
    State& s = *m_state;
    if (!s.opened || s.finished || s.isInPlace) return;
    const int saved = errno;
    s.file.close();
    ::unlinkat(s.dir.get(), s.temp.c_str(), 0);
    errno = saved;
}

bool OsReplacement::open(const char* path) {
    State& s = *m_state;
    if (s.opened) {
        errno = EBUSY;
        return false;
    }
    if (!path || !*path) {
        errno = ENOENT;
        return false;
    }
    struct stat old;
    const bool exists = ::stat(path, &old) == 0;
    // Devices, FIFOs and the like are written as they are; so is a file that
    // has no name in any directory (a memory file or a deleted file reached
    // through /proc/self/fd), since there is nothing to rename over.
    if (exists && (!S_ISREG(old.st_mode) || old.st_nlink == 0)) {
        if (!s.inPlace.createForWrite(path)) return false;
        s.opened = s.isInPlace = true;
        return true;
    }
    // The file replaced is the one a symbolic link names, so the link stays.
    std::string target = path;
    if (exists) {
        char real[PATH_MAX];
        if (!::realpath(path, real)) return false;
        target = real;
    }
    const size_t slash = target.rfind('/');
    const std::string dirName = slash == std::string::npos ? "."
                                : slash == 0               ? "/"
                                                           : target.substr(0, slash);
    std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    if (base.empty() || base == "." || base == "..") {
        errno = EISDIR;
        return false;
    }
    // Every step below works on this directory, whatever happens to the
    // path's components meanwhile.
    Descriptor dir(::open(dirName.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() < 0) return false;
    struct stat current;
    const bool present = ::fstatat(dir.get(), base.c_str(), &current, AT_SYMLINK_NOFOLLOW) == 0;
    if (present) {
        if (!S_ISREG(current.st_mode)) {
            // It was a regular file a moment ago; it no longer is.
            errno = S_ISDIR(current.st_mode) ? EISDIR : ELOOP;
            return false;
        }
        // Writable as it is, as writing in place would need.
        const int probe =
            ::openat(dir.get(), base.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
        if (probe < 0) return false;
        ::close(probe);
    }
    // Readable by nobody else from the first moment; the final mode comes
    // just before the rename.
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = tempNameFor(base);
        fd = ::openat(dir.get(), temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                      0600);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) return false;
    s.file.reset(fd);
    s.dir.reset(dir.release());
    s.temp = std::move(temp);
    s.base = std::move(base);
    s.present = present;
    if (present) s.old = current;
    s.opened = true;
    return true;
}

bool OsReplacement::write(const void* bytes, int64_t n) {
    State& s = *m_state;
    if (!s.opened || s.finished) {
        errno = EBADF;
        return false;
    }
    if (s.failed) {
        errno = s.error;
        return false;
    }
    if (n <= 0) return true;
    if (s.isInPlace ? s.inPlace.writeAll(bytes, n) >= n : writeFully(s.file.get(), bytes, n)) {
#if defined(__linux__)
        if (!s.isInPlace) {
            s.written += n;
            if (s.written - s.writtenBack >= kWritebackStep) {
                // A hint: a failure here shows again in the fsync.
                (void)::sync_file_range(s.file.get(), s.writtenBack, s.written - s.writtenBack,
                                        SYNC_FILE_RANGE_WRITE);
                s.writtenBack = s.written;
            }
        }
#endif
        return true;
    }
    s.failed = true;
    s.error = errno;
    return false;
}

bool OsReplacement::commit() {
    State& s = *m_state;
    if (!s.opened || s.finished) {
        errno = EBADF;
        return false;
    }
    s.finished = true;
    if (s.isInPlace) {
        if (s.failed) {
            errno = s.error;
            return false;
        }
        return s.inPlace.close();
    }
    bool ok = !s.failed;
    if (!ok) {
        errno = s.error;
    } else if (s.present) {
        // The owner first (where allowed): changing it may clear set-id bits.
        (void)!fchown(s.file.get(), s.old.st_uid, s.old.st_gid);
        ok = fchmod(s.file.get(), s.old.st_mode & 07777) == 0;
    } else {
        ok = fchmod(s.file.get(), 0666 & ~currentUmask()) == 0;
    }
    ok = ok && ::fsync(s.file.get()) == 0;
    ok = s.file.close() && ok;
    ok = ok && ::renameat(s.dir.get(), s.temp.c_str(), s.dir.get(), s.base.c_str()) == 0;
    if (!ok) {
        const int saved = errno;
        ::unlinkat(s.dir.get(), s.temp.c_str(), 0);
        errno = saved;
        return false;
    }
    // The rename itself reaches the disk with the directory.
    ::fsync(s.dir.get());
    return true;
}

bool OsFile::openForRead(const char* path) {
    close();
    if (!path || !*path) {
        errno = ENOENT;
        return false;
    }
    // O_NONBLOCK: opening a FIFO does not wait for a writer. It is cleared
    // at once, so that reading waits for data as usual.
    int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    clearNonBlocking(fd);
    struct stat st;
    if (fstat(fd, &st) != 0) {
        int saved = errno;
        ::close(fd);
        errno = saved;
        return false;
    }
    if (S_ISDIR(st.st_mode)) {
        ::close(fd);
        errno = EISDIR;
        return false;
    }
    m_fd = fd;
    return true;
}

bool OsFile::createForWrite(const char* path) {
    close();
    if (!path || !*path) {
        errno = ENOENT;
        return false;
    }
    // O_NONBLOCK: a FIFO without a reader fails (ENXIO) instead of waiting.
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK, 0666);
    if (fd < 0) return false;
    clearNonBlocking(fd);
    m_fd = fd;
    return true;
}

int64_t OsFile::size() {
    struct stat st;
    if (m_fd < 0) {
        errno = EBADF;
        return -1;
    }
    if (fstat(m_fd, &st) != 0) return -1;
    return static_cast<int64_t>(st.st_size);
}

int64_t OsFile::readAll(void* buf, int64_t n) {
    char* p = static_cast<char*>(buf);
    int64_t done = 0;
    while (done < n) {
        ssize_t got = ::read(m_fd, p + done, static_cast<size_t>(n - done));
        if (got < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (got == 0) break;
        done += got;
    }
    return done;
}

namespace {
// Writing to a pipe or FIFO whose reader has gone raises SIGPIPE, which would
// end the whole client process. While a write runs, SIGPIPE is blocked on
// this thread; one that the write raised is taken off again, so the caller
// just sees the EPIPE failure.
class SigpipeGuard {
  public:
    SigpipeGuard() {
        sigemptyset(&m_pipe);
        sigaddset(&m_pipe, SIGPIPE);
        sigset_t pending;
        sigpending(&pending);
        m_wasPending = sigismember(&pending, SIGPIPE) == 1;
        m_blocked = pthread_sigmask(SIG_BLOCK, &m_pipe, &m_old) == 0;
    }
    ~SigpipeGuard() {
        if (!m_blocked) return;
        int saved = errno;
        if (!m_wasPending) {
            const struct timespec zero = {0, 0};
            while (sigtimedwait(&m_pipe, nullptr, &zero) == SIGPIPE) {
            }
        }
        pthread_sigmask(SIG_SETMASK, &m_old, nullptr);
        errno = saved;
    }

  private:
    sigset_t m_pipe, m_old;
    bool m_wasPending = false;
    bool m_blocked = false;
};
}  // namespace

int64_t OsFile::writeAll(const void* buf, int64_t n) {
    SigpipeGuard guard;
    const char* p = static_cast<const char*>(buf);
    int64_t done = 0;
    while (done < n) {
        ssize_t put = ::write(m_fd, p + done, static_cast<size_t>(n - done));
        if (put < 0) {
            if (errno == EINTR) continue;
            return done > 0 ? done : -1;
        }
        done += put;
    }
    return done;
}

OsFile::~OsFile() {
    int saved = errno;
    close();
    errno = saved;
}

bool OsFile::close() {
    if (m_fd < 0) return true;
    int fd = m_fd;
    m_fd = -1;
    return ::close(fd) == 0;
}
