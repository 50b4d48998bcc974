/*
 * Keeps one counted copy of each text in a hash table with linear probing, guarded by one mutex
 * that all instances share. Interning looks the text up, adds an entry if it is missing and counts
 * a user; releasing counts down and takes the entry out with its last user. Each entry is a block
 * of its own, so a pointer handed out stays valid while slots move. findLocked, grow, removeAt and
 * releaseLocked take no lock and need the caller to hold it.
 */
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

// Must be a power of two: the mask 127 made from it picks a slot with hash & mask.
constexpr size_t kInitialSlots = 128;
}  // namespace

// One block per text: the count and length, then the text and its NUL.
struct CommonStrings::Entry {
    int32_t users;
    uint32_t length;
    char text[1];

    // Steps back from a text to its block: with the text at offset 8, a copy at address 1008
    // belongs to the entry at 1000. Pass the registry's own copy only; another copy of the text
    // has no entry before it.
    static Entry* of(const char* own) {
        // lengthOf() reads the length right before the text.
        static_assert(offsetof(Entry, text) == offsetof(Entry, length) + sizeof(uint32_t),
                      "the length stands right before the text");
        return reinterpret_cast<Entry*>(const_cast<char*>(own) - offsetof(Entry, text));
    }
};

CommonStrings::CommonStrings()
    : m_slots(static_cast<Slot*>(std::calloc(kInitialSlots, sizeof(Slot)))),
      m_mask(kInitialSlots - 1) {
    if (!m_slots) throw std::bad_alloc();
}

CommonStrings::~CommonStrings() {
    for (size_t i = 0; i <= m_mask; ++i) std::free(m_slots[i].entry);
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
    // Ends because internBytes() keeps at least half of the slots free.
    for (;;) {
        const Slot& s = m_slots[slot];
        if (!s.entry) break;
        if (s.hash == hash && s.entry->length == length &&
            std::memcmp(s.entry->text, text, length) == 0)
            break;
        slot = (slot + 1) & m_mask;
    }
    if (slotOut) *slotOut = slot;
    return m_slots[slot].entry;
}

void CommonStrings::grow() {
    size_t count = (m_mask + 1) * 2;
    Slot* fresh = static_cast<Slot*>(std::calloc(count, sizeof(Slot)));
    if (!fresh) throw std::bad_alloc();
    for (size_t i = 0; i <= m_mask; ++i) {
        if (!m_slots[i].entry) continue;
        // The stored hash gives the new home without reading the text: hash 200 has home 72 in 128
        // slots and home 200 in 256.
        size_t slot = m_slots[i].hash & (count - 1);
        while (fresh[slot].entry) slot = (slot + 1) & (count - 1);
        fresh[slot] = m_slots[i];
    }
    std::free(m_slots);
    m_slots = fresh;
    m_mask = count - 1;
}

// Backward-shift deletion keeps every probe chain unbroken without tombstones.
void CommonStrings::removeAt(size_t slot) {
    std::free(m_slots[slot].entry);
    m_slots[slot] = Slot{nullptr, 0};
    --m_size;
    size_t hole = slot;
    // Walks on to the next free slot. With the hole at 5, an entry at 6 with home 6 stays, while
    // one at 7 with home 5 moves to 5 and makes 7 the hole. Across the table's end, with the hole
    // at 126 and next at 1, home 126 moves but home 127 stays.
    for (size_t next = (slot + 1) & m_mask; m_slots[next].entry; next = (next + 1) & m_mask) {
        size_t home = m_slots[next].hash & m_mask;
        // The entry may fill the hole when its home is not in (hole, next].
        bool movable = hole <= next ? (home <= hole || home > next) : (home <= hole && home > next);
        if (movable) {
            m_slots[hole] = m_slots[next];
            m_slots[next] = Slot{nullptr, 0};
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
    uint32_t hash = CommonStrings::hashBytes(text, n);
    std::lock_guard<OsMutex> lock(registryMutex());
    size_t slot = 0;
    Entry* e = findLocked(text, n, hash, &slot);
    if (!e) {
        // Keep the table at most half full, so that probe runs stay short.
        if ((m_size + 1) * 2 > m_mask + 1) {
            // With 128 slots the 65th text gets here, as 65 * 2 is above 128. Growing changes the
            // mask, so the free slot found before no longer holds and is looked up again.
            grow();
            findLocked(text, n, hash, &slot);
        }
        e = static_cast<Entry*>(std::malloc(offsetof(Entry, text) + n + 1));
        if (!e) throw std::bad_alloc();
        e->users = 0;
        e->length = static_cast<uint32_t>(n);
        if (n) std::memcpy(e->text, text, n);
        e->text[n] = 0;
        m_slots[slot] = Slot{e, hash};
        ++m_size;
    }
    ++e->users;
    return e->text;
}

// Finds the entry by its text (the caller may pass any copy of it).
void CommonStrings::releaseLocked(const char* text, int32_t count) {
    size_t n = std::strlen(text);
    size_t slot = 0;
    Entry* e = findLocked(text, n, CommonStrings::hashBytes(text, n), &slot);
    if (!e) return;
    // A count at or above the users left removes the entry, so none stays behind without users.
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

void CommonStrings::releaseOwn(const char* own) {
    if (!own) return;
    std::lock_guard<OsMutex> lock(registryMutex());
    Entry* e = Entry::of(own);
    if (e->users > 1) {
        --e->users;
        return;
    }
    releaseLocked(own, 1);
}

// Additions go straight to the entry, while releases look the text up. A copy whose last user goes
// here must not come again later in own, because its block is freed by then: with 3 users, a delta
// of -3 does that.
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
    uint32_t hash = CommonStrings::hashBytes(text, n);
    std::lock_guard<OsMutex> lock(registryMutex());
    Entry* e = findLocked(text, n, hash, nullptr);
    return e ? e->users : 0;
}

const char* CommonStrings::registered(const char* text) const {
    if (!text) text = "";
    size_t n = std::strlen(text);
    uint32_t hash = CommonStrings::hashBytes(text, n);
    std::lock_guard<OsMutex> lock(registryMutex());
    Entry* e = findLocked(text, n, hash, nullptr);
    return e ? e->text : nullptr;
}
