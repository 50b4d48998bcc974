#include "sys/common_strings.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "sys/os_mutex.h"

namespace {
OsMutex& registryMutex() {
    static OsMutex* m = new OsMutex();  // never destroyed: used until exit
    return *m;
}

uint32_t hashBytes(const char* text, size_t length) {
    uint32_t h = 2166136261u;  // FNV-1a
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    for (size_t i = 0; i < length; ++i) h = (h ^ p[i]) * 16777619u;
    return h;
}

constexpr size_t kInitialSlots = 128;
}  // namespace

// One block per text: the count and hash, then the text and its NUL.
struct CommonStrings::Entry {
    int32_t users;
    uint32_t hash;
    size_t length;
    char text[1];

    static Entry* of(const char* own) {
        return reinterpret_cast<Entry*>(const_cast<char*>(own) - offsetof(Entry, text));
    }
};

CommonStrings::CommonStrings()
    : m_slots(static_cast<Entry**>(std::calloc(kInitialSlots, sizeof(Entry*)))), m_mask(kInitialSlots - 1) {
    if (!m_slots) throw std::bad_alloc();
}

CommonStrings::~CommonStrings() {
    for (size_t i = 0; i <= m_mask; ++i) std::free(m_slots[i]);
    std::free(m_slots);
}

CommonStrings& CommonStrings::instance() {
    // Lives until the process ends; tags may be released by static objects.
    static CommonStrings* registry = new CommonStrings();
    return *registry;
}

// Linear probing: the entry, or null with *slotOut at the free slot where it
// would go.
CommonStrings::Entry* CommonStrings::findLocked(const char* text, size_t length, uint32_t hash,
                                                size_t* slotOut) const {
    size_t slot = hash & m_mask;
    for (;;) {
        Entry* e = m_slots[slot];
        if (!e) break;
        if (e->hash == hash && e->length == length && std::memcmp(e->text, text, length) == 0) break;
        slot = (slot + 1) & m_mask;
    }
    if (slotOut) *slotOut = slot;
    return m_slots[slot];
}

void CommonStrings::grow() {
    size_t count = (m_mask + 1) * 2;
    Entry** fresh = static_cast<Entry**>(std::calloc(count, sizeof(Entry*)));
    if (!fresh) throw std::bad_alloc();
    for (size_t i = 0; i <= m_mask; ++i) {
        Entry* e = m_slots[i];
        if (!e) continue;
        size_t slot = e->hash & (count - 1);
        while (fresh[slot]) slot = (slot + 1) & (count - 1);
        fresh[slot] = e;
    }
    std::free(m_slots);
    m_slots = fresh;
    m_mask = count - 1;
}

// Backward-shift deletion keeps every probe chain unbroken without tombstones.
void CommonStrings::removeAt(size_t slot) {
    std::free(m_slots[slot]);
    m_slots[slot] = nullptr;
    --m_size;
    size_t hole = slot;
    for (size_t next = (slot + 1) & m_mask; m_slots[next]; next = (next + 1) & m_mask) {
        size_t home = m_slots[next]->hash & m_mask;
        // The entry may fill the hole when its home is not in (hole, next].
        bool movable = hole <= next ? (home <= hole || home > next) : (home <= hole && home > next);
        if (movable) {
            m_slots[hole] = m_slots[next];
            m_slots[next] = nullptr;
            hole = next;
        }
    }
}

const char* CommonStrings::intern(const char* text) {
    if (!text) text = "";
    return internBytes(text, static_cast<int32_t>(std::strlen(text)));
}

const char* CommonStrings::internBytes(const char* text, int32_t length) {
    if (!text || length < 0) length = 0;
    size_t n = static_cast<size_t>(length);
    uint32_t hash = hashBytes(text, n);
    std::lock_guard<OsMutex> lock(registryMutex());
    size_t slot = 0;
    Entry* e = findLocked(text, n, hash, &slot);
    if (!e) {
        // Keep the table at most half full, so that probe runs stay short.
        if ((m_size + 1) * 2 > m_mask + 1) {
            grow();
            findLocked(text, n, hash, &slot);
        }
        e = static_cast<Entry*>(std::malloc(offsetof(Entry, text) + n + 1));
        if (!e) throw std::bad_alloc();
        e->users = 0;
        e->hash = hash;
        e->length = n;
        if (n) std::memcpy(e->text, text, n);
        e->text[n] = 0;
        m_slots[slot] = e;
        ++m_size;
    }
    ++e->users;
    return e->text;
}

// Finds the entry by its text (the caller may pass any copy of it).
void CommonStrings::releaseLocked(const char* text, int32_t count) {
    size_t n = std::strlen(text);
    size_t slot = 0;
    Entry* e = findLocked(text, n, hashBytes(text, n), &slot);
    if (!e) return;
    if (e->users <= count) {
        removeAt(slot);
    } else {
        e->users -= count;
    }
}

void CommonStrings::release(const char* text) {
    if (!text) return;
    std::lock_guard<OsMutex> lock(registryMutex());
    releaseLocked(text, 1);
}

void CommonStrings::addUsers(const char* const* own, const int32_t* delta, size_t n) {
    std::lock_guard<OsMutex> lock(registryMutex());
    for (size_t i = 0; i < n; ++i) {
        if (!own[i] || delta[i] == 0) continue;
        if (delta[i] > 0) {
            Entry::of(own[i])->users += delta[i];
        } else {
            releaseLocked(own[i], -delta[i]);
        }
    }
}

int32_t CommonStrings::userCount(const char* text) const {
    if (!text) text = "";
    size_t n = std::strlen(text);
    uint32_t hash = hashBytes(text, n);
    std::lock_guard<OsMutex> lock(registryMutex());
    Entry* e = findLocked(text, n, hash, nullptr);
    return e ? e->users : 0;
}
