// AttributeSet: the ordered attributes of one node, kept in two parts: the
// byte lengths of names and values (two entries per attribute) and all their
// bytes concatenated, so that a node with many attributes costs two
// allocations. Duplicate names are allowed and lookups find the first; names
// are never empty and compare byte for byte, case-sensitively.
#pragma once

#include <cstdint>

class ExtIntArray;
class StringBuffer;

class AttributeSet {
public:
    AttributeSet() = default;
    AttributeSet(const AttributeSet&) = delete;
    AttributeSet& operator=(const AttributeSet&) = delete;
    virtual ~AttributeSet();

    // A null or empty name adds nothing; a null value counts as empty.
    void add(const char* name, const char* value);
    void addBytes(const char* name, int32_t nameLen, const char* value, int32_t valueLen);
    int32_t count() const;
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

    // Direct views of attribute i (index in range), for searches and sorting.
    const char* nameBytes(int32_t index, int32_t* len) const;
    const char* valueBytes(int32_t index, int32_t* len) const;

private:
    // Offset of the name of attribute index; -1 when out of range.
    int32_t offsetOf(int32_t index) const;
    // Index of the first attribute named name at or after from, and its offset.
    int32_t findFrom(const char* name, int32_t nameLen, int32_t from, int32_t* offsetOut) const;

    ExtIntArray* m_lengths = nullptr;
    StringBuffer* m_text = nullptr;
};
