// Where a thread's searches stopped, so that the next search of the same loop
// goes on from there: a few resume points per thread, each for one start
// node and the match it returned, valid while the tree keeps its shape.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "xml/level_order_walk.h"
#include "xml/tree_node.h"

namespace search_resume {

// The nodes of one tag below a start node, in level order: what a loop of
// resumed searches for that tag walks through. It is taken in one walk in
// document order (which reads the tree's memory forwards), then ordered by
// depth: level order is depth first, then document order.
struct TagOrder {
    std::string tag;
    uint32_t tagEpoch = 0;
    std::vector<TreeNode*> nodes;
    size_t at = 0;  // the index of the match the search returned last

    void clear() {
        tag.clear();
        std::vector<TreeNode*>().swap(nodes);
        at = 0;
    }
};

// Where a search from start stopped when it returned match, in one of three
// forms: the state of the level-order walk right after match had been tested;
// the nodes of the searched tag in level order (the loop then steps through
// them); or only the match a first search found (the next search from it
// takes the tag's nodes). It still holds while root is the root of start, is
// the same node (its serial) and has the same shape: then every node it
// holds is alive and the walk would go on exactly so. The tag's nodes also
// need every tag to be as it was.
struct ResumePoint {
    enum class Kind { Walk, TagOrder, First };
    const TreeNode* root = nullptr;  // null: the point is free
    uint32_t rootSerial = 0;
    uint32_t shape = 0;
    const TreeNode* start = nullptr;
    const TreeNode* match = nullptr;
    uint64_t lastUse = 0;
    Kind kind = Kind::Walk;
    tree_walk::LevelOrderWalk walk;
    TagOrder order;

    bool resumes(const TreeNode* from, const TreeNode* after, const TreeNode* fromRoot) const {
        return root && fromRoot == root && from == start && after == match &&
               fromRoot->serial() == rootSerial && fromRoot->shapeVersion() == shape;
    }
    // Whether the tag's nodes held are those of tag as the tree is now.
    bool holdsOrderOf(const char* tag) const {
        return kind == Kind::TagOrder && tag && order.tagEpoch == TreeNode::tagEpoch() &&
               order.tag == tag;
    }
    void clear() {
        root = nullptr;
        start = nullptr;
        match = nullptr;
        kind = Kind::Walk;
        walk.clear();
        order.clear();
    }
};

// A thread's resume points. A loop of resumed searches may run a search of
// its own for every result (a search inside each record found), so a few are
// kept; the one used longest ago gives way.
struct ResumePoints {
    static constexpr int kCount = 4;
    ResumePoint point[kCount];
    uint64_t clock = 0;

    ResumePoint* find(const TreeNode* from, const TreeNode* after, const TreeNode* fromRoot) {
        for (ResumePoint& p : point) {
            if (p.resumes(from, after, fromRoot)) return &p;
        }
        return nullptr;
    }
    // A cleared point for a search from start that has just returned match:
    // a free one, the one that held the same place, or the one used longest ago.
    ResumePoint& take(const TreeNode* start, TreeNode* match, const TreeNode* root,
                      ResumePoint::Kind kind) {
        ResumePoint* slot = &point[0];
        for (ResumePoint& p : point) {
            if (!p.root || (p.root == root && p.start == start && p.match == match)) {
                slot = &p;
                break;
            }
            if (p.lastUse < slot->lastUse) slot = &p;
        }
        slot->clear();
        slot->root = root;
        slot->rootSerial = root->serial();
        slot->shape = root->shapeVersion();
        slot->start = start;
        slot->match = match;
        slot->lastUse = ++clock;
        slot->kind = kind;
        return *slot;
    }
    // Keeps the state of the walk from start that has just returned match;
    // takes the walk's queue over (nothing is allocated).
    void keep(const TreeNode* start, TreeNode* match, const TreeNode* root,
              tree_walk::LevelOrderWalk& walk) {
        take(start, match, root, ResumePoint::Kind::Walk).walk.swap(walk);
        match->setResumeMark(true);
    }
    // Keeps where a search stepping through the tag's nodes stopped; takes
    // the order over.
    void keep(const TreeNode* start, TreeNode* match, const TreeNode* root, TagOrder& order) {
        ResumePoint& p = take(start, match, root, ResumePoint::Kind::TagOrder);
        std::swap(p.order.tag, order.tag);
        p.order.nodes.swap(order.nodes);
        p.order.tagEpoch = order.tagEpoch;
        p.order.at = order.at;
    }
    // Keeps the match a first search from start found.
    void keepFirst(const TreeNode* start, TreeNode* match, const TreeNode* root) {
        take(start, match, root, ResumePoint::Kind::First);
    }
};

// The calling thread's resume points; null when they cannot be had (out of
// memory, or the thread is ending).
ResumePoints* points();
// Drops the thread's resume points in the tree of root.
void forgetTree(const TreeNode* root);
// A child was appended to parent: a level-order walk that stopped there and
// was valid up to this append stays valid.
void childAppended(TreeNode* parent);
// Resume points the calling thread holds.
int pointsHeld();

}  // namespace search_resume
