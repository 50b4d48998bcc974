// OsMutex and OsRecursiveMutex: the locks that guard process-wide state.
// They are std::mutex and std::recursive_mutex wherever the C++ library has
// them. MinGW's win32 thread model has neither, and there they are a Win32
// slim reader/writer lock and a critical section with the same lock() and
// unlock(), so std::lock_guard works with either.
#pragma once

#include <mutex>

#if defined(_WIN32) && defined(__GLIBCXX__) && !defined(_GLIBCXX_HAS_GTHREADS)
#include <windows.h>

class OsMutex {
  public:
    OsMutex() = default;
    OsMutex(const OsMutex&) = delete;
    OsMutex& operator=(const OsMutex&) = delete;
    void lock() { AcquireSRWLockExclusive(&m_lock); }
    void unlock() { ReleaseSRWLockExclusive(&m_lock); }

  private:
    SRWLOCK m_lock = SRWLOCK_INIT;
};

class OsRecursiveMutex {
  public:
    OsRecursiveMutex() { InitializeCriticalSection(&m_section); }
    ~OsRecursiveMutex() { DeleteCriticalSection(&m_section); }
    OsRecursiveMutex(const OsRecursiveMutex&) = delete;
    OsRecursiveMutex& operator=(const OsRecursiveMutex&) = delete;
    void lock() { EnterCriticalSection(&m_section); }
    void unlock() { LeaveCriticalSection(&m_section); }

  private:
    CRITICAL_SECTION m_section;
};
#else
using OsMutex = std::mutex;
using OsRecursiveMutex = std::recursive_mutex;
#endif
