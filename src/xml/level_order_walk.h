// The state of a level-order (breadth-first) walk over a subtree: the nodes
// still to visit and the nodes waiting for their children's turn, each one
// slot in a ring rather than a heap element, with the loads of the nodes
// ahead started early.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

#include "xml/tree_node.h"

namespace tree_walk {

// A first-in first-out ring of nodes in one block, which doubles when full:
// a node waiting costs one slot, not a heap element.
class NodeRing {
  public:
    NodeRing() = default;
    NodeRing(const NodeRing&) = delete;
    NodeRing& operator=(const NodeRing&) = delete;
    ~NodeRing() { delete[] m_slots; }
    // Throws std::bad_alloc when it cannot grow (the ring is then unchanged).
    void put(TreeNode* node) {
        if (m_count == m_capacity) grow();
        m_slots[(m_head + m_count) & (m_capacity - 1)] = node;
        ++m_count;
    }
    TreeNode* take() {
        if (m_count == 0) return nullptr;
        TreeNode* node = m_slots[m_head];
        m_head = (m_head + 1) & (m_capacity - 1);
        --m_count;
        return node;
    }
    // The node that take() would give after k others (null past the end).
    TreeNode* peek(size_t k) const {
        return k < m_count ? m_slots[(m_head + k) & (m_capacity - 1)] : nullptr;
    }
    void clear() {
        delete[] m_slots;
        m_slots = nullptr;
        m_capacity = m_head = m_count = 0;
    }
    void swap(NodeRing& other) {
        std::swap(m_slots, other.m_slots);
        std::swap(m_capacity, other.m_capacity);
        std::swap(m_head, other.m_head);
        std::swap(m_count, other.m_count);
    }

  private:
    void grow() {
        size_t capacity = m_capacity ? m_capacity * 2 : 64;
        TreeNode** slots = new TreeNode*[capacity];
        for (size_t i = 0; i < m_count; ++i) slots[i] = m_slots[(m_head + i) & (m_capacity - 1)];
        delete[] m_slots;
        m_slots = slots;
        m_capacity = capacity;
        m_head = 0;
    }

    TreeNode** m_slots = nullptr;
    size_t m_capacity = 0;  // a power of two
    size_t m_head = 0;
    size_t m_count = 0;
};

// Where a level-order walk is: the nodes still to visit are `single` (the
// start node, before it is visited) or else the children of `parent` from
// index `next` on (a node's children go to the visit queue together, and the
// visit queue runs dry before the next node's do); the nodes that have
// children wait on `expand` until then.
struct LevelOrderWalk {
    TreeNode* single = nullptr;
    TreeNode* parent = nullptr;
    int32_t next = 0;
    NodeRing expand;

    void clear() {
        single = nullptr;
        parent = nullptr;
        next = 0;
        expand.clear();
    }
    void swap(LevelOrderWalk& other) {
        std::swap(single, other.single);
        std::swap(parent, other.parent);
        std::swap(next, other.next);
        expand.swap(other.expand);
    }
    // The next node to visit, or null when the visit queue is empty.
    TreeNode* visit() {
        if (TreeNode* node = single) {
            single = nullptr;
            return node;
        }
        if (!parent || next >= parent->NumChildren()) return nullptr;
        // The children a few places on are read soon: start loading them.
        if (TreeNode* ahead = parent->childAt(next + 8)) __builtin_prefetch(ahead);
        return parent->childAt(next++);
    }
    // Whether node may have children, read from the node alone (its
    // children array, a block apart, is read when the node's turn comes).
    static bool mayHaveChildren(const TreeNode* node) {
        return node->childArray() || node->firstChild();
    }
    // Moves the children of the next node on the expand queue to the visit
    // queue; false when the expand queue is empty.
    bool expandNext() {
        parent = expand.take();
        next = 0;
        if (!parent) return false;
        // The parents after it are read next: a pipeline of loads, each
        // started once what it needs has come in: the parent eight on, the
        // children array of the one four on (its node loaded by now), and the
        // first children of the next one (its array loaded by now).
        if (TreeNode* later = expand.peek(8)) __builtin_prefetch(later);
        if (TreeNode* mid = expand.peek(4)) __builtin_prefetch(mid->childArray());
        if (TreeNode* soon = expand.peek(1)) {
            __builtin_prefetch(soon->firstChild());
            if (TreeNode* second = soon->childAt(1)) __builtin_prefetch(second);
        }
        return true;
    }
};

}  // namespace tree_walk
