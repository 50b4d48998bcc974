// ExtPtrArray: a growable array of pointers. It never owns its elements by
// itself (the destructor frees only the slot array); two explicit clearing
// operations delete the elements, as objects (through OrvalexObject's virtual
// destructor, so such elements must be stored as OrvalexObject pointers) or as
// plain memory blocks. Growth: 50 slots first, then by the growth increment,
// which doubles with the capacity up to 100000. Underneath, the memory grows
// at least by half of itself each time, so that appending millions of
// elements stays linear.
#pragma once

#include <cstdint>

class ExtPtrArray {
  public:
    ExtPtrArray();
    ExtPtrArray(int32_t initialCapacity, int32_t growthIncrement);
    // The same as new ExtPtrArray(initialCapacity, growthIncrement), but the
    // first slots share one allocation with the array (delete it as usual).
    // Once it grows, the slots move to a block of their own.
    static ExtPtrArray* createWithSlots(int32_t initialCapacity, int32_t growthIncrement);
    ExtPtrArray(const ExtPtrArray&) = delete;
    ExtPtrArray& operator=(const ExtPtrArray&) = delete;
    virtual ~ExtPtrArray();

    // Appends p and returns the new count. Throws std::bad_alloc when out of memory.
    int32_t append(void* p) {
        if (!m_slots || m_count + 1 > m_capacity) grow();
        m_slots[m_count++] = p;
        return m_count;
    }
    // The last element, or null when empty.
    void* last() const { return m_count > 0 ? m_slots[m_count - 1] : nullptr; }
    // Removes the element at index and closes the gap; null for a bad index.
    // Removing the first element takes constant time (the slots start one
    // further on; the gap is closed when the array next grows).
    void* removeAt(int32_t index);
    // Removes and returns the last element (null when empty).
    void* pop();
    // Inserts p at index (0..count), moving later elements up.
    void insertAt(int32_t index, void* p);
    // Direct element access; callers check the index against getSize().
    void* elementAt(int32_t index) const { return m_slots[index]; }
    void setAt(int32_t index, void* p) { m_slots[index] = p; }
    template <class T>
    T* at(int32_t index) const {
        return static_cast<T*>(m_slots[index]);
    }
    // Position of p, or -1.
    int32_t indexOf(const void* p) const;

    int32_t getSize() const { return m_count; }
    int32_t capacity() const { return m_capacity; }
    int32_t growthIncrement() const { return m_growthIncrement; }

    // Count 0; deletes nothing.
    void reset() { m_count = 0; }
    // Deletes each non-null element as an OrvalexObject, then count 0.
    void clearAndDeleteObjects();
    // Frees each non-null element as a malloc'ed block, then count 0.
    void clearAndFreeBlocks();
    // Sorts the elements with cmp (negative, 0, positive). Not stable.
    void sort(int (*cmp)(const void* a, const void* b));
    template <class F>
    void sortWith(F less);

    // Pointer to the first slot (count slots), for algorithms that walk them.
    void** slots() const { return m_slots; }

  protected:
    // Zero-filled slots that the array does not own (they follow the object
    // in its allocation).
    ExtPtrArray(void** inlineSlots, int32_t capacity, int32_t growthIncrement);

  private:
    void grow();

    // Gives the slots that front removals left behind back to the array.
    void reclaimFront();

    int32_t m_growthIncrement;
    int32_t m_capacity;
    int32_t m_count;
    int32_t m_front = 0;  // slots before m_slots in its block, left by front removals
    void** m_slots;
    int32_t m_allocated;         // slots from m_slots to the end of the block (at least m_capacity)
    bool m_slotsInline = false;  // the slots follow the array in its allocation
};

#include <algorithm>

template <class F>
void ExtPtrArray::sortWith(F less) {
    if (m_count > 1) std::sort(m_slots, m_slots + m_count, less);
}

// OwnedObjectArray: an ExtPtrArray that owns its elements as OrvalexObjects
// and deletes them when it goes.
class OwnedObjectArray : public ExtPtrArray {
  public:
    using ExtPtrArray::ExtPtrArray;
    ~OwnedObjectArray() override { clearAndDeleteObjects(); }
};
