// CommonStrings: the process-wide registry of shared strings (the tag pool).
// intern() returns the registry's own copy of a text and counts one more user;
// release() counts one user less and removes the entry with its last user.
// Every tag text is thus stored once however many nodes carry it. The
// registry is guarded by a mutex, so that trees on different threads can
// share it.
#pragma once

#include <cstdint>

class HashMap;

class CommonStrings {
public:
    CommonStrings();
    CommonStrings(const CommonStrings&) = delete;
    CommonStrings& operator=(const CommonStrings&) = delete;
    virtual ~CommonStrings();

    // The single process-wide registry, created on first use.
    static CommonStrings& instance();

    const char* intern(const char* text);
    void release(const char* text);
    // Users of a text (0 when absent).
    int32_t userCount(const char* text) const;

private:
    HashMap* m_map;
};
