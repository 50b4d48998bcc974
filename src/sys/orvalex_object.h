// OrvalexObject: the common base of most classes of the component. It gives
// every object a virtual destructor, so that containers can delete what they
// own through one base, and a serial number from a process-wide counter that
// starts at 100. The serial number is informational; nothing checks it.
#pragma once

#include <atomic>
#include <cstdint>

class OrvalexObject {
  public:
    OrvalexObject();
    OrvalexObject(const OrvalexObject&) = delete;
    OrvalexObject& operator=(const OrvalexObject&) = delete;
    virtual ~OrvalexObject() = default;

    uint32_t objectSerial() const { return m_serial; }
    // The process-wide counter the serial numbers come from, and its next number.
    static std::atomic<uint32_t>& serialCounter();
    static uint32_t nextSerial() { return serialCounter().fetch_add(1, std::memory_order_relaxed); }

  protected:
    // An object whose serial number the caller took from serialCounter()
    // (a SerialRun), in the order the objects are made.
    explicit OrvalexObject(uint32_t serial) : m_serial(serial) {}

  private:
    uint32_t m_serial;
};
