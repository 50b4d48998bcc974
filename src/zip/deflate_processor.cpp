/*
 * Moves data from the source through zlib to the next stage in small slices. begin sets up the
 * z_stream and clears the counters; timeSlice then reads input if none is pending, compresses once
 * if the last output has gone, and hands on what the sink has room for. m_inputPending tracks
 * input zlib has not taken, and the span from m_passedOn to m_produced in m_output is what still
 * has to go out.
 */
#include "zip/deflate_processor.h"

#include <zlib.h>

#include <algorithm>

#include "data/mem_dealer.h"

DeflateProcessor::DeflateProcessor() : m_output(new unsigned char[kOutputSize]) {}

DeflateProcessor::~DeflateProcessor() {
    endStream();
    delete[] m_output;
}

void DeflateProcessor::endStream() {
    if (!m_stream) return;
    deflateEnd(m_stream);
    delete m_stream;
    m_stream = nullptr;
}

void DeflateProcessor::begin() {
    endStream();
    auto* stream = new z_stream();
    stream->zalloc = &MemDealer::zlibAlloc;
    stream->zfree = &MemDealer::zlibFree;
    stream->opaque = &MemDealer::instance();
    if (deflateInit2(stream, m_level, kMethod, kWindowBits, kMemLevel, kStrategy) != Z_OK) {
        delete stream;  // the slices report the failure
    } else {
        m_stream = stream;
        m_stream->next_out = m_output;
        m_stream->avail_out = m_outputSize;
        m_stream->next_in = nullptr;
        m_stream->avail_in = 0;
    }
    m_flushMode = Z_NO_FLUSH;
    m_cursor = nullptr;
    m_inputPending = 0;
    m_produced = 0;
    m_passedOn = 0;
}

uint32_t DeflateProcessor::pendingBytes() const {
    // The extra 1 keeps the count above zero until zlib has ended the stream: with the ring and
    // input empty, 500 bytes produced and 200 passed on, the result is 301, or 300 once finished.
    return m_ring.stored() + m_inputPending + (m_produced - m_passedOn) + (m_finished ? 0 : 1);
}

int32_t DeflateProcessor::timeSlice() {
    if (!m_stream || !m_source) return -1;
    bool atEnd = m_source->endOfData();
    if (m_inputPending == 0) {
        if (atEnd) {
            m_flushMode = Z_FINISH;
        } else {
            uint32_t n = 0;
            if (!readSource(&n)) return -1;
            atEnd = m_source->endOfData();
            m_inputPending = n;
            m_cursor = m_input;
            m_stream->next_in = const_cast<Bytef*>(m_cursor);
            m_stream->avail_in = n;
            if (atEnd) m_flushMode = Z_FINISH;
        }
    } else if (atEnd) {
        m_flushMode = Z_FINISH;
    }

    // zlib writes from the start of m_output, so calling it before the old bytes have gone would
    // overwrite them.
    const bool outputDrained = m_produced == m_passedOn;
    if (outputDrained && (m_inputPending || (m_flushMode == Z_FINISH && !m_finished))) {
        m_stream->next_out = m_output;
        m_stream->avail_out = m_outputSize;
        const uint32_t inBefore = m_stream->avail_in;
        const int rc = deflate(m_stream, m_flushMode);
        if (rc == Z_STREAM_END) {
            m_finished = true;
            noteWork(1);
        }
        const uint32_t consumed = inBefore - m_stream->avail_in;
        m_cursor += consumed;
        m_inputPending = m_stream->avail_in;
        m_passedOn = 0;
        // This can be 0, since zlib may keep input back; the next slice then goes on reading.
        m_produced = m_outputSize - m_stream->avail_out;
        noteWork(uint64_t(consumed) + m_produced);
    }

    if (m_produced != m_passedOn) {
        const uint32_t n = std::min(sinkRoom(), m_produced - m_passedOn);
        if (n) {
            if (!deliver(m_output + m_passedOn, n)) return -1;
            m_passedOn += n;
            if (m_passedOn == m_produced) m_produced = m_passedOn = 0;
        }
    }

    if (m_produced == m_passedOn && m_inputPending == 0 && atEnd && m_finished) passEndOn();
    return 0;
}
