/*
 * Packs attributes into one block and finds them by walking the length entries from the start,
 * adding them up into byte offsets, so a lookup takes time linear in the attribute count. Lookups
 * by index go through offsetOf, those by name through findFrom, and additions through addBytes,
 * which calls reserve before it writes. A set from placeFrom starts with its block right behind
 * the object and moves to a malloc block when it first has to grow; m_blockInline tells the two
 * apart and decides whether the block is freed. The text has no NUL terminators, so a pointer into
 * it is useful only together with its length.
 */
#include "xml/attribute_set.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "sys/small_copy.h"
#include "text/string_buffer.h"
#include "xml/xml_output.h"

namespace {
// The first block of a set that grows by additions: 6 length entries
// (3 attributes) and 50 bytes of text.
constexpr int32_t kFirstEntries = 6;
constexpr int32_t kFirstText = 50;
}  // namespace

void* AttributeSet::operator new(size_t size) {
    return ::operator new(size);
}

// Takes no size, since a set from createFrom occupies more than sizeof(AttributeSet) when its
// block follows it.
void AttributeSet::operator delete(void* p) {
    ::operator delete(p);
}

AttributeSet* AttributeSet::createFrom(const int32_t* lengths, int32_t count, const char* text,
                                       int32_t textLength) {
    if (count <= 0) return new AttributeSet();
    return placeFrom(::operator new(sizeFor(count, textLength)), lengths, count, text, textLength);
}

// Two attributes with 20 bytes of text need 32 + 16 + 20 = 68 bytes where the object takes 32.
size_t AttributeSet::sizeFor(int32_t count, int32_t textLength) {
    return sizeof(AttributeSet) + sizeof(int32_t) * 2 * static_cast<size_t>(count) +
           static_cast<size_t>(textLength);
}

// Copies just the entries and bytes in use, so spare capacity is dropped and the copy's first
// addition has to grow. An empty set yields one without a block.
AttributeSet* AttributeSet::clone() const {
    return createFrom(lengths(), count(), text(), m_textLength);
}

AttributeSet* AttributeSet::placeFrom(void* memory, const int32_t* lengths, int32_t count,
                                      const char* text, int32_t textLength) {
    size_t lengthBytes = sizeof(int32_t) * 2 * static_cast<size_t>(count);
    // The global placement form is spelled out because the class's own operator new hides it.
    AttributeSet* set = ::new (memory) AttributeSet();
    set->m_block = static_cast<char*>(memory) + sizeof(AttributeSet);
    set->m_blockInline = 1;
    set->m_entries = 2 * count;
    // The capacity has to be set before text() is called below, as it determines where the text
    // starts.
    set->m_entryCapacity = 2 * count;
    set->m_textLength = textLength;
    set->m_textCapacity = textLength;
    copyBytes(set->m_block, lengths, lengthBytes);
    copyBytes(set->text(), text, static_cast<size_t>(textLength));
    return set;
}

AttributeSet::~AttributeSet() {
    removeAll();
}

// An inline block is merely forgotten, because its memory belongs to the set's allocation. The set
// stays usable: the next addition allocates a new block.
void AttributeSet::removeAll() {
    if (!m_blockInline) std::free(m_block);
    m_block = nullptr;
    m_blockInline = 0;
    m_entries = m_entryCapacity = m_textLength = m_textCapacity = 0;
}

// Grows the block (both parts at least by half) when the new entries or
// bytes do not fit.
void AttributeSet::reserve(int32_t n) {
    // Entries and text share the block, so a shortage in either one reallocates both; the part
    // that still fits keeps its capacity.
    if (m_entries + 2 <= m_entryCapacity &&
        static_cast<int64_t>(m_textLength) + n <= m_textCapacity)
        return;
    int64_t entries = m_entryCapacity;
    // With 6 of 6 entries used this picks max(6, 9, 8) = 9. With 45 of 50 text bytes used and 10
    // more wanted, the text gets max(50, 75, 55) = 75.
    if (m_entries + 2 > entries)
        entries = std::max<int64_t>({kFirstEntries, entries + entries / 2, m_entries + 2});
    int64_t textRoom = m_textCapacity;
    if (static_cast<int64_t>(m_textLength) + n > textRoom)
        textRoom = std::max<int64_t>(
            {kFirstText, textRoom + textRoom / 2, static_cast<int64_t>(m_textLength) + n});
    // The text limit is what the 31-bit capacity field can hold. Both throws come before any
    // member changes, so a failed addition leaves the set as it was.
    if (entries > INT32_MAX / 8 || textRoom > INT32_MAX) throw std::bad_alloc();
    size_t bytes = sizeof(int32_t) * static_cast<size_t>(entries) + static_cast<size_t>(textRoom);
    char* fresh = static_cast<char*>(std::malloc(bytes));
    if (!fresh) throw std::bad_alloc();
    if (m_block) {
        std::memcpy(fresh, m_block, sizeof(int32_t) * static_cast<size_t>(m_entries));
        // The text moves to a new offset because it starts after the entry capacity, not after the
        // entries in use. text() still needs the old capacity here, so the members are updated
        // afterwards.
        std::memcpy(fresh + sizeof(int32_t) * static_cast<size_t>(entries), text(),
                    static_cast<size_t>(m_textLength));
        if (!m_blockInline) std::free(m_block);
    }
    m_block = fresh;
    m_blockInline = 0;
    m_entryCapacity = static_cast<int32_t>(entries);
    m_textCapacity = static_cast<int32_t>(textRoom);
}

