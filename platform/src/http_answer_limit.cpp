/*
 * Holds one process-wide atomic limit; values below zero become 0, and setting returns the
 * previous one.
 */
#include <atomic>

#include "orvalex_platform.h"

namespace {
std::atomic<int64_t> g_answerLimit{0};
}  // namespace

int64_t OrvalexSetHttpAnswerLimit(int64_t maxBytes) {
    return g_answerLimit.exchange(maxBytes > 0 ? maxBytes : 0);
}

int64_t OrvalexHttpAnswerLimit(void) {
    return g_answerLimit.load();
}
