// OX_BuildZip: the entry list of a zip container, a singly linked list in
// the order the entries were added. It owns the entries and destroys them,
// first to last, with itself.
#pragma once

#include <cstdint>

class OX_ZipEntry;

class OX_BuildZip {
  public:
    OX_BuildZip() = default;
    OX_BuildZip(const OX_BuildZip&) = delete;
    OX_BuildZip& operator=(const OX_BuildZip&) = delete;
    virtual ~OX_BuildZip();

    // Takes ownership of entry and links it last.
    void append(OX_ZipEntry* entry);
    // The entry at position index (0 = first added), or null.
    OX_ZipEntry* entryAt(int32_t index) const;
    int32_t count() const { return m_count; }
    OX_ZipEntry* first() const { return m_first; }

  private:
    OX_ZipEntry* m_first = nullptr;
    OX_ZipEntry* m_last = nullptr;
    int32_t m_count = 0;
};
