// OX_ZipEntry: one named entry of a zip container. It yields its data
// compressed (a raw deflate stream) or uncompressed, appending to a buffer;
// its data paths record failures in the log that the handle working on it
// points it at. As a Subject it tells the handles watching it when it dies.
#pragma once

#include <cstdint>

#include "sys/subject_observer.h"
#include "text/string_buffer.h"

class DataBuffer;
class LogBase;

class OX_ZipEntry : public Subject {
  public:
    static constexpr int32_t kMethodDeflate = 8;

    OX_ZipEntry() = default;
    ~OX_ZipEntry() override;

    // Appends the entry's data, compressed, to out.
    virtual bool copyCompressed(DataBuffer& out) = 0;
    // Appends the entry's data, uncompressed, to out.
    virtual bool inflate(DataBuffer& out) = 0;

    const char* fileName() const { return m_fileName.getString(); }
    void setFileName(const char* name) { m_fileName.setString(name); }
    int32_t compressionMethod() const { return m_compressionMethod; }
    void setLog(LogBase* log) { m_log = log; }
    LogBase* log() const { return m_log; }
    OX_ZipEntry* next() const { return m_next; }
    void setNext(OX_ZipEntry* next) { m_next = next; }

  protected:
    StringBuffer m_fileName;
    int32_t m_compressionMethod = kMethodDeflate;
    LogBase* m_log = nullptr;  // not owned
    OX_ZipEntry* m_next = nullptr;
};
