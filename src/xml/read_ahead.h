// ReadAhead: asks for the memory a walk in document order is about to read.
// A parse lays its nodes out in document order, each followed by its content
// and attributes, so such a walk reads memory forwards, and the processor
// alone does not follow it well: every cache line up to kDistance bytes past
// the node reached is asked for once (one line per node at that distance
// leaves most of the lines a walk touches to be waited for). A node far from
// the last one (a tree edited, or nodes from elsewhere) starts again from there.
#pragma once

#include <cstdint>

class ReadAhead {
  public:
    void at(const void* node) {
        const uintptr_t target = reinterpret_cast<uintptr_t>(node) + kDistance;
        if (target - m_ahead > kMaxStep) {
            // Backwards (wrapped round) or a long way on: start again.
            __builtin_prefetch(reinterpret_cast<const void*>(target));
            m_ahead = target;
            return;
        }
        for (uintptr_t line = m_ahead + kLine; line <= target; line += kLine)
            __builtin_prefetch(reinterpret_cast<const void*>(line));
        m_ahead = target;
    }

  private:
    static constexpr uintptr_t kLine = 64;
    static constexpr uintptr_t kDistance = 4096;
    static constexpr uintptr_t kMaxStep = 4096;
    uintptr_t m_ahead = 0;
};
