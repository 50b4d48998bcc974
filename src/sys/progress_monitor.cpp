/*
 * Turns amounts done into percents, dividing only when the percent can change. Position changes go
 * through moveTo, which clamps to the total and compares with the threshold m_nextAt. When that is
 * reached, settle recomputes percent and threshold together, and a rise goes to the sink.
 */
#include "sys/progress_monitor.h"

#include <climits>
#include <cstdint>

#include "sys/fire_com_event.h"

ProgressMonitor::ProgressMonitor(FireComEvent* sink, int32_t context1, int32_t context2,
                                 uint32_t total)
    : m_total(total), m_context1(context1), m_context2(context2), m_sink(sink) {
    settle();
}

void ProgressMonitor::begin(uint32_t total) {
    m_total = total;
    m_done = 0;
    settle();
}

void ProgressMonitor::setPosition(uint32_t value) {
    moveTo(value);
}

void ProgressMonitor::advance(uint32_t delta) {
    // Widened to 64 bits so a large delta cannot wrap before moveTo clamps it.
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

void ProgressMonitor::settle() {
    m_percent = percentOf(m_done, m_total);
    if (m_total == 0 || m_percent >= 100) {
        m_nextAt = UINT64_MAX;
        return;
    }
    // percentOf scales both by 10^k; floor(done / 10^k) * 100 / scaled
    // exceeds p exactly from done = ceil((p + 1) * scaled / 100) * 10^k on.
    uint64_t scale = 1;
    uint64_t scaled = m_total;
    while (scaled > 1000000) {
        scaled /= 10;
        scale *= 10;
    }
    const uint64_t wanted = static_cast<uint64_t>(m_percent) + 1;
    // Rounds up: total 150 at 0 percent gives (150 + 99) / 100 = 2, the first amount to reach 1
    // percent.
    m_nextAt = (wanted * scaled + 99) / 100 * scale;
}

void ProgressMonitor::moveTo(uint64_t done) {
    const uint32_t to = done > m_total ? m_total : static_cast<uint32_t>(done);
    const bool back = to < m_done;
    m_done = to;
    // Moving back must settle too, or m_nextAt stays too high and later rises go unreported.
    if (!back && to < m_nextAt) return;  // the percent is the same
    const int32_t before = m_percent;
    settle();
    if (m_sink && m_percent > before) m_sink->progress(m_context1, m_context2, m_percent);
}
