// RichErrorInfo: publishes a failed call's error summary as the calling
// thread's error information (interface id, source, description), through the
// platform's CreateErrorInfo / SetErrorInfo. When the platform cannot make an
// error object nothing is published.
#pragma once

#include <guiddef.h>

#include "text/string_buffer.h"

class RichErrorInfo {
  public:
    RichErrorInfo() = default;
    virtual ~RichErrorInfo() = default;

    void setInterfaceId(const GUID& iid) { m_iid = iid; }
    // The source is kept, not copied: a text that outlives this object (a
    // class's ProgID).
    void setSource(const char* source) { m_source = source ? source : ""; }
    void publish(const StringBuffer& description);

  private:
    GUID m_iid{};
    const char* m_source = "";
};
