/*
 * Runs the two extraction calls on a watched entry: the constructor attaches the handle as
 * observer, and subjectGone clears the pointer that Copy and Inflate test first.
 */
#include "zip/cls_zip_entry.h"

#include "zip/ox_zip_entry.h"

ClsZipEntry::ClsZipEntry(OX_ZipEntry* entry) : m_entry(entry) {
    if (m_entry) m_entry->attach(this);
}

ClsZipEntry::~ClsZipEntry() = default;

void ClsZipEntry::subjectGone(int32_t) {
    m_entry = nullptr;
}

bool ClsZipEntry::Copy(DataBuffer& out) {
    Context ctx(*this, "Copy");
    if (!m_entry) {
        m_log.logError("Object not initialized");
        return false;
    }
    // The entry logs into this handle's log for the length of the call; the pointer is taken back
    // afterwards because the entry can outlive the handle.
    m_entry->setLog(&m_log);
    const bool ok = m_entry->copyCompressed(out);
    if (!ok) {
        m_log.logError("Cannot copy compressed data");
        m_log.logData("zip_entry", m_entry->fileName());
    }
    m_entry->setLog(nullptr);
    return ok;
}

bool ClsZipEntry::Inflate(DataBuffer& out) {
    Context ctx(*this, "Inflate");
    if (!m_entry) {
        m_log.logError("Object not initialized");
        return false;
    }
    m_entry->setLog(&m_log);
    const bool ok = m_entry->inflate(out);
    if (!ok) {
        m_log.logError("Invalid compressed data to inflate");
        m_log.logData("zip_entry", m_entry->fileName());
    }
    m_entry->setLog(nullptr);
    return ok;
}
