// ZipPipeline: the compressing data path of a zip entry. It runs a pipeline
// of a memory source over the entry's bytes, one DeflateProcessor reading
// through its own 60000-byte input buffer, and a sink appending to the
// destination buffer. Without compression the stage copies the bytes as
// they are. When the run fails, the partial output is taken back out of the
// destination, so a caller never mistakes it for a whole stream.
#pragma once

#include <cstdint>

class DataBuffer;
class LogBase;

class ZipPipeline {
  public:
    static constexpr uint32_t kInputBufferSize = 60000;

    ZipPipeline(const unsigned char* data, uint32_t size, DataBuffer* destination, LogBase* log,
                bool compress)
        : m_data(data),
          m_size(size),
          m_destination(destination),
          m_log(log),
          m_compress(compress) {}
    ZipPipeline(const ZipPipeline&) = delete;
    ZipPipeline& operator=(const ZipPipeline&) = delete;
    virtual ~ZipPipeline() = default;

    bool run();

  private:
    const unsigned char* m_data;  // borrowed
    uint32_t m_size;
    DataBuffer* m_destination;  // borrowed
    LogBase* m_log;             // borrowed
    bool m_compress;
};
