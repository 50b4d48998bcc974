/*
 * Keeps bytes in a circular array with separate read and write positions. Writing moves bytes from
 * free to stored and consuming moves them back, while storedRegions() exposes them without copying
 * or releasing them.
 */
#include "data/streaming_buffer.h"

#include <algorithm>
#include <cstring>

StreamingBuffer::~StreamingBuffer() {
    delete[] m_storage;
}

void StreamingBuffer::initialise(int32_t capacity) {
    delete[] m_storage;
    m_storage = nullptr;
    m_capacity = m_free = m_writePosition = m_stored = m_readPosition = 0;
    if (capacity <= 0) return;
    m_storage = new unsigned char[static_cast<uint32_t>(capacity)];
    m_capacity = m_free = static_cast<uint32_t>(capacity);
}

uint32_t StreamingBuffer::write(const unsigned char* bytes, uint32_t n) {
    const uint32_t k = std::min(n, m_free);
    if (k == 0 || !bytes) return 0;
    // An empty ring restarts at offset 0, so the new bytes form a single region.
    if (m_stored == 0) {
        std::memcpy(m_storage, bytes, k);
        m_readPosition = 0;
        m_writePosition = k == m_capacity ? 0 : k;
    } else if (m_readPosition > m_writePosition) {
        // The free gap lies between the two positions and k is at most its size, so one copy is
        // enough.
        std::memcpy(m_storage + m_writePosition, bytes, k);
        m_writePosition += k;
    } else {
        // With capacity 10, write position 8 and k 5, two bytes go to the end, three to the start,
        // and the position becomes 13 - 10 = 3.
        const uint32_t tail = std::min(k, m_capacity - m_writePosition);
        std::memcpy(m_storage + m_writePosition, bytes, tail);
        std::memcpy(m_storage, bytes + tail, k - tail);
        m_writePosition += k;
        if (m_writePosition >= m_capacity) m_writePosition -= m_capacity;
    }
    m_stored += k;
    m_free -= k;
    return k;
}

void StreamingBuffer::storedRegions(const unsigned char** first, uint32_t* firstLength,
                                    const unsigned char** second, uint32_t* secondLength) const {
    const uint32_t head = std::min(m_stored, m_capacity - m_readPosition);
    *first = m_stored ? m_storage + m_readPosition : nullptr;
    *firstLength = head;
    *second = m_stored > head ? m_storage : nullptr;
    *secondLength = m_stored - head;
}

void StreamingBuffer::consume(uint32_t n) {
    const uint32_t k = std::min(n, m_stored);
    m_readPosition += k;
    // One subtraction is enough, since k never exceeds the capacity.
    if (m_readPosition >= m_capacity) m_readPosition -= m_capacity;
    m_stored -= k;
    m_free += k;
}
