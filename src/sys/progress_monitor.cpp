#include "sys/progress_monitor.h"

#include <climits>

#include "sys/fire_com_event.h"

ProgressMonitor::ProgressMonitor(FireComEvent* sink, int32_t context1, int32_t context2,
                                 uint32_t total)
    : m_total(total), m_context1(context1), m_context2(context2), m_sink(sink) {}

void ProgressMonitor::begin(uint32_t total) {
    m_total = total;
    m_done = 0;
}

void ProgressMonitor::setPosition(uint32_t value) {
    moveTo(value);
}

void ProgressMonitor::advance(uint32_t delta) {
    moveTo(static_cast<uint64_t>(m_done) + delta);
}

void ProgressMonitor::finish() {
    if (m_done != m_total) advance(m_total - m_done);
}

int32_t ProgressMonitor::percentOf(uint32_t done, uint32_t total) {
    if (total == 0) return 100;
    while (total > 1000000) {
        total /= 10;
        done /= 10;
    }
    uint64_t percent = static_cast<uint64_t>(done) * 100 / total;
    return percent > INT32_MAX ? INT32_MAX : static_cast<int32_t>(percent);
}

void ProgressMonitor::moveTo(uint64_t done) {
    int32_t before = percentOf(m_done, m_total);
    m_done = done > m_total ? m_total : static_cast<uint32_t>(done);
    if (!m_sink) return;
    int32_t after = percentOf(m_done, m_total);
    if (after > before) m_sink->progress(m_context1, m_context2, after);
}
