// CommonStrings: the process-wide registry of shared strings (the tag pool).
// intern() returns the registry's own copy of a text and counts one more user;
// release() counts one user less and removes the entry with its last user.
// Every tag text is thus stored once however many nodes carry it. The
// registry is guarded by a mutex, so that trees on different threads can
// share it.
//
// The entries live in an open-addressing table that doubles as it fills:
// each entry is one block holding its count and its text, and the table
// keeps each entry's hash, so that millions of distinct names cost one
// allocation and about one probe each.
//
// A caller that creates many users at once (the parser) may keep a text it
// holds one use of and count further users itself; addUsers() then hands the
// registry the number in one step. Until then no user may be released.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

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
    // release() of a registry copy itself (what intern() returned): only the
    // last user's release needs to look the text up.
    void releaseOwn(const char* own);
    // Users of a text (0 when absent).
    int32_t userCount(const char* text) const;
    // The length of a registry copy (what intern() returned), kept just
    // before its text.
    static size_t lengthOf(const char* own) {
        uint32_t length;
        std::memcpy(&length, own - sizeof length, sizeof length);
        return length;
    }
    // The registry's copy of a text, counting no user; null when no one uses
    // the text. The copy may go as soon as its last user releases it, so a
    // caller only compares it with copies it knows to be in use (the tags of
    // a tree it holds): no such copy can then be at that address.
    const char* registered(const char* text) const;
    // For n registry copies own[i]: adds delta[i] users (a negative delta
    // releases that many; the entry goes with its last user). One lock for all.
    void addUsers(const char* const* own, const int32_t* delta, size_t n);

    // The hash the registry files a text under (FNV-1a with a final mix, so
    // that its low bits serve as a slot number), for callers that keep their
    // own table of registry copies.
    static uint32_t hashBytes(const char* text, size_t length) {
        uint32_t h = 2166136261u;
        const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
        for (size_t i = 0; i < length; ++i) h = (h ^ p[i]) * 16777619u;
        h ^= h >> 16;
        h *= 0x85ebca6bu;
        h ^= h >> 13;
        h *= 0xc2b2ae35u;
        h ^= h >> 16;
        return h;
    }

  private:
    struct Entry;
    // A slot keeps the hash beside the entry, so that probing and growing
    // never read an entry that is not the one looked for.
    struct Slot {
        Entry* entry;
        uint32_t hash;
    };
    Entry* findLocked(const char* text, size_t length, uint32_t hash, size_t* slotOut) const;
    void removeAt(size_t slot);
    void grow();
    void releaseLocked(const char* own, int32_t count);

    Slot* m_slots;
    size_t m_mask;  // slot count - 1 (a power of two)
    size_t m_size = 0;
};
