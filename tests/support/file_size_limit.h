// FileSizeLimit: while the object lives, the process may write files only up
// to the given size; a write past it fails with EFBIG (SIGXFSZ is ignored
// meanwhile), as a write to a full disk fails. POSIX only.
#pragma once

#include <signal.h>
#include <sys/resource.h>

#include <cerrno>

class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        struct rlimit small = m_saved;
        small.rlim_cur = bytes;
        m_previous = signal(SIGXFSZ, SIG_IGN);
        setrlimit(RLIMIT_FSIZE, &small);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    // Lifts the limit again, keeping errno.
    ~FileSizeLimit() {
        const int error = errno;
        setrlimit(RLIMIT_FSIZE, &m_saved);
        signal(SIGXFSZ, m_previous);
        errno = error;
    }

  private:
    struct rlimit m_saved;
    void (*m_previous)(int);
};
