// Queue: a first-in first-out list of tree nodes for the breadth-first
// searches. Its elements (QueuedObject) are recycled: taking an element parks
// it on a free list of the calling thread, and putting reuses a parked
// element before allocating a new one, so a search allocates only as many
// elements as it ever has queued at once. Searches empty the free list when
// they end (emptyFreeList). Destroying a queue deletes the elements still in
// it. The free list is thread-local: queues on different threads never share
// elements.
#pragma once

#include <cstdint>

class TreeNode;

class QueuedObject {
  public:
    QueuedObject() = default;
    QueuedObject(const QueuedObject&) = delete;
    QueuedObject& operator=(const QueuedObject&) = delete;
    virtual ~QueuedObject() = default;

    TreeNode* m_item = nullptr;
    QueuedObject* m_next = nullptr;
};

class Queue {
  public:
    Queue() = default;
    Queue(const Queue&) = delete;
    Queue& operator=(const Queue&) = delete;
    ~Queue();

    // Appends item at the end. Throws std::bad_alloc when a new element
    // cannot be allocated (the queue is then unchanged).
    void put(TreeNode* item);
    // Removes the first element and gives its item; null when empty.
    TreeNode* take();
    bool isEmpty() const { return m_first == nullptr; }
    // Deletes every element still in the queue (they do not go to the free list).
    void clear();
    // Exchanges the contents of two queues (no element is allocated or freed).
    void swap(Queue& other);

    // Deletes every element parked on the calling thread's free list.
    static void emptyFreeList();
    // Elements parked on the calling thread's free list.
    static int32_t freeListSize();
    // Elements ever allocated on the calling thread (for tests that check
    // that recycling bounds the allocations).
    static int64_t elementsAllocated();

  private:
    QueuedObject* m_first = nullptr;
    QueuedObject* m_last = nullptr;
};
