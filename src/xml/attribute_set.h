// AttributeSet: the ordered attributes of one node, kept in two parts: the
// byte lengths of names and values (two entries per attribute) and all their
// bytes concatenated. Both parts share one block, and a set made whole by
// the parser (createFrom) shares that block with the set itself, so that a
// node's attributes cost one allocation. Duplicate names are allowed and
// lookups find the first; names are never empty and compare byte for byte,
// case-sensitively.
#pragma once

#include <cstddef>
#include <cstdint>

class StringBuffer;
class XmlOutput;

class AttributeSet {
  public:
    AttributeSet() : m_textCapacity(0), m_blockInline(0) {}
    AttributeSet(const AttributeSet&) = delete;
    AttributeSet& operator=(const AttributeSet&) = delete;
    virtual ~AttributeSet();

    // A set of count attributes: lengths holds 2 * count entries (name, then
    // value length, each name at least 1 byte) and text their bytes in order.
    // The set and its block are one allocation, sized to fit.
    static AttributeSet* createFrom(const int32_t* lengths, int32_t count, const char* text,
                                    int32_t textLength);
    // The same built in memory the caller owns, of sizeFor(count, textLength)
    // bytes aligned for the object; the caller destroys it in place (it is
    // never deleted) and frees the memory afterwards. count > 0.
    static size_t sizeFor(int32_t count, int32_t textLength);
    static AttributeSet* placeFrom(void* memory, const int32_t* lengths, int32_t count,
                                   const char* text, int32_t textLength);
    // A copy of the set in an allocation of its own.
    AttributeSet* clone() const;
    static void* operator new(size_t size);
    static void operator delete(void* p);

    // A null or empty name adds nothing; a null value counts as empty.
    void add(const char* name, const char* value);
    void addBytes(const char* name, int32_t nameLen, const char* value, int32_t valueLen);
    int32_t count() const { return m_entries / 2; }
    bool nameAt(int32_t index, StringBuffer& out) const;
    bool valueAt(int32_t index, StringBuffer& out) const;
    bool pairAt(int32_t index, StringBuffer& nameOut, StringBuffer& valueOut) const;
    bool valueOf(const char* name, StringBuffer& out) const;
    bool has(const char* name) const;
    bool hasWithValue(const char* name, const char* value) const;
    bool hasMatching(const char* name, const char* pattern, bool caseSensitive = true) const;
    // Removes every attribute with that name, keeping the order of the others.
    void remove(const char* name);
    // Removes every attribute with that name, then appends name = value.
    void update(const char* name, const char* value);
    void removeAll();
    // Appends ' name="value"' for each attribute, the value escaped.
    void write(StringBuffer& out) const;
    // The same through the XML writer's cursor on its output.
    void write(XmlOutput& out) const;

    // Direct views of attribute i (index in range), for searches and sorting.
    // The bytes of all attributes are contiguous, in order.
    const char* nameBytes(int32_t index, int32_t* len) const;
    const char* valueBytes(int32_t index, int32_t* len) const;

  private:
    // Offset of the name of attribute index; -1 when out of range.
    int32_t offsetOf(int32_t index) const;
    // Index of the first attribute named name at or after from, and its offset.
    int32_t findFrom(const char* name, int32_t nameLen, int32_t from, int32_t* offsetOut) const;
    // Makes room for two more length entries and n more bytes of text.
    void reserve(int32_t n);
    const int32_t* lengths() const { return reinterpret_cast<const int32_t*>(m_block); }
    int32_t* lengths() { return reinterpret_cast<int32_t*>(m_block); }
    const char* text() const {
        return m_block + sizeof(int32_t) * static_cast<size_t>(m_entryCapacity);
    }
    char* text() { return m_block + sizeof(int32_t) * static_cast<size_t>(m_entryCapacity); }

    // The block: m_entryCapacity length entries, then m_textCapacity bytes.
    char* m_block = nullptr;
    int32_t m_entries = 0;  // length entries in use (two per attribute)
    int32_t m_entryCapacity = 0;
    int32_t m_textLength = 0;
    uint32_t m_textCapacity : 31;  // at most INT32_MAX
    uint32_t m_blockInline : 1;    // the block follows the set in its allocation
};