void AttributeSet::add(const char* name, const char* value) {
    if (!name || !*name) return;
    if (!value) value = "";
    addBytes(name, static_cast<int32_t>(std::strlen(name)), value,
             static_cast<int32_t>(std::strlen(value)));
}

void AttributeSet::addBytes(const char* name, int32_t nameLen, const char* value,
                            int32_t valueLen) {
    if (!name || nameLen <= 0) return;
    if (!value || valueLen < 0) valueLen = 0;
    // Summed in 64 bits so that the int32_t additions below cannot overflow.
    if (static_cast<int64_t>(nameLen) + valueLen > INT32_MAX) throw std::bad_alloc();
    // The name or value may point into our own block, which growing frees.
    const char* own = m_block ? text() : nullptr;
    // If either argument lies in the block, both are copied before reserve can free it.
    bool fromSelf = own && ((name >= own && name < own + m_textLength) ||
                            (valueLen > 0 && value >= own && value < own + m_textLength));
    if (fromSelf) {
        std::string copy(name, static_cast<size_t>(nameLen));
        copy.append(value, static_cast<size_t>(valueLen));
        reserve(nameLen + valueLen);
        std::memcpy(text() + m_textLength, copy.data(), copy.size());
    } else {
        reserve(nameLen + valueLen);
        std::memcpy(text() + m_textLength, name, static_cast<size_t>(nameLen));
        if (valueLen > 0)
            std::memcpy(text() + m_textLength + nameLen, value, static_cast<size_t>(valueLen));
    }
    // lengths() is fetched after reserve, which may have replaced the block.
    lengths()[m_entries] = nameLen;
    lengths()[m_entries + 1] = valueLen;
    m_entries += 2;
    m_textLength += nameLen + valueLen;
}

// Adds the 2 * index entries before the attribute: with lengths 2, 1, 4, 3, attribute 1 starts at
// 2 + 1 = 3.
int32_t AttributeSet::offsetOf(int32_t index) const {
    if (index < 0 || index >= count()) return -1;
    const int32_t* len = lengths();
    int32_t offset = 0;
    for (int32_t i = 0; i < 2 * index; ++i) offset += len[i];
    return offset;
}

// The pointer is valid until the set grows, is cleared or destroyed; a removal may shift other
// bytes under it.
const char* AttributeSet::nameBytes(int32_t index, int32_t* len) const {
    int32_t offset = offsetOf(index);
    if (offset < 0) {
        if (len) *len = 0;
        return nullptr;
    }
    if (len) *len = lengths()[2 * index];
    return text() + offset;
}

const char* AttributeSet::valueBytes(int32_t index, int32_t* len) const {
    int32_t offset = offsetOf(index);
    if (offset < 0) {
        if (len) *len = 0;
        return nullptr;
    }
    if (len) *len = lengths()[2 * index + 1];
    return text() + offset + lengths()[2 * index];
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
    // Both are cleared up front, since valueAt is not reached when nameAt fails.
    nameOut.clear();
    valueOut.clear();
    return nameAt(index, nameOut) && valueAt(index, valueOut);
}

