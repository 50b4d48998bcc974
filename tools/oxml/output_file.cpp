#include "output_file.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

#include "diagnostics.h"
#include "memory_file.h"
#include "temporary_files.h"

namespace {
// oxml runs on one thread, so reading the mask by setting it is safe here.
mode_t currentUmask() {
    const mode_t mask = umask(022);
    umask(mask);
    return mask;
}

// ".<base>.oxml-" and six random letters or digits, cut to fit.
std::string temporaryName(const std::string& base) {
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char random[6] = {};
    if (getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
        unsigned long mix = static_cast<unsigned long>(getpid()) * 2654435761ul ^
                            static_cast<unsigned long>(clock());
        for (unsigned char& r : random) r = static_cast<unsigned char>(mix >>= 5);
    }
    std::string name = "." + base.substr(0, NAME_MAX - 13) + ".oxml-";
    for (unsigned char r : random) name += kLetters[r % (sizeof kLetters - 1)];
    return name;
}

bool writeAll(int fd, const char* bytes, size_t n) {
    while (n > 0) {
        ssize_t put = ::write(fd, bytes, n);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) {
            if (put == 0) errno = ENOSPC;
            return false;
        }
        bytes += put;
        n -= static_cast<size_t>(put);
    }
    return true;
}
}  // namespace

OutputFile::OutputFile(const std::string& path, bool secret)
    : m_path(path == "-" ? "" : path), m_secret(secret) {}

OutputFile::~OutputFile() {
    abandon();
}

std::string OutputFile::label() const {
    return m_path.empty() ? "standard output" : m_path;
}

bool OutputFile::fail(const std::string& reason) {
    if (!m_failed) reportError(label(), reason);
    m_failed = true;
    abandon();
    return false;
}

void OutputFile::abandon() {
    if (!m_tempName.empty() && m_dirFd >= 0) unlinkat(m_dirFd, m_tempName.c_str(), 0);
    m_tempName.clear();
    forgetTemporaryFile(m_slot);
    m_slot = -1;
    if (m_fd >= 0 && m_fd != STDOUT_FILENO) close(m_fd);
    m_fd = -1;
    if (m_dirFd >= 0) close(m_dirFd);
    m_dirFd = -1;
}

bool OutputFile::open() {
    if (m_opened) return !m_failed;
    m_opened = true;
    if (m_path.empty()) {
        m_fd = STDOUT_FILENO;
        m_inPlace = true;
        return true;
    }
    std::string target = m_path;
    struct stat old;
    if (stat(m_path.c_str(), &old) == 0) {
        if (S_ISDIR(old.st_mode)) return fail(std::strerror(EISDIR));
        if (!S_ISREG(old.st_mode) || old.st_nlink == 0) {
            // A device, a FIFO, a memory file: nothing to rename over.
            m_fd = ::open(m_path.c_str(), O_WRONLY | O_CLOEXEC | O_TRUNC);
            if (m_fd < 0) return fail(std::strerror(errno));
            m_inPlace = true;
            return true;
        }
        char* real = realpath(m_path.c_str(), nullptr);
        if (!real) return fail(std::strerror(errno));
        target = real;
        free(real);
        // Writable as it is, as writing it in place would need.
        int probe = ::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK);
        if (probe < 0) return fail(std::strerror(errno));
        close(probe);
        m_haveOld = true;
        m_oldMode = old.st_mode & 07777;
        m_oldUid = old.st_uid;
        m_oldGid = old.st_gid;
    }
    const size_t slash = target.rfind('/');
    const std::string dir = slash == std::string::npos ? "."
                            : slash == 0               ? "/"
                                                       : target.substr(0, slash);
    m_base = slash == std::string::npos ? target : target.substr(slash + 1);
    if (m_base.empty()) return fail(std::strerror(EISDIR));
    m_dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_dirFd < 0) return fail(std::strerror(errno));
    // An unnamed file is given its name through /proc/self/fd.
    if (access("/proc/self/fd", X_OK) == 0)
        m_fd = openat(m_dirFd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (m_fd >= 0) {
        m_unnamed = true;
        return true;
    }
    return claimName([&](const char* name) {
        m_fd = openat(m_dirFd, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        return m_fd >= 0;
    });
}

template <class Make>
bool OutputFile::claimName(Make make) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = temporaryName(m_base);
        // Remembered before it exists, so that a signal never misses it.
        m_slot = rememberTemporaryFile(m_dirFd, name.c_str());
        if (make(name.c_str())) {
            m_tempName = name;
            return true;
        }
        const int error = errno;
        forgetTemporaryFile(m_slot);
        m_slot = -1;
        if (error != EEXIST) return fail(std::strerror(error));
    }
    return fail("no new file can be made beside it");
}

