// ClsZip: an in-memory zip container for one call: it collects named entries
// (plain data, or data that is already a raw deflate stream) and hands out
// ClsZipEntry handles on them, which the caller owns and deletes. It never
// reads or writes a zip file. Failures return null after recording the
// reason in the container's own log; nothing is thrown to the caller.
#pragma once

#include <cstdint>

#include "log/cls_base.h"

class ClsZipEntry;
class DataBuffer;
class OX_BuildZip;

class ClsZip : public ClsBase {
  public:
    ClsZip();
    ~ClsZip() override;

    ClsZipEntry* AppendData(const char* name, const void* data, uint32_t count);
    ClsZipEntry* AppendCompressed(const char* name, const DataBuffer& data);
    ClsZipEntry* GetEntryByIndex(int32_t index);

    int32_t entryCount() const;

  private:
    ClsZipEntry* appendEntry(const char* name, const void* data, uint32_t count, bool compressed);

    OX_BuildZip* m_build;
};
