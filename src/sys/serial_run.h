// SerialRun: serial numbers for code that makes many objects in a row (the
// parser), taken from a process-wide counter a block at a time instead of
// with one locked add each. Numbers come out in order; when the run ends, the
// unused rest of its block goes back to the counter if nobody took numbers
// after it, so that a single thread sees exactly the sequence it would have
// seen one number at a time. Under other threads' use numbers stay unique,
// with at most a gap where a block could not be given back.
#pragma once

#include <atomic>
#include <cstdint>

class SerialRun {
  public:
    explicit SerialRun(std::atomic<uint32_t>& counter) : m_counter(counter) {}
    SerialRun(const SerialRun&) = delete;
    SerialRun& operator=(const SerialRun&) = delete;
    ~SerialRun() { giveBack(); }

    uint32_t take() {
        if (m_next == m_end) refill();
        return m_next++;
    }

    // Returns the numbers not handed out yet (when nobody took numbers after
    // them); the next take() starts a new block.
    void giveBack() {
        if (m_next == m_end) return;
        uint32_t expected = m_end;
        m_counter.compare_exchange_strong(expected, m_next, std::memory_order_relaxed);
        m_next = m_end = 0;
    }

  private:
    static constexpr uint32_t kBlock = 256;

    void refill() {
        giveBack();
        m_next = m_counter.fetch_add(kBlock, std::memory_order_relaxed);
        m_end = m_next + kBlock;
    }

    std::atomic<uint32_t>& m_counter;
    uint32_t m_next = 0;
    uint32_t m_end = 0;
};
