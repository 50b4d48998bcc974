#include "sys/orvalex_object.h"

#include <atomic>

namespace {
// Shared by all threads: objects on different threads still get distinct numbers.
std::atomic<uint32_t> g_nextObjectSerial{100};
}  // namespace

OrvalexObject::OrvalexObject() : m_serial(g_nextObjectSerial.fetch_add(1, std::memory_order_relaxed)) {}
