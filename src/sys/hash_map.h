// HashMap: a string-keyed map that owns its entries (NamedObject), their names
// and their values. The bucket count is fixed at construction; a name's bucket
// is a mod-65521 polynomial hash of its bytes (unsigned), and names compare
// byte for byte, case-sensitively. New entries go to the front of a bucket.
#pragma once

#include <cstdint>

#include "sys/ox_list.h"

class OrvalexObject;
class StringBuffer;

class NamedObject {
  public:
    NamedObject(const char* name, OrvalexObject* value);
    NamedObject(const NamedObject&) = delete;
    NamedObject& operator=(const NamedObject&) = delete;
    virtual ~NamedObject();

    // The name, or "" when it is absent.
    const char* name() const;
    OrvalexObject* value() const { return m_value; }
    void setValue(OrvalexObject* value) { m_value = value; }

  private:
    StringBuffer* m_name;
    OrvalexObject* m_value;
};

class HashMap {
  public:
    explicit HashMap(int32_t bucketCount);
    HashMap(const HashMap&) = delete;
    HashMap& operator=(const HashMap&) = delete;
    virtual ~HashMap();

    OrvalexObject* find(const char* name) const;
    // The map's own copy of the name (null when absent); value through valueOut.
    const char* findWithName(const char* name, OrvalexObject** valueOut) const;
    // Replaces an existing entry's value (deleting the old one unless it is the
    // same object) or adds a new entry.
    void put(const char* name, OrvalexObject* value);
    void remove(const char* name);

    static uint32_t hashName(const char* name);
    int32_t bucketOf(const char* name) const;
    int32_t bucketCount() const { return m_bucketCount; }
    int32_t size() const { return m_size; }
    // Lets the map add buckets as it fills, so that a registry of many
    // distinct names keeps short bucket lists: up to one per value of the
    // mod-65521 hash, and past that with a 32-bit hash.
    void enableGrowth() { m_growable = true; }

  private:
    NamedObject* findEntry(const char* name, OX_ListItem** itemOut) const;
    void growIfCrowded();

    int32_t m_bucketCount;
    OX_List* m_buckets;
    int32_t m_size = 0;
    bool m_growable = false;
};
