// CommonStrings: the process-wide registry of shared strings (the tag pool).
// intern() returns the registry's own copy of a text and counts one more user;
// release() counts one user less and removes the entry with its last user.
// Every tag text is thus stored once however many nodes carry it. The
// registry is guarded by a mutex, so that trees on different threads can
// share it.
//
// The entries live in an open-addressing table that doubles as it fills:
// each entry is one block holding its count, its hash and its text, so that
// millions of distinct names cost one allocation and about one probe each.
//
// A caller that creates many users at once (the parser) may keep a text it
// holds one use of and count further users itself; addUsers() then hands the
// registry the number in one step. Until then no user may be released.
#pragma once

#include <cstddef>
#include <cstdint>

class CommonStrings {
public:
    CommonStrings();
    CommonStrings(const CommonStrings&) = delete;
    CommonStrings& operator=(const CommonStrings&) = delete;
    virtual ~CommonStrings();

    // The single process-wide registry, created on first use.
    static CommonStrings& instance();

    const char* intern(const char* text);
    // The same for the length bytes at text (which need no terminator).
    const char* internBytes(const char* text, int32_t length);
    void release(const char* text);
    // Users of a text (0 when absent).
    int32_t userCount(const char* text) const;
    // For n registry copies own[i]: adds delta[i] users (a negative delta
    // releases that many; the entry goes with its last user). One lock for all.
    void addUsers(const char* const* own, const int32_t* delta, size_t n);

private:
    struct Entry;
    Entry* findLocked(const char* text, size_t length, uint32_t hash, size_t* slotOut) const;
    void removeAt(size_t slot);
    void grow();
    void releaseLocked(const char* own, int32_t count);

    Entry** m_slots;
    size_t m_mask;  // slot count - 1 (a power of two)
    size_t m_size = 0;
};
