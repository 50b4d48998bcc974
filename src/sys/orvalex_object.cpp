#include "sys/orvalex_object.h"

#include <atomic>

namespace {
// Shared by all threads: objects on different threads still get distinct numbers.
std::atomic<uint32_t> g_nextObjectSerial{100};
}  // namespace

std::atomic<uint32_t>& OrvalexObject::serialCounter() {
    return g_nextObjectSerial;
}

OrvalexObject::OrvalexObject() : m_serial(nextSerial()) {}
