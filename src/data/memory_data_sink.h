// MemoryDataSink: a sink that keeps what it is given in its own ring
// (StreamingBuffer) until someone takes it out. A write stores as many bytes
// as fit, counts and reports them, and succeeds only when all of them fit.
#pragma once

#include "data/data_sink.h"
#include "data/streaming_buffer.h"

class MemoryDataSink : public DataSink {
  public:
    explicit MemoryDataSink(int32_t ringCapacity) { m_ring.initialise(ringCapacity); }
    ~MemoryDataSink() override;

    bool write(const unsigned char* bytes, uint32_t count) override;
    uint32_t pendingBytes() const override { return m_ring.stored(); }
    bool freeSpace(uint32_t* count) override {
        if (count) *count = m_ring.freeBytes();
        return m_ring.freeBytes() > 0;
    }

    StreamingBuffer& ring() { return m_ring; }
    const StreamingBuffer& ring() const { return m_ring; }

  protected:
    StreamingBuffer m_ring;
};
