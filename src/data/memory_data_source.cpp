/*
 * Copies successive pieces of the borrowed memory, advancing the position only when bytes are
 * really delivered.
 */
#include "data/memory_data_source.h"

#include <algorithm>
#include <cstring>

MemoryDataSource::~MemoryDataSource() = default;

bool MemoryDataSource::read(unsigned char* buffer, uint32_t maximum, uint32_t* count) {
    // With 100 bytes, position 90 and maximum 64, k is 10.
    uint32_t k = m_position < m_size ? std::min(m_size - m_position, maximum) : 0;
    if (count) *count = k;
    if (k == 0 || !buffer) {
        if (count) *count = 0;
        return false;
    }
    std::memcpy(buffer, m_data + m_position, k);
    m_position += k;
    m_totalDelivered += k;
    reportProgress(k);
    return true;
}
