// StreamingBuffer: a fixed-size ring of bytes. write() stores as many bytes
// as fit and returns that count; the stored bytes are read in place through
// storedRegions() (two regions when they wrap around the end) and released
// with consume(). Invariant: freeBytes + stored == capacity.
#pragma once

#include <cstdint>

class StreamingBuffer {
  public:
    StreamingBuffer() = default;
    StreamingBuffer(const StreamingBuffer&) = delete;
    StreamingBuffer& operator=(const StreamingBuffer&) = delete;
    virtual ~StreamingBuffer();

    // Drops old storage; a capacity of 0 or less leaves the ring without any.
    void initialise(int32_t capacity);
    uint32_t write(const unsigned char* bytes, uint32_t n);
    void storedRegions(const unsigned char** first, uint32_t* firstLength,
                       const unsigned char** second, uint32_t* secondLength) const;
    void consume(uint32_t n);

    uint32_t capacity() const { return m_capacity; }
    uint32_t freeBytes() const { return m_free; }
    uint32_t stored() const { return m_stored; }
    uint32_t readPosition() const { return m_readPosition; }
    uint32_t writePosition() const { return m_writePosition; }

  private:
    unsigned char* m_storage = nullptr;
    uint32_t m_capacity = 0;
    uint32_t m_free = 0;
    uint32_t m_writePosition = 0;
    uint32_t m_stored = 0;
    uint32_t m_readPosition = 0;
};
