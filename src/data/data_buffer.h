// DataBuffer: the growable byte buffer that carries binary data (compressed
// and encrypted bytes, converted text, the bytes of a client's byte array).
//
// Promises:
// - The buffer either owns its memory (malloc'd, freed when dropped) or
//   borrows memory owned elsewhere; borrowed memory is never freed and never
//   written: anything that changes the bytes first makes an owned copy.
// - size <= capacity; with no data both are 0. No terminating zero byte.
// - append grows to size + max(n, 20000); appendExact grows to exactly
//   size + n. Sizes beyond 32 bits and failed allocations throw
//   std::bad_alloc, which member boundaries catch.
// - Variants: strings arrive as their UTF-16LE code units, arrays as their
//   raw element bytes (arrays of pointers - strings, variants, objects - give
//   nothing); toVariant gives VT_ARRAY|VT_UI1 or, when empty, VT_NULL.
// - addPadding/removePadding: PKCS #7 style padding for 16-byte blocks.
#pragma once

#include <oleauto.h>

#include <cstdint>

class DataBuffer {
  public:
    static constexpr uint32_t kAppendIncrement = 20000;
    static constexpr uint32_t kPaddingBlock = 16;

    DataBuffer() = default;
    DataBuffer(const DataBuffer&) = delete;
    DataBuffer& operator=(const DataBuffer&) = delete;
    virtual ~DataBuffer();

    const unsigned char* getData() const { return m_data; }
    // Writable bytes; a borrowed buffer becomes an owned copy first.
    unsigned char* mutableData();
    uint32_t getSize() const { return m_size; }
    uint32_t capacity() const { return m_capacity; }
    bool isBorrowed() const { return m_borrowed != 0; }
    bool isEmpty() const { return m_size == 0; }

    // Drops the content (frees owned memory).
    void clear();
    // Keeps the memory, forgets the bytes in use.
    void reset() { m_size = 0; }
    // Takes ownership of a malloc'd block of n bytes.
    void adopt(void* block, uint32_t n);
    // Refers to n bytes owned elsewhere, which must outlive the buffer's use.
    void borrow(const void* block, uint32_t n);
    void copyFrom(const DataBuffer& other);
    void swap(DataBuffer& other);
    // Shrinks the size to n when n is smaller (the memory is kept).
    void shorten(uint32_t n);

    void ensureCapacity(uint32_t n);
    void reallocate(uint32_t n);
    void append(const void* bytes, uint32_t n);
    void appendExact(const void* bytes, uint32_t n);
    void appendString(const OLECHAR* bstr);
    void appendByteArray(const SAFEARRAY* array);
    void appendVariant(const VARIANT* v);

    // Fills *out (taken as uninitialised) with a copy of the bytes.
    void toVariant(VARIANT* out) const;

    void addPadding();
    uint32_t removePadding();

  private:
    // Makes room for n more bytes, growing to size + (exact ? n : max(n, 20000)).
    void makeRoom(uint32_t n, bool exact);

    int32_t m_borrowed = 0;
    unsigned char* m_data = nullptr;
    uint32_t m_size = 0;
    uint32_t m_capacity = 0;
};
