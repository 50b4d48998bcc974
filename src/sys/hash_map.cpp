#include "sys/hash_map.h"

#include <cstring>
#include <memory>

#include "sys/orvalex_object.h"
#include "text/string_buffer.h"

NamedObject::NamedObject(const char* name, OrvalexObject* value)
    : m_name(name ? new StringBuffer(name) : nullptr), m_value(value) {}

NamedObject::~NamedObject() {
    delete m_name;
    delete m_value;
}

const char* NamedObject::name() const {
    return m_name ? m_name->getString() : "";
}

HashMap::HashMap(int32_t bucketCount)
    : m_bucketCount(bucketCount > 0 ? bucketCount : 1), m_buckets(new OX_List[m_bucketCount]) {}

HashMap::~HashMap() {
    for (int32_t b = 0; b < m_bucketCount; ++b) {
        for (OX_ListItem* item = m_buckets[b].head(); item; item = item->m_next) {
            delete static_cast<NamedObject*>(item->m_value);
        }
    }
    delete[] m_buckets;
}

uint32_t HashMap::hashName(const char* name) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(name ? name : "");
    if (!*p) return 0;
    uint32_t h = *p++ % 65521u;
    for (; *p; ++p) h = (h * 257u + *p) % 65521u;
    return h;
}

namespace {
// The mod-65521 hash has only 65521 values, so past that many buckets a
// growing map spreads its names with a 32-bit hash (FNV-1a) instead; below
// it every map keeps the mod-65521 buckets.
constexpr int32_t kNarrowHashValues = 65521;

uint32_t wideHash(const char* name) {
    uint32_t h = 2166136261u;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name ? name : ""); *p; ++p)
        h = (h ^ *p) * 16777619u;
    return h;
}

uint32_t slotOf(const char* name, int32_t bucketCount) {
    const uint32_t h = bucketCount > kNarrowHashValues ? wideHash(name) : HashMap::hashName(name);
    return h % static_cast<uint32_t>(bucketCount);
}
}  // namespace

int32_t HashMap::bucketOf(const char* name) const {
    return static_cast<int32_t>(slotOf(name, m_bucketCount));
}

NamedObject* HashMap::findEntry(const char* name, OX_ListItem** itemOut) const {
    if (!name) name = "";
    OX_List& bucket = m_buckets[bucketOf(name)];
    for (OX_ListItem* item = bucket.head(); item; item = item->m_next) {
        NamedObject* entry = static_cast<NamedObject*>(item->m_value);
        if (std::strcmp(entry->name(), name) == 0) {
            if (itemOut) *itemOut = item;
            return entry;
        }
    }
    return nullptr;
}

OrvalexObject* HashMap::find(const char* name) const {
    NamedObject* entry = findEntry(name, nullptr);
    return entry ? entry->value() : nullptr;
}

const char* HashMap::findWithName(const char* name, OrvalexObject** valueOut) const {
    NamedObject* entry = findEntry(name, nullptr);
    if (valueOut) *valueOut = entry ? entry->value() : nullptr;
    return entry ? entry->name() : nullptr;
}

void HashMap::put(const char* name, OrvalexObject* value) {
    if (!name) name = "";
    NamedObject* entry = findEntry(name, nullptr);
    if (entry) {
        if (entry->value() != value) {
            delete entry->value();
            entry->setValue(value);
        }
        return;
    }
    // Until it is linked in, the entry is freed without its value, which the
    // caller still owns.
    auto withoutValue = [](NamedObject* entry) {
        entry->setValue(nullptr);
        delete entry;
    };
    std::unique_ptr<NamedObject, decltype(withoutValue)> fresh(new NamedObject(name, value),
                                                               withoutValue);
    m_buckets[bucketOf(name)].pushFront(fresh.get());
    fresh.release();
    ++m_size;
    if (m_growable) growIfCrowded();
}

void HashMap::growIfCrowded() {
    // Up to 65521 buckets (one per value of the mod-65521 hash), then on with
    // the wide hash, so that millions of distinct names keep short lists.
    constexpr int32_t kMaxBuckets = 1 << 24;
    if (m_size <= 4 * m_bucketCount || m_bucketCount >= kMaxBuckets) return;
    int32_t grown = m_bucketCount < kNarrowHashValues && m_bucketCount * 8 >= kNarrowHashValues
                        ? kNarrowHashValues
                        : (m_bucketCount * 8 < kMaxBuckets ? m_bucketCount * 8 : kMaxBuckets);
    // Until it replaces them, the old buckets still hold every entry.
    std::unique_ptr<OX_List[]> fresh(new OX_List[grown]);
    for (int32_t b = 0; b < m_bucketCount; ++b) {
        // Relink from the tail so that entries keep their order within a bucket.
        for (OX_ListItem* item = m_buckets[b].tail(); item; item = item->m_prev) {
            NamedObject* entry = static_cast<NamedObject*>(item->m_value);
            fresh[slotOf(entry->name(), grown)].pushFront(entry);
        }
    }
    delete[] m_buckets;
    m_buckets = fresh.release();
    m_bucketCount = grown;
}

void HashMap::remove(const char* name) {
    OX_ListItem* item = nullptr;
    NamedObject* entry = findEntry(name, &item);
    if (!entry) return;
    m_buckets[bucketOf(name ? name : "")].removeItem(item);
    delete entry;
    --m_size;
}
