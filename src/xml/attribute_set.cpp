#include "xml/attribute_set.h"

#include <cstring>
#include <string>

#include "sys/ext_int_array.h"
#include "text/string_buffer.h"
#include "xml/xml_output.h"

AttributeSet::~AttributeSet() { removeAll(); }

void AttributeSet::removeAll() {
    delete m_lengths;
    delete m_text;
    m_lengths = nullptr;
    m_text = nullptr;
}

void AttributeSet::add(const char* name, const char* value) {
    if (!name || !*name) return;
    if (!value) value = "";
    addBytes(name, static_cast<int32_t>(std::strlen(name)), value, static_cast<int32_t>(std::strlen(value)));
}

void AttributeSet::addBytes(const char* name, int32_t nameLen, const char* value, int32_t valueLen) {
    if (!name || nameLen <= 0) return;
    if (!value || valueLen < 0) valueLen = 0;
    if (!m_lengths) {
        m_lengths = new ExtIntArray(6, 15);
        m_text = new StringBuffer(static_cast<int32_t>(50));
    }
    m_lengths->append(nameLen);
    m_lengths->append(valueLen);
    m_text->appendBytes(name, nameLen);
    m_text->appendBytes(value, valueLen);
}

int32_t AttributeSet::count() const { return m_lengths ? m_lengths->getSize() / 2 : 0; }

int32_t AttributeSet::offsetOf(int32_t index) const {
    if (index < 0 || index >= count()) return -1;
    const int32_t* len = m_lengths->values();
    int32_t offset = 0;
    for (int32_t i = 0; i < 2 * index; ++i) offset += len[i];
    return offset;
}

const char* AttributeSet::nameBytes(int32_t index, int32_t* len) const {
    int32_t offset = offsetOf(index);
    if (offset < 0) {
        if (len) *len = 0;
        return nullptr;
    }
    if (len) *len = m_lengths->valueAt(2 * index);
    return m_text->getString() + offset;
}

const char* AttributeSet::valueBytes(int32_t index, int32_t* len) const {
    int32_t offset = offsetOf(index);
    if (offset < 0) {
        if (len) *len = 0;
        return nullptr;
    }
    if (len) *len = m_lengths->valueAt(2 * index + 1);
    return m_text->getString() + offset + m_lengths->valueAt(2 * index);
}

bool AttributeSet::nameAt(int32_t index, StringBuffer& out) const {
    out.clear();
    int32_t len = 0;
    const char* p = nameBytes(index, &len);
    if (!p) return false;
    out.appendBytes(p, len);
    return true;
}

bool AttributeSet::valueAt(int32_t index, StringBuffer& out) const {
    out.clear();
    int32_t len = 0;
    const char* p = valueBytes(index, &len);
    if (!p) return false;
    out.appendBytes(p, len);
    return true;
}

bool AttributeSet::pairAt(int32_t index, StringBuffer& nameOut, StringBuffer& valueOut) const {
    nameOut.clear();
    valueOut.clear();
    return nameAt(index, nameOut) && valueAt(index, valueOut);
}

int32_t AttributeSet::findFrom(const char* name, int32_t nameLen, int32_t from, int32_t* offsetOut) const {
    if (!m_lengths || !name || nameLen <= 0) return -1;
    const int32_t* len = m_lengths->values();
    const char* text = m_text->getString();
    int32_t n = count();
    int32_t offset = 0;
    for (int32_t i = 0; i < n; ++i) {
        if (i >= from && len[2 * i] == nameLen && std::memcmp(text + offset, name, static_cast<size_t>(nameLen)) == 0) {
            if (offsetOut) *offsetOut = offset;
            return i;
        }
        offset += len[2 * i] + len[2 * i + 1];
    }
    return -1;
}

bool AttributeSet::valueOf(const char* name, StringBuffer& out) const {
    out.clear();
    if (!name || !*name) return false;
    int32_t offset = 0;
    int32_t i = findFrom(name, static_cast<int32_t>(std::strlen(name)), 0, &offset);
    if (i < 0) return false;
    out.appendBytes(m_text->getString() + offset + m_lengths->valueAt(2 * i), m_lengths->valueAt(2 * i + 1));
    return true;
}

