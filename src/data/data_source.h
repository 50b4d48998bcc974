// DataSource: where the first stage of a data pipeline reads its input.
// read() delivers at most `maximum` bytes and fails when it delivers none;
// endOfData() tells whether anything is left. The source counts what it has
// delivered and, when a progress monitor is set, reports it there.
#pragma once

#include <cstdint>

class ProgressMonitor;

class DataSource {
  public:
    DataSource() = default;
    DataSource(const DataSource&) = delete;
    DataSource& operator=(const DataSource&) = delete;
    virtual ~DataSource();

    virtual bool read(unsigned char* buffer, uint32_t maximum, uint32_t* count) = 0;
    virtual bool endOfData() = 0;

    uint32_t totalDelivered() const { return m_totalDelivered; }
    void setProgressMonitor(ProgressMonitor* monitor) { m_monitor = monitor; }

  protected:
    void reportProgress(uint32_t n);

    uint32_t m_totalDelivered = 0;
    ProgressMonitor* m_monitor = nullptr;  // not owned
};
