/*
 * Owns up to two buffers and leaves a part null while it is absent, so reading allocates nothing
 * and the buffer accessors create a missing part on demand.
 */
#include "text/string_pair.h"

#include <memory>

#include "text/string_buffer.h"

StringPair::StringPair(const char* name, const char* value) {
    // Held by a smart pointer so the name is freed if allocating the value throws.
    std::unique_ptr<StringBuffer> ownName(name && *name ? new StringBuffer(name) : nullptr);
    if (value && *value) m_value = new StringBuffer(value);
    m_name = ownName.release();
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
