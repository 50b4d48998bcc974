// GoogleTest's Notification over a Win32 event. GoogleTest's own one needs
// std::mutex and std::condition_variable, which MinGW's win32 thread model
// lacks; with GTEST_HAS_NOTIFICATION_ set it takes this one.
#pragma once

#include <windows.h>

namespace testing {
namespace internal {

class Notification {
  public:
    Notification() : m_event(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {}
    Notification(const Notification&) = delete;
    Notification& operator=(const Notification&) = delete;
    ~Notification() { CloseHandle(m_event); }
    void Notify() { SetEvent(m_event); }
    void WaitForNotification() { WaitForSingleObject(m_event, INFINITE); }

  private:
    HANDLE m_event;
};

}  // namespace internal
}  // namespace testing
