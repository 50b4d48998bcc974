// ComModule: the server's count of live objects and explicit locks, which
// DllCanUnloadNow answers from. Interlocked, as objects may live on several
// threads.
#pragma once

#include <cstdint>

namespace ComModule {
void objectCreated();
void objectDestroyed();
void lockServer(bool lock);
int32_t liveObjects();
int32_t serverLocks();
}  // namespace ComModule
