/*
 * Wraps one memfd descriptor, which the constructor makes and the destructor closes. Content
 * arrives through fillFrom or through a writer that opens the path, and readAll takes it out again
 * at the size fstat gives at that moment.
 */
#include "memory_file.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

MemoryFile::MemoryFile() {
    m_fd = memfd_create("oxml", MFD_CLOEXEC);
    if (m_fd < 0) {
        m_error = std::strerror(errno);
        return;
    }
    m_path = "/proc/self/fd/" + std::to_string(m_fd);
}

MemoryFile::~MemoryFile() {
    if (m_fd >= 0) close(m_fd);
}

int64_t MemoryFile::size() const {
    struct stat st;
    return m_fd >= 0 && fstat(m_fd, &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
}

bool MemoryFile::fillFrom(int source) {
    // Truncating does not move the file offset, so without the seek a second fill would start
    // beyond the end and leave a gap of zeros.
    if (ftruncate(m_fd, 0) != 0 || lseek(m_fd, 0, SEEK_SET) != 0) {
        m_error = std::strerror(errno);
        return false;
    }
    std::vector<char> chunk(1 << 20);
    for (;;) {
        ssize_t got = read(source, chunk.data(), chunk.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            m_error = std::strerror(errno);
            return false;
        }
        if (got == 0) return true;
        for (ssize_t done = 0; done < got;) {
            ssize_t put = write(m_fd, chunk.data() + done, static_cast<size_t>(got - done));
            if (put < 0 && errno == EINTR) continue;
            if (put <= 0) {
                // A write of 0 bytes sets no errno, so it is reported as a full device instead of
                // being retried for ever.
                m_error = std::strerror(put < 0 ? errno : ENOSPC);
                return false;
            }
            done += put;
        }
    }
}

bool MemoryFile::readAll(std::string& out) {
    const int64_t total = size();
    if (total < 0) {
        m_error = std::strerror(errno);
        return false;
    }
    const size_t start = out.size();
    out.resize(start + static_cast<size_t>(total));
    int64_t done = 0;
    while (done < total) {
        // pread leaves the file offset alone. The bytes go behind what out already held: with 3
        // bytes there and 5 in the file, out grows to 8 and reading starts at out[3].
        ssize_t got = pread(m_fd, &out[start + static_cast<size_t>(done)],
                            static_cast<size_t>(total - done), done);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            m_error = got < 0 ? std::strerror(errno) : "the memory file shrank";
            out.resize(start);
            return false;
        }
        done += got;
    }
    return true;
}