bool AttributeSet::has(const char* name) const {
    if (!name || !*name) return false;
    return findFrom(name, static_cast<int32_t>(std::strlen(name)), 0, nullptr) >= 0;
}

bool AttributeSet::hasWithValue(const char* name, const char* value) const {
    if (!name || !*name || !m_lengths) return false;
    if (!value) value = "";
    int32_t nameLen = static_cast<int32_t>(std::strlen(name));
    size_t valueLen = std::strlen(value);
    for (int32_t from = 0;;) {
        int32_t offset = 0;
        int32_t i = findFrom(name, nameLen, from, &offset);
        if (i < 0) return false;
        int32_t storedLen = m_lengths->valueAt(2 * i + 1);
        if (static_cast<size_t>(storedLen) == valueLen &&
            std::memcmp(m_text->getString() + offset + nameLen, value, valueLen) == 0)
            return true;
        from = i + 1;
    }
}

bool AttributeSet::hasMatching(const char* name, const char* pattern, bool caseSensitive) const {
    if (!name || !*name || !m_lengths) return false;
    if (!pattern) pattern = "";
    int32_t nameLen = static_cast<int32_t>(std::strlen(name));
    // The matcher needs a terminated text: short values go through a fixed
    // buffer, longer ones through a temporary string.
    char shortValue[500];
    std::string longValue;
    for (int32_t from = 0;;) {
        int32_t offset = 0;
        int32_t i = findFrom(name, nameLen, from, &offset);
        if (i < 0) return false;
        const char* bytes = m_text->getString() + offset + nameLen;
        int32_t len = m_lengths->valueAt(2 * i + 1);
        const char* value;
        if (len < static_cast<int32_t>(sizeof shortValue)) {
            std::memcpy(shortValue, bytes, static_cast<size_t>(len));
            shortValue[len] = 0;
            value = shortValue;
        } else {
            longValue.assign(bytes, static_cast<size_t>(len));
            value = longValue.c_str();
        }
        if (wildcardMatch(value, pattern, caseSensitive)) return true;
        from = i + 1;
    }
}

void AttributeSet::remove(const char* name) {
    if (!name || !*name || !m_lengths) return;
    int32_t nameLen = static_cast<int32_t>(std::strlen(name));
    int32_t offset = 0;
    int32_t i = 0;
    while (i < count()) {
        int32_t len = m_lengths->valueAt(2 * i);
        int32_t valueLen = m_lengths->valueAt(2 * i + 1);
        if (len == nameLen && std::memcmp(m_text->getString() + offset, name, static_cast<size_t>(len)) == 0) {
            // Cut the bytes out; the next attribute moves to position i at the same offset.
            m_text->removeChunk(offset, len + valueLen);
            m_lengths->removeAt(2 * i + 1);
            m_lengths->removeAt(2 * i);
        } else {
            offset += len + valueLen;
            ++i;
        }
    }
}

void AttributeSet::update(const char* name, const char* value) {
    if (!name || !*name) return;
    std::string nameCopy(name);
    std::string valueCopy(value ? value : "");
    remove(nameCopy.c_str());
    add(nameCopy.c_str(), valueCopy.c_str());
}

void AttributeSet::write(StringBuffer& out) const {
    int32_t n = count();
    if (n == 0) return;
    const char* text = m_text->getString();
    const int32_t* lengths = m_lengths->values();
    XmlOutput o(out);
    for (int32_t i = 0; i < n; ++i) {
        size_t len = static_cast<size_t>(lengths[2 * i]);
        size_t valueLen = static_cast<size_t>(lengths[2 * i + 1]);
        o.reserve(len + valueLen + 4);
        o.putReserved(' ');
        o.putReserved(text, len);
        o.putReserved("=\"", 2);
        o.putEscaped(text + len, valueLen);
        o.put('"');
        text += len + valueLen;
    }
}
