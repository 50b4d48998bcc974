/*
 * Stores what fits in the ring; a partial write still counts the stored bytes, yet returns false.
 */
#include "data/memory_data_sink.h"

MemoryDataSink::~MemoryDataSink() = default;

bool MemoryDataSink::write(const unsigned char* bytes, uint32_t count) {
    if (count == 0) return true;
    const uint32_t stored = m_ring.write(bytes, count);
    m_totalBytes += stored;
    if (stored) reportProgress(stored);
    return stored == count;
}
