// ExtIntArray: a growable array of 32-bit integers. The slot array is
// allocated at construction with the given capacity; the capacity then grows
// by a fixed increment. Underneath, the memory grows at least by half of
// itself each time, so that appending a million values stays linear whatever
// the increment. Out-of-range indexes read 0 and remove nothing.
#pragma once

#include <cstdint>

class ExtIntArray {
  public:
    ExtIntArray(int32_t initialCapacity, int32_t growthIncrement);
    ExtIntArray(const ExtIntArray&) = delete;
    ExtIntArray& operator=(const ExtIntArray&) = delete;
    virtual ~ExtIntArray();

    int32_t append(int32_t value);
    int32_t valueAt(int32_t index) const {
        return index >= 0 && index < m_count ? m_values[index] : 0;
    }
    void setAt(int32_t index, int32_t value) {
        if (index >= 0 && index < m_count) m_values[index] = value;
    }
    void removeAt(int32_t index);
    int32_t indexOf(int32_t value) const;
    void removeValue(int32_t value);
    void copyTo(int32_t* out) const;
    void reset() { m_count = 0; }

    int32_t getSize() const { return m_count; }
    int32_t capacity() const { return m_capacity; }
    const int32_t* values() const { return m_values; }

  private:
    int32_t m_growthIncrement;
    int32_t m_capacity;
    int32_t m_count;
    int32_t* m_values;
    int32_t m_allocated;  // slots the memory block holds (at least m_capacity)
};
