// ClsZipEntry: a handle on one entry of a ClsZip. It does not own the entry:
// it watches it (Observer), and when the entry dies with its container the
// handle forgets it, after which every operation fails with "Object not
// initialized". Its owner deletes the handle. Copy appends the entry's data
// compressed, Inflate uncompressed; both log into the handle's own log.
#pragma once

#include "log/cls_base.h"
#include "sys/subject_observer.h"

class DataBuffer;
class OX_ZipEntry;

class ClsZipEntry : public ClsBase, public Observer {
  public:
    explicit ClsZipEntry(OX_ZipEntry* entry);
    ~ClsZipEntry() override;

    bool Copy(DataBuffer& out);
    bool Inflate(DataBuffer& out);

    bool isAttached() const { return m_entry != nullptr; }
    void subjectGone(int32_t notifyArg) override;

  private:
    OX_ZipEntry* m_entry;  // weak
};
