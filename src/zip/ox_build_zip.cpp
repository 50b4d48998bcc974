/*
 * Keeps a tail pointer so that append links an entry without walking the list, while entryAt has
 * to step from the head.
 */
#include "zip/ox_build_zip.h"

#include "zip/ox_zip_entry.h"

OX_BuildZip::~OX_BuildZip() {
    OX_ZipEntry* entry = m_first;
    while (entry) {
        // The link lives inside the entry, so it is read before the delete.
        OX_ZipEntry* next = entry->next();
        delete entry;
        entry = next;
    }
}

void OX_BuildZip::append(OX_ZipEntry* entry) {
    if (!entry) return;
    entry->setNext(nullptr);
    if (m_last) {
        m_last->setNext(entry);
    } else {
        m_first = entry;
    }
    m_last = entry;
    ++m_count;
}

OX_ZipEntry* OX_BuildZip::entryAt(int32_t index) const {
    if (index < 0) return nullptr;
    OX_ZipEntry* entry = m_first;
    for (int32_t i = 0; entry && i < index; ++i) entry = entry->next();
    return entry;
}
