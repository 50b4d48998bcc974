// DataSink: where a pipeline stage delivers its output (the next stage or the
// final destination). write() reports whether every byte was taken;
// freeSpace() tells how much fits now. The stage upstream sets inputEnded
// once no more data will come.
#pragma once

#include <cstdint>

class ProgressMonitor;

class DataSink {
  public:
    DataSink() = default;
    DataSink(const DataSink&) = delete;
    DataSink& operator=(const DataSink&) = delete;
    virtual ~DataSink();

    virtual bool write(const unsigned char* bytes, uint32_t count) = 0;
    virtual uint32_t totalBytes() const { return m_totalBytes; }
    // Bytes accepted but not yet passed on.
    virtual uint32_t pendingBytes() const = 0;
    // Sets *count to the room available now; false when there is none.
    virtual bool freeSpace(uint32_t* count) = 0;

    bool inputEnded() const { return m_inputEnded; }
    void setInputEnded(bool ended) { m_inputEnded = ended; }
    void setProgressMonitor(ProgressMonitor* monitor) { m_monitor = monitor; }

  protected:
    void reportProgress(uint32_t n);

    uint32_t m_totalBytes = 0;
    bool m_inputEnded = false;
    ProgressMonitor* m_monitor = nullptr;  // not owned
};
