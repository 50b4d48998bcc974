// OX_DataEntry: a zip entry whose data lives in memory, in a buffer that owns
// a copy of it. The data is either plain bytes, compressed on the way out, or
// already a raw deflate stream, inflated on the way out (and never examined
// before).
#pragma once

#include "data/data_buffer.h"
#include "zip/ox_zip_entry.h"

class OX_DataEntry : public OX_ZipEntry {
  public:
    OX_DataEntry(const void* data, uint32_t count, bool compressed);
    ~OX_DataEntry() override;

    bool copyCompressed(DataBuffer& out) override;
    bool inflate(DataBuffer& out) override;

    bool isCompressed() const { return m_compressed; }
    const DataBuffer& data() const { return m_data; }

  private:
    bool m_compressed;
    DataBuffer m_data;
};
