// StringPair: a loose name and value pair passed between subsystems (the
// validating parser's attributes, HTTP form fields). Either part may be
// absent and then reads as "".
#pragma once

#include "sys/orvalex_object.h"

class StringBuffer;

class StringPair : public OrvalexObject {
  public:
    // Copies each of name and value only when it is not empty.
    StringPair(const char* name, const char* value);
    ~StringPair() override;

    const char* name() const;
    const char* value() const;
    // The buffers to write into, created empty when missing.
    StringBuffer& nameBuffer();
    StringBuffer& valueBuffer();

  private:
    StringBuffer* m_name = nullptr;
    StringBuffer* m_value = nullptr;
};
