// A walk in document order over a subtree that can be told to go no deeper
// than a depth, and the nodes it takes put in level order: level order is
// depth first, then document order.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "xml/tree_node.h"

namespace tree_walk {

// A walk in document order over the subtree of start, which can be told to
// go no deeper than a limit; it notes when that leaves out any node. Once
// limited, the nodes it visits lie apart (the deeper ones between them are
// passed over), so it asks for the siblings a few places on through their
// parent's children array, as a level-order walk does.
class DocumentWalk {
  public:
    explicit DocumentWalk(TreeNode* start) : m_start(start), m_node(start) { m_index[0] = 0; }
    TreeNode* node() const { return m_node; }
    uint32_t depth() const { return m_depth; }
    // From now on only nodes shallower than limit are visited.
    void limitTo(uint32_t limit) { m_limit = limit; }
    // Whether the limit has left out a node.
    bool leftOut() const { return m_leftOut; }
    // Moves to the next node; false when the subtree is done.
    bool next() {
        TreeNode* node = m_node;
        if (TreeNode* child = node->firstChild()) {
            if (m_depth + 1 < m_limit) {
                ++m_depth;
                if (m_depth < kTracked) m_index[m_depth] = 0;
                m_node = child;
                return true;
            }
            m_leftOut = true;
        }
        while (node != m_start) {
            if (TreeNode* sibling = node->nextSibling()) {
                if (m_depth < m_limit) {
                    if (m_depth < kTracked) {
                        const int32_t index = ++m_index[m_depth];
                        if (m_limit != UINT32_MAX) {
                            if (TreeNode* ahead = sibling->parent()->childAt(index + 8))
                                __builtin_prefetch(ahead);
                        }
                    }
                    m_node = sibling;
                    return true;
                }
                m_leftOut = true;
            }
            node = node->parent();
            --m_depth;
        }
        return false;
    }

  private:
    // Levels whose place among siblings the walk keeps (for the look-ahead).
    static constexpr uint32_t kTracked = 64;
    TreeNode* const m_start;
    TreeNode* m_node;
    uint32_t m_depth = 0;
    uint32_t m_limit = UINT32_MAX;
    bool m_leftOut = false;
    int32_t m_index[kTracked];  // the index among its siblings of the node at each level
};

// Nodes taken in document order with their depths, to be put in level order:
// by depth, keeping document order among nodes as deep.
struct TakenNodes {
    std::vector<TreeNode*> nodes;
    std::vector<uint32_t> depths;
    bool ordered = true;  // depths never fell: document order is level order

    void take(TreeNode* node, uint32_t depth) {
        if (!depths.empty() && depth < depths.back()) ordered = false;
        nodes.push_back(node);
        depths.push_back(depth);
    }
    // The index in level order of the first node after one at depth that
    // comes after the first rank nodes taken (and is itself one of the
    // taken nodes when taken is set).
    size_t levelIndexAfter(uint32_t depth, size_t rank, bool taken) const {
        size_t index = taken ? 1 : 0;
        for (size_t i = 0; i < depths.size(); ++i) {
            if (depths[i] < depth || (depths[i] == depth && i < rank)) ++index;
        }
        return index;
    }
    // Puts the nodes in level order into out.
    void intoLevelOrder(std::vector<TreeNode*>& out) {
        if (!ordered) {
            std::vector<size_t> byDepth(nodes.size());
            for (size_t i = 0; i < byDepth.size(); ++i) byDepth[i] = i;
            std::stable_sort(byDepth.begin(), byDepth.end(),
                             [this](size_t a, size_t b) { return depths[a] < depths[b]; });
            std::vector<TreeNode*> sorted(nodes.size());
            for (size_t i = 0; i < byDepth.size(); ++i) sorted[i] = nodes[byDepth[i]];
            nodes.swap(sorted);
        }
        out.swap(nodes);
    }
};

}  // namespace tree_walk
