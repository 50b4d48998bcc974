// ProgressMonitor: turns an amount done out of a total into whole percents
// and tells its sink only about rises. The amount done never exceeds the
// total; finish() brings it to the total, so a sink that has not yet heard
// 100 hears it last. The two context values go back to the sink unchanged.
// A monitor without a sink only keeps count.
#pragma once

#include <cstdint>

class FireComEvent;

class ProgressMonitor {
  public:
    ProgressMonitor(FireComEvent* sink, int32_t context1, int32_t context2, uint32_t total);
    ProgressMonitor(const ProgressMonitor&) = delete;
    ProgressMonitor& operator=(const ProgressMonitor&) = delete;
    virtual ~ProgressMonitor() = default;

    // Starts over: total = the value, done = 0 (nothing is reported).
    void begin(uint32_t total);
    // done = value (at most total), then reports a rise.
    void setPosition(uint32_t value);
    // done += delta (at most total), then reports a rise.
    void advance(uint32_t delta);
    // Advances by what is left, if anything.
    void finish();

    // done * 100 / total rounded down, both first divided by 10 until the
    // total is at most 1000000; 100 for a total of 0.
    static int32_t percentOf(uint32_t done, uint32_t total);

    uint32_t total() const { return m_total; }
    uint32_t done() const { return m_done; }

  private:
    void moveTo(uint64_t done);
    // Sets m_percent to the percent of m_done and m_nextAt to the least
    // amount done that gives a higher one.
    void settle();

    uint32_t m_total;
    uint32_t m_done = 0;
    // The percent of m_done, and where it next rises: moves short of that
    // point need no division (a parse reports every end tag).
    int32_t m_percent = 0;
    uint64_t m_nextAt = 0;
    int32_t m_context1;
    int32_t m_context2;
    FireComEvent* m_sink;
};
