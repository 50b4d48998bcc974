/*
 * Inflates one raw deflate stream into a buffer and turns the decoder's count into success or
 * failure.
 */
#include "zip/pipeline_help.h"

#include "data/data_buffer.h"
#include "data/data_buffer_sink.h"
#include "log/log_base.h"
#include "zip/inflate_state2.h"

bool PipelineHelp::inflateInto(const unsigned char* data, uint32_t size, DataBuffer* destination,
                               LogBase* log, uint32_t maxSize) {
    if (!destination) {
        if (log) log->logError("Data buffer object missing when trying to stream into memory");
        return false;
    }
    // The limit covers the whole buffer, so the bytes already in it are added; the 64-bit sum is
    // clamped rather than left to wrap.
    const uint64_t limit = uint64_t(destination->getSize()) + maxSize;
    DataBufferSink sink(destination,
                        limit > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(limit));
    InflateState2 decoder;  // about 34 KB, its window included
    decoder.attachSink(&sink);
    const uint32_t count = decoder.inflate(data, size);
    // A cut-short stream returns a count past size and a failed sink returns 0.
    if (count == size) return true;
    if (log && sink.limitReached()) {
        log->logError("Inflated data exceeds the size limit");
        log->logDataInt("limit", static_cast<int32_t>(maxSize));
    }
    return false;
}
