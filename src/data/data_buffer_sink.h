// DataBufferSink: the final sink that appends everything it is given to a
// DataBuffer it borrows. It always reports room (0x7FFFFFFF bytes), keeps
// nothing pending, and neither counts nor reports progress.
//
// A sink may be given a size limit for its target: a write that would grow
// the target beyond it fails and takes nothing (this bounds what a small
// compressed stream can expand to). The target grows geometrically ahead of
// the ordinary append, so many small writes cost linear time.
#pragma once

#include "data/data_sink.h"

class DataBuffer;

class DataBufferSink : public DataSink {
  public:
    static constexpr uint32_t kRoom = 0x7FFFFFFF;
    static constexpr uint32_t kNoLimit = 0xFFFFFFFF;

    explicit DataBufferSink(DataBuffer* target = nullptr, uint32_t sizeLimit = kNoLimit)
        : m_target(target), m_sizeLimit(sizeLimit) {}
    ~DataBufferSink() override;

    void setTarget(DataBuffer* target) { m_target = target; }
    DataBuffer* target() const { return m_target; }
    // True once a write was refused because of the size limit.
    bool limitReached() const { return m_limitReached; }

    bool write(const unsigned char* bytes, uint32_t count) override;
    uint32_t pendingBytes() const override { return 0; }
    bool freeSpace(uint32_t* count) override {
        if (count) *count = kRoom;
        return true;
    }

  private:
    DataBuffer* m_target;  // borrowed
    uint32_t m_sizeLimit;
    bool m_limitReached = false;
};
