/*
 * Holds an array of plain pointers that grows in steps and can drop its first element without
 * moving the rest. m_slots points at the first element and m_front counts the slots given up
 * before it, so m_slots - m_front is the start of the memory; m_capacity and m_allocated count
 * from m_slots. The slots are a heap block or, while m_slotsInline is set, memory the array must
 * not free by itself. The destructor leaves alone what the elements point to; the two clearing
 * methods release it.
 */
#include "sys/ext_ptr_array.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "sys/orvalex_object.h"

namespace {
constexpr int32_t kFirstCapacity = 50;
constexpr int32_t kMaxGrowthIncrement = 100000;

void** allocSlots(int32_t n) {
    void** p = static_cast<void**>(std::calloc(static_cast<size_t>(n), sizeof(void*)));
    if (!p) throw std::bad_alloc();
    return p;
}
}  // namespace

ExtPtrArray::ExtPtrArray()
    : m_growthIncrement(50), m_capacity(0), m_count(0), m_slots(nullptr), m_allocated(0) {}

ExtPtrArray::ExtPtrArray(int32_t initialCapacity, int32_t growthIncrement)
    : m_growthIncrement(growthIncrement > 0 ? growthIncrement : 50),
      m_capacity(0),
      m_count(0),
      m_slots(nullptr),
      m_allocated(0) {
    if (initialCapacity > 0) {
        m_slots = allocSlots(initialCapacity);
        m_capacity = m_allocated = initialCapacity;
    }
}

ExtPtrArray::ExtPtrArray(void** inlineSlots, int32_t capacity, int32_t growthIncrement)
    : m_growthIncrement(growthIncrement > 0 ? growthIncrement : 50),
      m_capacity(capacity),
      m_count(0),
      m_slots(inlineSlots),
      m_allocated(capacity),
      m_slotsInline(true) {
    std::memset(m_slots, 0, sizeof(void*) * static_cast<size_t>(capacity));
}

namespace {
// An array allocated in one block with its first slots (see createWithSlots).
class OneBlockPtrArray final : public ExtPtrArray {
  public:
    OneBlockPtrArray(void** slots, int32_t capacity, int32_t growthIncrement)
        : ExtPtrArray(slots, capacity, growthIncrement) {}
    // The block is larger than the class, so it goes back through the global delete without a
    // size, matching the global new in createWithSlots().
    static void operator delete(void* p) { ::operator delete(p); }
};
}  // namespace

ExtPtrArray* ExtPtrArray::createWithSlots(int32_t initialCapacity, int32_t growthIncrement) {
    if (initialCapacity <= 0) return new ExtPtrArray(initialCapacity, growthIncrement);
    void* memory = ::operator new(sizeof(OneBlockPtrArray) +
                                  sizeof(void*) * static_cast<size_t>(initialCapacity));
    void** slots = reinterpret_cast<void**>(static_cast<char*>(memory) + sizeof(OneBlockPtrArray));
    return ::new (memory) OneBlockPtrArray(slots, initialCapacity, growthIncrement);
}

ExtPtrArray::~ExtPtrArray() {
    if (!m_slotsInline) std::free(m_slots - m_front);
}

// After 3 removals at the front of 50 slots, m_capacity is 47; this moves the elements back to the
// start and makes it 50 again, with the slots past the count cleared.
void ExtPtrArray::reclaimFront() {
    void** start = m_slots - m_front;
    std::memmove(start, m_slots, sizeof(void*) * static_cast<size_t>(m_count));
    m_slots = start;
    m_capacity += m_front;
    m_allocated += m_front;
    m_front = 0;
    std::memset(m_slots + m_count, 0, sizeof(void*) * static_cast<size_t>(m_capacity - m_count));
}

