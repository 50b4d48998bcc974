/*
 * Appends each accepted write whole to the borrowed target, and refuses one that would pass the
 * size limit before any byte is copied.
 */
#include "data/data_buffer_sink.h"

#include <algorithm>

#include "data/data_buffer.h"

DataBufferSink::~DataBufferSink() = default;

bool DataBufferSink::write(const unsigned char* bytes, uint32_t count) {
    if (!m_target) return false;
    if (count == 0) return true;
    if (!bytes) return false;
    // Summed in 64 bits, so two 32-bit sizes cannot wrap and slip under the limit.
    const uint64_t needed = uint64_t(m_target->getSize()) + count;
    if (needed > m_sizeLimit || needed > UINT32_MAX) {
        m_limitReached = true;
        return false;
    }
    if (needed > m_target->capacity()) {
        // Doubling keeps a long run of small appends linear.
        uint64_t grown = std::max<uint64_t>(needed, uint64_t(m_target->capacity()) * 2);
        // With capacity 600 and limit 1000, the doubled 1200 is cut to 1000.
        grown = std::min<uint64_t>(grown, std::min<uint64_t>(m_sizeLimit, UINT32_MAX));
        m_target->ensureCapacity(static_cast<uint32_t>(grown));
    }
    m_target->append(bytes, count);
    return true;
}