bool OutputFile::write(const char* bytes, size_t n) {
    if (!open()) return false;
    if (!writeAll(m_fd, bytes, n)) return fail(std::strerror(errno));
    return true;
}

bool OutputFile::writeFrom(MemoryFile& file) {
    if (!open()) return false;
    std::vector<char> chunk(1 << 20);
    for (off_t at = 0;;) {
        ssize_t got = pread(file.fd(), chunk.data(), chunk.size(), at);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0)
            return fail(std::string("cannot read back the document: ") + std::strerror(errno));
        if (got == 0) return true;
        if (!writeAll(m_fd, chunk.data(), static_cast<size_t>(got)))
            return fail(std::strerror(errno));
        at += got;
    }
}

bool OutputFile::commit() {
    if (!open()) return false;
    if (m_inPlace) {
        if (m_fd == STDOUT_FILENO) {
            m_fd = -1;
            return true;
        }
        const int fd = m_fd;
        m_fd = -1;
        if (close(fd) != 0) return fail(std::strerror(errno));
        return true;
    }
    if (m_haveOld) {
        // The owner first (where allowed): changing it may clear set-id bits.
        (void)!fchown(m_fd, m_oldUid, m_oldGid);
    }
    const mode_t mode = m_secret ? 0600 : m_haveOld ? m_oldMode : 0666 & ~currentUmask();
    if (fchmod(m_fd, mode) != 0 || fsync(m_fd) != 0) return fail(std::strerror(errno));
    const std::string self = "/proc/self/fd/" + std::to_string(m_fd);
    if (m_unnamed && !m_haveOld &&
        linkat(AT_FDCWD, self.c_str(), m_dirFd, m_base.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        // Nothing was there: the unnamed file simply gets the target's name.
        return finishCommit();
    }
    if (m_unnamed && m_secret) {
        // Secret bytes never get a second name, not even for the moment of
        // a rename: the old file goes, then the unnamed file takes the
        // target's name. A SIGKILL between the two leaves the target
        // absent, never a stray copy of the secret. Should the name be
        // taken again in between, the rename below replaces it.
        if (unlinkat(m_dirFd, m_base.c_str(), 0) == 0 || errno == ENOENT) {
            if (linkat(AT_FDCWD, self.c_str(), m_dirFd, m_base.c_str(), AT_SYMLINK_FOLLOW) == 0)
                return finishCommit();
        }
    }
    if (m_unnamed) {
        // It gets a name beside the target for the moment of the rename;
        // nothing runs between the two calls, so that a SIGKILL can hardly
        // ever leave that name behind.
        const bool named = claimName([&](const char* name) {
            return linkat(AT_FDCWD, self.c_str(), m_dirFd, name, AT_SYMLINK_FOLLOW) == 0;
        });
        if (!named) return false;
    }
    if (renameat(m_dirFd, m_tempName.c_str(), m_dirFd, m_base.c_str()) != 0)
        return fail(std::strerror(errno));
    m_tempName.clear();
    return finishCommit();
}

bool OutputFile::finishCommit() {
    forgetTemporaryFile(m_slot);
    m_slot = -1;
    const int fd = m_fd;
    m_fd = -1;
    const bool closed = close(fd) == 0;
    fsync(m_dirFd);
    close(m_dirFd);
    m_dirFd = -1;
    // The data reached the disk with fsync already; a failing close now
    // says so late, but the file in place is whole.
    if (!closed) return fail(std::strerror(errno));
    return true;
}
