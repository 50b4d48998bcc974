// HttpRequestData: the ordered fields of an HTML form and their encoding as
// an application/x-www-form-urlencoded request body. The request data owns
// its name and value pairs. Names go into the body as they are; values are
// encoded byte by byte: ASCII letters and digits are copied, a space becomes
// '+', and every other byte becomes '%' and two upper-case hex digits.
#pragma once

#include "sys/ext_ptr_array.h"
#include "sys/orvalex_object.h"

class StringBuffer;

class HttpRequestData : public OrvalexObject {
  public:
    HttpRequestData() = default;
    ~HttpRequestData() override;

    // Appends a field; a null name or value counts as empty.
    void addField(const char* name, const char* value);
    int32_t fieldCount() const { return m_fields.getSize(); }
    // Appends "name=value" for every field in order, joined by '&'.
    void body(StringBuffer& out) const;

  private:
    ExtPtrArray m_fields;  // StringPair, owned
};

// Appends value form-encoded (letters and digits kept, space to '+', the rest %XX).
void appendFormEncoded(const char* value, int32_t length, StringBuffer& out);
