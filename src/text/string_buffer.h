// StringBuffer: the growable byte string used everywhere (tags, content,
// attribute values, file names, log lines, whole documents). It holds bytes in
// whatever encoding the caller works in; only the conversions to and from COM
// strings know an encoding, the ANSI code page of the platform.
//
// The block is never null and always NUL-terminated after the used bytes.
// Growth: a new block of length + n + increment bytes, after which the
// increment becomes half the new capacity, at most 500000. Blocks of exactly
// 200 bytes (the default capacity) are recycled through a per-thread pool of
// at most 100 blocks. Allocation failures throw std::bad_alloc, which member
// boundaries catch.
#pragma once

#include <wtypes.h>

#include <cstdint>

#include "sys/orvalex_object.h"

class ExtPtrArray;
class LogBase;

class StringBuffer : public OrvalexObject {
  public:
    static constexpr int32_t kDefaultCapacity = 200;
    static constexpr int32_t kMaxGrowthIncrement = 500000;

    StringBuffer();
    explicit StringBuffer(const char* text);
    explicit StringBuffer(const OLECHAR* wide);
    StringBuffer(const void* bytes, int32_t count, int32_t growthIncrement = 0);
    // Empty, with capacity c (200 when c is 0) and the same growth increment.
    explicit StringBuffer(int32_t capacity);
    ~StringBuffer() override;
    // A new buffer holding a copy of the n bytes, as the bytes constructor
    // makes it (capacity n + 1, growth increment 200), but allocated in one
    // block together with its bytes. Once it grows, its bytes move to a block
    // of their own like any other buffer's.
    static StringBuffer* createSized(const void* bytes, int32_t n) {
        return createSized(bytes, n, nextSerial());
    }
    // With a serial number the caller took from serialCounter().
    static StringBuffer* createSized(const void* bytes, int32_t n, uint32_t serial);
    // The same, built in memory the caller owns: sizeof(StringBuffer) + n + 1
    // bytes, aligned for the object. The caller destroys it in place (it is
    // never deleted) and frees the memory afterwards.
    static StringBuffer* placeSized(void* memory, const void* bytes, int32_t n) {
        return placeSized(memory, bytes, n, nextSerial());
    }
    static StringBuffer* placeSized(void* memory, const void* bytes, int32_t n, uint32_t serial);

    const char* getString() const { return m_data; }
    char* data() { return m_data; }
    int32_t getSize() const { return m_length; }
    int32_t capacity() const { return m_capacity; }
    int32_t growthIncrement() const { return m_growthIncrement; }
    bool isEmpty() const { return m_length == 0; }

    // Appending.
    void append(const char* text);
    void appendChar(char c);
    void appendBytes(const void* bytes, int32_t n);
    void appendBuffer(const StringBuffer& other);
    void appendInt(int32_t value);
    void appendWide(const OLECHAR* wide);
    void appendHexDump(const void* bytes, int32_t n);
    void appendEntityEncoded(const char* bytes, int32_t n);
    void appendErrorText(uint32_t osErrorCode);
    void appendLastError();
    void prepend(const char* text);

    // Replacing content.
    char* clear();
    void setString(const char* text);
    void setBuffer(const StringBuffer& other);
    // Hands the block to the caller, who frees it with std::free.
    char* takeBuffer(int32_t* lengthOut);
    void ensureCapacity(int32_t n);

    // Editing in place.
    void trim();
    void trimRight();
    void removeControlChars();
    // The same on the n bytes at bytes, which have room for a NUL after
    // them: the length left (the NUL follows it).
    static int32_t removeControlChars(char* bytes, int32_t n);
    void removeChar(char c);
    void removeCharFrom(char c, int32_t start);
    void replaceChar(char a, char b);
    bool replaceFirst(const char* find, const char* replacement);
    int32_t replaceAll(const char* find, const char* replacement);
    void toLowerCase();
    void entityEncode();
    void entityEncodeNoQuote();
    void shorten(int32_t n);
    void removeChunk(int32_t index, int32_t count);
    void stripDirectory();

    // Queries.
    char lastChar() const { return m_length > 0 ? m_data[m_length - 1] : 0; }
    char charAt(int32_t index) const { return index >= 0 && index < m_length ? m_data[index] : 0; }
    bool contains(const char* text) const;
    bool containsNoCase(const char* text) const;
    bool equals(const char* text) const;
    bool equalsBuffer(const StringBuffer& other) const;
    int compare(const char* text) const;
    // A new COM string; an empty buffer gives an empty (not null) string.
    BSTR toBstr() const;

    // Splits on any of the delimiter bytes into new buffers that the list owns.
    void split(ExtPtrArray& out, const char* delimiters, bool quotes, bool backslash) const;

    // Appends a whole file; see the file operations' documentation in the .cpp.
    bool loadFromFile(const char* path, bool removeControl, LogBase* log);
    static StringBuffer* createFromFile(const char* path, LogBase* log);

    // Frees every pooled block of the calling thread (library unload).
    static void releaseBlockPool();
    // Blocks currently pooled on the calling thread (for tests and diagnostics).
    static int32_t pooledBlockCount();

    // Sets the length after writing into data() directly (n < capacity).
    void setLength(int32_t n);

  protected:
    // Holds a copy of the n bytes in block, capacity n + 1 bytes that the
    // buffer does not own (it follows the object in the same allocation).
    StringBuffer(char* block, const void* bytes, int32_t n, uint32_t serial);

  private:
    void growFor(int64_t n, bool terminated, bool adjustIncrement);
    void adoptEmptyBlock(int32_t capacity);
    // Frees the block (pool rule), unless it lives inside the object's allocation.
    void releaseOwnBlock();

    // First, so that it fills the base class's tail padding: a buffer is
    // 32 bytes, as many as a node's content needs beside its bytes.
    int32_t m_capacity;
    char* m_data;
    int32_t m_length;
    uint32_t m_growthIncrement : 31;  // at most INT32_MAX
    uint32_t m_blockInline : 1;
};

// Position of the first occurrence of pattern in text, ASCII case-insensitive;
// null when text is null or empty, pattern is null or empty, or nothing matches.
const char* findNoCase(const char* text, const char* pattern);
// Matches text against a pattern in which only '*' is special.
bool wildcardMatch(const char* text, const char* pattern, bool caseSensitive);
// Decimal text of value in a per-thread static buffer, valid until the next call.
const char* intToString(int32_t value);
