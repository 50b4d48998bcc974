/*
 * Keeps tree nodes in a singly linked chain and moves spent links between it and a per-thread
 * stack. A link passes from the chain to the stack in take and back in put, so it is in one of
 * them at a time. The queue deletes links but never the nodes they point to.
 */
#include "xml/queue.h"

#include <utility>

namespace {
// The calling thread's parked elements; what is still parked when the thread
// ends is deleted then.
struct FreeList {
    QueuedObject* head = nullptr;
    int32_t size = 0;
    int64_t allocated = 0;

    ~FreeList() { clear(); }
    void clear() {
        while (head) {
            QueuedObject* element = head;
            head = element->m_next;
            delete element;
        }
        // The allocated count stays, as it is a running total and not a measure of what is parked.
        size = 0;
    }
};

thread_local FreeList t_freeList;
}  // namespace

Queue::~Queue() {
    clear();
}

void Queue::clear() {
    while (m_first) {
        QueuedObject* element = m_first;
        m_first = element->m_next;
        delete element;
    }
    m_last = nullptr;
}

void Queue::swap(Queue& other) {
    std::swap(m_first, other.m_first);
    std::swap(m_last, other.m_last);
}

void Queue::put(TreeNode* item) {
    FreeList& free = t_freeList;
    QueuedObject* element = free.head;
    if (element) {
        free.head = element->m_next;
        --free.size;
    } else {
        // Allocation comes before any change to the chain, so a throw here leaves the queue
        // intact.
        element = new QueuedObject();
        ++free.allocated;
    }
    element->m_item = item;
    element->m_next = nullptr;
    if (m_last) {
        m_last->m_next = element;
    } else {
        m_first = element;
    }
    m_last = element;
}

TreeNode* Queue::take() {
    QueuedObject* element = m_first;
    if (!element) return nullptr;
    m_first = element->m_next;
    // Without this, the next put would link its element behind a parked one and m_first would stay
    // null.
    if (!m_first) m_last = nullptr;
    TreeNode* item = element->m_item;
    FreeList& free = t_freeList;
    element->m_item = nullptr;
    element->m_next = free.head;
    free.head = element;
    ++free.size;
    return item;
}

void Queue::emptyFreeList() {
    t_freeList.clear();
}

int32_t Queue::freeListSize() {
    return t_freeList.size;
}

int64_t Queue::elementsAllocated() {
    return t_freeList.allocated;
}