void ExtPtrArray::grow() {
    // The front comes first: it may give enough room, and the realloc below needs m_slots to be
    // the start of the block.
    if (m_front > 0) {
        reclaimFront();
        if (m_count < m_capacity) return;
    }
    if (!m_slots) {
        m_slots = allocSlots(kFirstCapacity);
        m_capacity = m_allocated = kFirstCapacity;
        return;
    }
    if (m_capacity > INT32_MAX - m_growthIncrement) throw std::bad_alloc();
    int32_t newCapacity = m_capacity + m_growthIncrement;
    if (newCapacity > m_allocated) {
        // The memory grows at least by half of itself: once the increment
        // has reached its cap, a steady run of appends would otherwise copy
        // the whole array every 100000 elements.
        int64_t slots = static_cast<int64_t>(m_allocated) + m_allocated / 2;
        if (slots < newCapacity) slots = newCapacity;
        if (slots > INT32_MAX) slots = INT32_MAX;
        void* fresh;
        // Inline slots are no malloc block and can't go to realloc, so they are copied out;
        // clearing the flag makes the destructor free the new block.
        if (m_slotsInline) {
            fresh = std::malloc(sizeof(void*) * static_cast<size_t>(slots));
            if (!fresh) throw std::bad_alloc();
            std::memcpy(fresh, m_slots, sizeof(void*) * static_cast<size_t>(m_count));
            m_slotsInline = false;
        } else {
            fresh = std::realloc(m_slots, sizeof(void*) * static_cast<size_t>(slots));
            if (!fresh) throw std::bad_alloc();
        }
        m_slots = static_cast<void**>(fresh);
        m_allocated = static_cast<int32_t>(slots);
    }
    // As a fresh zero-filled slot array: nothing is left beyond the count.
    std::memset(m_slots + m_count, 0, sizeof(void*) * static_cast<size_t>(newCapacity - m_count));
    m_capacity = newCapacity;
    // The next step equals the new capacity, so the capacity doubles: 50, 100, 200 and on to
    // 102400. From there the step stays at 100000, giving 202400.
    if (m_growthIncrement < kMaxGrowthIncrement) {
        m_growthIncrement = newCapacity < kMaxGrowthIncrement ? newCapacity : kMaxGrowthIncrement;
    }
}

void ExtPtrArray::insertAt(int32_t index, void* p) {
    if (index < 0) index = 0;
    if (index >= m_count) {
        append(p);
        return;
    }
    // The null appended first makes room and raises the count: inserting at 1 into 3 elements
    // gives a count of 4, and 4 - 1 - 1 = 2 pointers shift up.
    append(nullptr);
    std::memmove(m_slots + index + 1, m_slots + index,
                 sizeof(void*) * static_cast<size_t>(m_count - 1 - index));
    m_slots[index] = p;
}

void* ExtPtrArray::removeAt(int32_t index) {
    if (index < 0 || index >= m_count) return nullptr;
    void* p = m_slots[index];
    if (index == 0) {
        m_slots[0] = nullptr;
        ++m_slots;
        ++m_front;
        --m_capacity;
        --m_allocated;
        // An empty array takes its front slots back at once, as there are no elements to move.
        if (--m_count == 0) reclaimFront();
        return p;
    }
    std::memmove(m_slots + index, m_slots + index + 1,
                 sizeof(void*) * static_cast<size_t>(m_count - 1 - index));
    --m_count;
    return p;
}

void* ExtPtrArray::pop() {
    if (m_count == 0) return nullptr;
    return m_slots[--m_count];
}

int32_t ExtPtrArray::indexOf(const void* p) const {
    for (int32_t i = 0; i < m_count; ++i) {
        if (m_slots[i] == p) return i;
    }
    return -1;
}

void ExtPtrArray::clearAndDeleteObjects() {
    for (int32_t i = 0; i < m_count; ++i) {
        // Each element must have been stored as an OrvalexObject pointer, since the cast from
        // void* adjusts no address.
        delete static_cast<OrvalexObject*>(m_slots[i]);
    }
    m_count = 0;
}

void ExtPtrArray::clearAndFreeBlocks() {
    for (int32_t i = 0; i < m_count; ++i) std::free(m_slots[i]);
    m_count = 0;
}

void ExtPtrArray::sort(int (*cmp)(const void* a, const void* b)) {
    // Only a negative cmp result counts as less, so equal elements give false both ways.
    sortWith([cmp](const void* a, const void* b) { return cmp(a, b) < 0; });
}
