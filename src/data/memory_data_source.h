// MemoryDataSource: a data source over bytes in memory that it borrows (the
// owner keeps them alive for the run). Each read copies the next bytes, as
// many as fit; a read with nothing left fails.
#pragma once

#include "data/data_source.h"

class MemoryDataSource : public DataSource {
  public:
    MemoryDataSource(const void* data, uint32_t size)
        : m_data(static_cast<const unsigned char*>(data)), m_size(data ? size : 0) {}
    ~MemoryDataSource() override;

    bool read(unsigned char* buffer, uint32_t maximum, uint32_t* count) override;
    bool endOfData() override { return m_position >= m_size; }

    uint32_t position() const { return m_position; }

  private:
    const unsigned char* m_data;  // borrowed
    uint32_t m_size;
    uint32_t m_position = 0;
};
