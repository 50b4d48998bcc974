// RefCountedObject: an intrusive reference count (0 after construction).
// RefCountedMarker adds nothing; it is the value type of CommonStrings, where
// the count is the number of users of a shared string.
#pragma once

#include <cstdint>

#include "sys/orvalex_object.h"

class RefCountedObject {
  public:
    RefCountedObject() = default;
    RefCountedObject(const RefCountedObject&) = delete;
    RefCountedObject& operator=(const RefCountedObject&) = delete;
    // Lowers the count; deletes the object when it reaches 0.
    virtual void release() {
        if (m_refCount > 0) --m_refCount;
        if (m_refCount == 0) delete this;
    }
    virtual ~RefCountedObject() = default;

    void addRef() { ++m_refCount; }
    void decRef() {
        if (m_refCount > 0) --m_refCount;
    }
    int32_t refCount() const { return m_refCount; }

  private:
    int32_t m_refCount = 0;
};

class RefCountedMarker : public RefCountedObject, public OrvalexObject {};
