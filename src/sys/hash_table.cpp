/*
 * Chains entries in one list per bucket; lookup, update and removal all go through findItem, and
 * put's search before inserting keeps each key unique.
 */
#include "sys/hash_table.h"

#include <memory>

// A count below 1 becomes 1, so the modulo in bucketOf never divides by zero.
HashTable::HashTable(int32_t bucketCount)
    : m_bucketCount(bucketCount > 0 ? bucketCount : 1), m_buckets(new OX_List[m_bucketCount]) {}

HashTable::~HashTable() {
    for (int32_t b = 0; b < m_bucketCount; ++b) {
        for (OX_ListItem* item = m_buckets[b].head(); item; item = item->m_next) {
            delete static_cast<Entry*>(item->m_value);
        }
    }
    delete[] m_buckets;
}

OX_ListItem* HashTable::findItem(uint32_t key) const {
    for (OX_ListItem* item = bucketOf(key).head(); item; item = item->m_next) {
        if (static_cast<Entry*>(item->m_value)->key == key) return item;
    }
    return nullptr;
}

void* HashTable::find(uint32_t key) const {
    OX_ListItem* item = findItem(key);
    // Null also comes back for a key stored with a null value.
    return item ? static_cast<Entry*>(item->m_value)->value : nullptr;
}

void HashTable::put(uint32_t key, void* value) {
    if (OX_ListItem* item = findItem(key)) {
        static_cast<Entry*>(item->m_value)->value = value;
        return;
    }
    // Held by unique_ptr so that the entry is freed if pushFront throws.
    auto entry = std::make_unique<Entry>(Entry{key, value});
    bucketOf(key).pushFront(entry.get());
    entry.release();  // the bucket owns it now
}

void HashTable::remove(uint32_t key) {
    OX_ListItem* item = findItem(key);
    if (!item) return;
    delete static_cast<Entry*>(item->m_value);
    bucketOf(key).removeItem(item);
}
