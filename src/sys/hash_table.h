// HashTable: an integer-keyed map (bucket = key mod bucket count). It owns its
// entries, not the values they point to.
#pragma once

#include <cstdint>

#include "sys/ox_list.h"

class HashTable {
  public:
    explicit HashTable(int32_t bucketCount);
    HashTable(const HashTable&) = delete;
    HashTable& operator=(const HashTable&) = delete;
    virtual ~HashTable();

    void* find(uint32_t key) const;
    void put(uint32_t key, void* value);
    void remove(uint32_t key);

  private:
    struct Entry {
        uint32_t key;
        void* value;
    };
    OX_ListItem* findItem(uint32_t key) const;
    OX_List& bucketOf(uint32_t key) const {
        return m_buckets[key % static_cast<uint32_t>(m_bucketCount)];
    }

    int32_t m_bucketCount;
    OX_List* m_buckets;
};
