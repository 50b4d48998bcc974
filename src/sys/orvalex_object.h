// OrvalexObject: the common base of most classes of the component. It gives
// every object a virtual destructor, so that containers can delete what they
// own through one base, and a serial number from a process-wide counter that
// starts at 100. The serial number is informational; nothing checks it.
#pragma once

#include <cstdint>

class OrvalexObject {
public:
    OrvalexObject();
    OrvalexObject(const OrvalexObject&) = delete;
    OrvalexObject& operator=(const OrvalexObject&) = delete;
    virtual ~OrvalexObject() = default;

    uint32_t objectSerial() const { return m_serial; }

private:
    uint32_t m_serial;
};
