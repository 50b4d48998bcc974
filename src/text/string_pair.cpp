#include "text/string_pair.h"

#include "text/string_buffer.h"

StringPair::StringPair(const char* name, const char* value) {
    if (name && *name) m_name = new StringBuffer(name);
    try {
        if (value && *value) m_value = new StringBuffer(value);
    } catch (...) {
        delete m_name;
        throw;
    }
}

StringPair::~StringPair() {
    delete m_name;
    delete m_value;
}

const char* StringPair::name() const {
    return m_name ? m_name->getString() : "";
}
const char* StringPair::value() const {
    return m_value ? m_value->getString() : "";
}

StringBuffer& StringPair::nameBuffer() {
    if (!m_name) m_name = new StringBuffer(static_cast<int32_t>(50));
    return *m_name;
}

StringBuffer& StringPair::valueBuffer() {
    if (!m_value) m_value = new StringBuffer(static_cast<int32_t>(100));
    return *m_value;
}
