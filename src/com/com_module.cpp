#include "com/com_module.h"

#include <atomic>

namespace {
std::atomic<int32_t> g_objects{0};
std::atomic<int32_t> g_locks{0};
}  // namespace

void ComModule::objectCreated() {
    g_objects.fetch_add(1);
}
void ComModule::objectDestroyed() {
    g_objects.fetch_sub(1);
}
void ComModule::lockServer(bool lock) {
    if (lock) {
        g_locks.fetch_add(1);
        return;
    }
    // An unlock without a lock is ignored: a negative count would hide a
    // later lock from DllCanUnloadNow.
    int32_t locks = g_locks.load();
    while (locks > 0 && !g_locks.compare_exchange_weak(locks, locks - 1)) {
    }
}
int32_t ComModule::liveObjects() {
    return g_objects.load();
}
int32_t ComModule::serverLocks() {
    return g_locks.load();
}
