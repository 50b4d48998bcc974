#include "data/pass_through_processor.h"

#include <algorithm>

PassThroughProcessor::~PassThroughProcessor() = default;

int32_t PassThroughProcessor::timeSlice() {
    return m_source ? firstStageSlice() : laterStageSlice();
}

int32_t PassThroughProcessor::firstStageSlice() {
    bool atEnd = m_source->endOfData();
    if (m_inputPending == 0 && !atEnd) {
        uint32_t n = 0;
        if (!readSource(&n)) return -1;
        atEnd = m_source->endOfData();
        m_cursor = m_input;
        m_inputPending = n;
    }
    if (m_inputPending) {
        const uint32_t n = std::min(m_inputPending, sinkRoom());
        if (n) {
            if (!deliver(m_cursor, n)) return -1;
            m_cursor += n;
            m_inputPending -= n;
        }
    }
    if (m_inputPending == 0 && atEnd) passEndOn();
    return 0;
}

int32_t PassThroughProcessor::laterStageSlice() {
    uint32_t room = sinkRoom();
    const unsigned char* first;
    const unsigned char* second;
    uint32_t firstLength, secondLength;
    m_ring.storedRegions(&first, &firstLength, &second, &secondLength);
    if (firstLength + secondLength == 0) {
        if (inputEnded()) passEndOn();
        return 0;
    }
    uint32_t n = std::min(firstLength, room);
    if (n) {
        if (!deliver(first, n)) return -1;
        m_ring.consume(n);
        room -= n;
    }
    // Room left means the first region went out whole; the second follows it.
    n = std::min(secondLength, room);
    if (n) {
        if (!deliver(second, n)) return -1;
        m_ring.consume(n);
    }
    // As a first stage does, pass the end on in the slice that delivered the
    // last bytes, so the final sink learns of it before the run stops.
    if (m_ring.stored() == 0 && inputEnded()) passEndOn();
    return 0;
}
