/*
 * Builds entries from caller data and puts them in the container's OX_BuildZip, then gives the
 * caller handles on them. Both append calls go through appendEntry, with a different compressed
 * flag and a different source for the bytes; GetEntryByIndex makes a fresh handle for an entry
 * already stored. These three calls open a logging Context first and turn an exception into a
 * logged error and a null result.
 */
#include "zip/cls_zip.h"

#include <memory>
#include <new>

#include "data/data_buffer.h"
#include "zip/cls_zip_entry.h"
#include "zip/ox_build_zip.h"
#include "zip/ox_data_entry.h"

// A failed allocation of the container leaves m_build null, which entryCount reads as 0 and the
// other methods report as an error.
ClsZip::ClsZip() : m_build(new (std::nothrow) OX_BuildZip()) {}

ClsZip::~ClsZip() {
    delete m_build;
}

int32_t ClsZip::entryCount() const {
    return m_build ? m_build->count() : 0;
}

ClsZipEntry* ClsZip::appendEntry(const char* name, const void* data, uint32_t count,
                                 bool compressed) {
    // Null data with a zero count gets past this test and is refused by the next one as a length
    // error.
    if (!name || (!data && count)) {
        m_log.logError("null parameter");
        return nullptr;
    }
    if (count == 0) {
        m_log.logError("Data length must be > 0");
        return nullptr;
    }
    if (!*name) {
        m_log.logError("No filename was provided");
        return nullptr;
    }
    if (!m_build) {
        m_log.logError("No zip file has been opened.");
        return nullptr;
    }
    std::unique_ptr<OX_DataEntry> entry(new OX_DataEntry(data, count, compressed));
    entry->setFileName(name);
    // The handle is made while the unique_ptr still owns the entry, so a throw here frees the
    // entry.
    std::unique_ptr<ClsZipEntry> handle(new ClsZipEntry(entry.get()));
    m_build->append(entry.release());
    return handle.release();
}

ClsZipEntry* ClsZip::AppendData(const char* name, const void* data, uint32_t count) {
    Context ctx(*this, "AppendData");
    try {
        return appendEntry(name, data, count, false);
    } catch (...) {
        m_log.logError("Unexpected exception");
        return nullptr;
    }
}

ClsZipEntry* ClsZip::AppendCompressed(const char* name, const DataBuffer& data) {
    Context ctx(*this, "AppendCompressed");
    try {
        return appendEntry(name, data.getData(), data.getSize(), true);
    } catch (...) {
        m_log.logError("Unexpected exception");
        return nullptr;
    }
}

ClsZipEntry* ClsZip::GetEntryByIndex(int32_t index) {
    Context ctx(*this, "GetEntryByIndex");
    try {
        if (!m_build) {
            m_log.logError("No zip file has been opened.");
            return nullptr;
        }
        const int32_t count = m_build->count();
        if (index < 0 || index >= count) {
            m_log.logDataInt("index", index);
            m_log.logDataInt("max_index", count - 1);
            m_log.logError("Bad index");
            return nullptr;
        }
        OX_ZipEntry* entry = m_build->entryAt(index);
        if (!entry) {
            m_log.logDataInt("index", index);
            m_log.logError("No zip entry found at the given index");
            return nullptr;
        }
        return new ClsZipEntry(entry);
    } catch (...) {
        m_log.logError("Unexpected exception");
        return nullptr;
    }
}
