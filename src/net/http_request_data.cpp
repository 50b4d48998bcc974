/*
 * Collects form fields as owned pairs and writes them out as one request body, sending each value
 * through the form encoder.
 */
#include "net/http_request_data.h"

#include <cstring>
#include <memory>

#include "text/string_buffer.h"
#include "text/string_pair.h"

namespace {
bool isAsciiAlnum(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}
}  // namespace

HttpRequestData::~HttpRequestData() {
    m_fields.clearAndDeleteObjects();
}

void HttpRequestData::addField(const char* name, const char* value) {
    // Held by the unique pointer until the append has returned, so a throwing append does not leak
    // the pair.
    auto pair = std::make_unique<StringPair>(name, value);
    m_fields.append(static_cast<OrvalexObject*>(pair.get()));
    pair.release();  // the field list owns it now
}

void HttpRequestData::body(StringBuffer& out) const {
    for (int32_t i = 0; i < m_fields.getSize(); ++i) {
        // Cast back through the same base type that addField stored, which keeps the pointer
        // right.
        const StringPair* pair =
            static_cast<const StringPair*>(static_cast<OrvalexObject*>(m_fields.elementAt(i)));
        if (i > 0) out.appendChar('&');
        out.append(pair->name());
        out.appendChar('=');
        const char* value = pair->value();
        appendFormEncoded(value, static_cast<int32_t>(std::strlen(value)), out);
    }
}

void appendFormEncoded(const char* value, int32_t length, StringBuffer& out) {
    static const char kHex[] = "0123456789ABCDEF";
    // Encoded in stack-sized runs so that a long value costs few appends.
    char run[3 * 1024];
    int32_t used = 0;
    for (int32_t i = 0; i < length; ++i) {
        unsigned char c = static_cast<unsigned char>(value[i]);
        if (isAsciiAlnum(c)) {
            run[used++] = static_cast<char>(c);
        } else if (c == ' ') {
            run[used++] = '+';
        } else {
            // The high four bits give the first digit and the low four the second: '/' is 0x2F and
            // becomes "%2F".
            run[used++] = '%';
            run[used++] = kHex[c >> 4];
            run[used++] = kHex[c & 15];
        }
        // One byte adds at most three characters. A run of 3069 can still take them, ending at
        // exactly 3072; from 3070 on it is flushed first.
        if (used > static_cast<int32_t>(sizeof run) - 3) {
            out.appendBytes(run, used);
            used = 0;
        }
    }
    // Writes what is left since the last flush.
    out.appendBytes(run, used);
}