int32_t AttributeSet::findFrom(const char* name, int32_t nameLen, int32_t from,
                               int32_t* offsetOut) const {
    if (!m_block || !name || nameLen <= 0) return -1;
    const int32_t* len = lengths();
    const char* bytes = text();
    int32_t n = count();
    int32_t offset = 0;
    // Starts at 0 even when from is larger, because the offset has to include the attributes
    // skipped.
    for (int32_t i = 0; i < n; ++i) {
        if (i >= from && len[2 * i] == nameLen &&
            std::memcmp(bytes + offset, name, static_cast<size_t>(nameLen)) == 0) {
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
    out.appendBytes(text() + offset + lengths()[2 * i], lengths()[2 * i + 1]);
    return true;
}

bool AttributeSet::has(const char* name) const {
    if (!name || !*name) return false;
    return findFrom(name, static_cast<int32_t>(std::strlen(name)), 0, nullptr) >= 0;
}

bool AttributeSet::hasWithValue(const char* name, const char* value) const {
    if (!name || !*name || !m_block) return false;
    if (!value) value = "";
    int32_t nameLen = static_cast<int32_t>(std::strlen(name));
    size_t valueLen = std::strlen(value);
    // Goes on past a same-named attribute with another value: for a="1" a="2", asking for a with
    // "2" succeeds although valueOf returns "1".
    for (int32_t from = 0;;) {
        int32_t offset = 0;
        int32_t i = findFrom(name, nameLen, from, &offset);
        if (i < 0) return false;
        int32_t storedLen = lengths()[2 * i + 1];
        if (static_cast<size_t>(storedLen) == valueLen &&
            std::memcmp(text() + offset + nameLen, value, valueLen) == 0)
            return true;
        from = i + 1;
    }
}

bool AttributeSet::hasMatching(const char* name, const char* pattern, bool caseSensitive) const {
    if (!name || !*name || !m_block) return false;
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
        const char* bytes = text() + offset + nameLen;
        int32_t len = lengths()[2 * i + 1];
        const char* value;
        // Values of up to 499 bytes fit with their NUL.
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

// Works in place without reallocating, so len and bytes stay valid throughout and the capacities
// are kept.
void AttributeSet::remove(const char* name) {
    if (!name || !*name || !m_block) return;
    int32_t nameLen = static_cast<int32_t>(std::strlen(name));
    int32_t* len = lengths();
    char* bytes = text();
    int32_t offset = 0;
    int32_t i = 0;
    while (i < count()) {
        int32_t n = len[2 * i];
        int32_t valueLen = len[2 * i + 1];
        if (n == nameLen && std::memcmp(bytes + offset, name, static_cast<size_t>(n)) == 0) {
            // Cut the bytes out; the next attribute moves to position i at the same offset.
            int32_t cut = n + valueLen;
            // With lengths 1, 2, 3, 4, removing the first attribute cuts 3 bytes and moves the
            // other 7 down. The count moved relies on the old m_textLength, so that is reduced
            // afterwards.
            std::memmove(bytes + offset, bytes + offset + cut,
                         static_cast<size_t>(m_textLength - offset - cut));
            m_textLength -= cut;
            std::memmove(len + 2 * i, len + 2 * i + 2,
                         sizeof(int32_t) * static_cast<size_t>(m_entries - 2 * i - 2));
            m_entries -= 2;
        } else {
            offset += n + valueLen;
            ++i;
        }
    }
}

void AttributeSet::update(const char* name, const char* value) {
    if (!name || !*name) return;
    // Copied first because remove shifts the text, which would alter arguments that point into it.
    // An updated attribute ends up last: a, b becomes b, a after updating a.
    std::string nameCopy(name);
    std::string valueCopy(value ? value : "");
    remove(nameCopy.c_str());
    add(nameCopy.c_str(), valueCopy.c_str());
}

void AttributeSet::write(StringBuffer& out) const {
    if (count() == 0) return;
    XmlOutput o(out);
    write(o);
}

void AttributeSet::write(XmlOutput& o) const {
    int32_t n = count();
    if (n == 0) return;
    const char* bytes = text();
    const int32_t* len = lengths();
    for (int32_t i = 0; i < n; ++i) {
        size_t nameLen = static_cast<size_t>(len[2 * i]);
        size_t valueLen = static_cast<size_t>(len[2 * i + 1]);
        // The 4 counts the space, the equals sign and two quotes, before any escaping; id="x7"
        // gives 2 + 2 + 4 = 8.
        o.expect(nameLen + valueLen + 4);
        // Covers exactly the three putReserved calls: space, name and the two bytes after it. The
        // value is left out because escaping can lengthen it.
        o.reserve(nameLen + 3);
        o.putReserved(' ');
        o.putReserved(bytes, nameLen);
        o.putReserved("=\"", 2);
        o.putEscaped(bytes + nameLen, valueLen);
        o.put('"');
        bytes += nameLen + valueLen;
    }
}

// Every element with attributes pays for one set object.
static_assert(sizeof(void*) != 8 || sizeof(AttributeSet) == 32, "an attribute set object grew");
