/*
 * Appends integers to a block of memory that is reallocated as it fills, and removes them by
 * closing the gap in place, which keeps the order of the rest. Two sizes run side by side:
 * m_capacity steps up by the fixed increment, while m_allocated counts the slots really held and
 * grows in larger steps.
 */
#include "sys/ext_int_array.h"

#include <cstdlib>
#include <cstring>
#include <new>

ExtIntArray::ExtIntArray(int32_t initialCapacity, int32_t growthIncrement)
    : m_growthIncrement(growthIncrement > 0 ? growthIncrement : 1),
      m_capacity(initialCapacity > 0 ? initialCapacity : 0),
      m_count(0),
      m_values(nullptr),
      m_allocated(m_capacity) {
    if (m_capacity > 0) {
        // Not cleared: slots beyond the count are never read.
        m_values =
            static_cast<int32_t*>(std::malloc(sizeof(int32_t) * static_cast<size_t>(m_capacity)));
        if (!m_values) throw std::bad_alloc();
    }
}

ExtIntArray::~ExtIntArray() {
    std::free(m_values);
}

int32_t ExtIntArray::append(int32_t value) {
    if (m_count + 1 > m_capacity) {
        if (m_capacity > INT32_MAX - m_growthIncrement) throw std::bad_alloc();
        int32_t newCapacity = m_capacity + m_growthIncrement;
        if (newCapacity > m_allocated) {
            // With 100 slots and an increment of 10, the 101st value raises the capacity to 110
            // but the memory to 150, so the steps up to 150 need no realloc. From 0 or 1 slots the
            // half adds nothing, and the next line lifts the result to the new capacity.
            int64_t slots = static_cast<int64_t>(m_allocated) + m_allocated / 2;
            if (slots < newCapacity) slots = newCapacity;
            if (slots > INT32_MAX) slots = INT32_MAX;
            void* fresh = std::realloc(m_values, sizeof(int32_t) * static_cast<size_t>(slots));
            if (!fresh) throw std::bad_alloc();
            m_values = static_cast<int32_t*>(fresh);
            m_allocated = static_cast<int32_t>(slots);
        }
        m_capacity = newCapacity;
    }
    m_values[m_count++] = value;
    return m_count;
}

void ExtIntArray::removeAt(int32_t index) {
    if (index < 0 || index >= m_count) return;
    std::memmove(m_values + index, m_values + index + 1,
                 sizeof(int32_t) * static_cast<size_t>(m_count - 1 - index));
    --m_count;
}

int32_t ExtIntArray::indexOf(int32_t value) const {
    for (int32_t i = 0; i < m_count; ++i) {
        if (m_values[i] == value) return i;
    }
    return -1;
}

void ExtIntArray::removeValue(int32_t value) {
    // kept never passes i, so the values can be packed in place: 5 7 5 9 without 5 becomes 7 9.
    int32_t kept = 0;
    for (int32_t i = 0; i < m_count; ++i) {
        if (m_values[i] != value) m_values[kept++] = m_values[i];
    }
    m_count = kept;
}

void ExtIntArray::copyTo(int32_t* out) const {
    if (out && m_count > 0)
        std::memcpy(out, m_values, sizeof(int32_t) * static_cast<size_t>(m_count));
}
