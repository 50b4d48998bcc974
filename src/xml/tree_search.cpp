#include "xml/tree_search.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

#include "text/string_buffer.h"
#include "xml/tree_node.h"

namespace {
bool tagIs(const TreeNode* node, const char* tag) {
    return std::strcmp(node->getTag(), tag) == 0;
}

bool contentMatches(const TreeNode* node, const char* pattern) {
    return wildcardMatch(node->getContent(), pattern, true);
}

// Nodes the walks of this thread have taken to test (for tests).
thread_local int64_t t_visited = 0;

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
struct WalkState {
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
    void swap(WalkState& other) {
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

// Where a walk from start stopped when it returned match: the walk's state
// right after match had been tested. It still holds while root is the root
// of start, is the same node (its serial) and has the same shape: then every
// node in the state is alive and the walk would go on exactly so.
struct ResumePoint {
    const TreeNode* root = nullptr;  // null: the point is free
    uint32_t rootSerial = 0;
    uint32_t shape = 0;
    const TreeNode* start = nullptr;
    const TreeNode* match = nullptr;
    uint64_t lastUse = 0;
    WalkState walk;

    bool resumes(const TreeNode* from, const TreeNode* after, const TreeNode* fromRoot) const {
        return root && fromRoot == root && from == start && after == match &&
               fromRoot->serial() == rootSerial && fromRoot->shapeVersion() == shape;
    }
    void clear() {
        root = nullptr;
        start = nullptr;
        match = nullptr;
        walk.clear();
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
    // Keeps the state of the walk from start that has just returned match;
    // takes the walk's queue over (nothing is allocated).
    void keep(const TreeNode* start, TreeNode* match, const TreeNode* root, WalkState& walk) {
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
        slot->walk.swap(walk);
        match->setResumeMark(true);
    }
};

// The thread's resume points, created on first use and deleted when the
// thread ends. The pointer itself is never destroyed, so a tree deleted late
// in the thread's end (by another thread-local's destructor) reads null
// rather than a destroyed object; searches then simply do not resume.
thread_local ResumePoints* t_points = nullptr;
thread_local bool t_pointsGone = false;
struct ResumePointsOwner {
    ~ResumePointsOwner() {
        delete t_points;
        t_points = nullptr;
        t_pointsGone = true;
    }
};
thread_local ResumePointsOwner t_pointsOwner;

ResumePoints* resumePoints() {
    if (!t_points && !t_pointsGone) {
        (void)&t_pointsOwner;  // its first use on this thread schedules its destructor
        t_points = new (std::nothrow) ResumePoints();
    }
    return t_points;
}

// The level-order walk with a visit queue and an expand queue: nodes are
// tested as they leave the visit queue; a node with children then waits on
// the expand queue until the visit queue runs dry, when its children are put
// on the visit queue in order. Matching starts after `after` has been seen,
// or at once when a resume point says where the walk stopped at `after`.
template <class Matches>
TreeNode* breadthFirst(TreeNode* start, TreeNode* after, Matches matches) {
    if (!start) return nullptr;
    WalkState walk;
    ResumePoints* points = resumePoints();
    const TreeNode* root = start->root();
    bool matching = after == nullptr;
    ResumePoint* resumed = after && points ? points->find(start, after, root) : nullptr;
    if (resumed) {
        // The walk stopped right after testing `after`, which still has to
        // wait for its children on the expand queue.
        walk.swap(resumed->walk);
        resumed->clear();
        matching = true;
        if (after->NumChildren() > 0) walk.expand.put(after);
    } else {
        walk.single = start;
    }
    int64_t visited = 0;
    for (;;) {
        while (TreeNode* node = walk.visit()) {
            ++visited;
            if (!matching) {
                matching = node == after;
            } else if (matches(node)) {
                t_visited += visited;
                if (points) points->keep(start, node, root, walk);
                return node;
            }
            // A node whose children all left keeps an empty array: its turn
            // on the expand queue then puts nothing on the visit queue.
            if (WalkState::mayHaveChildren(node)) walk.expand.put(node);
        }
        if (!walk.expandNext()) {
            t_visited += visited;
            return nullptr;
        }
    }
}
}  // namespace

TreeNode* TreeSearch::byTag(TreeNode* start, TreeNode* after, const char* tag) {
    if (!tag) tag = "";
    return breadthFirst(start, after, [tag](const TreeNode* node) { return tagIs(node, tag); });
}

TreeNode* TreeSearch::byContent(TreeNode* start, TreeNode* after, const char* tag,
                                const char* pattern) {
    if (!tag) return nullptr;
    if (!pattern) pattern = "";
    return breadthFirst(start, after, [tag, pattern](const TreeNode* node) {
        return tagIs(node, tag) && contentMatches(node, pattern);
    });
}

TreeNode* TreeSearch::byAnyContent(TreeNode* start, TreeNode* after, const char* pattern) {
    if (!pattern) pattern = "";
    return breadthFirst(start, after,
                        [pattern](const TreeNode* node) { return contentMatches(node, pattern); });
}

TreeNode* TreeSearch::byAttribute(TreeNode* start, TreeNode* after, const char* tag,
                                  const char* attrName, const char* pattern) {
    if (!tag) tag = "";
    if (!pattern) pattern = "";
    return breadthFirst(start, after, [tag, attrName, pattern](const TreeNode* node) {
        return tagIs(node, tag) && node->hasAttrMatching(attrName, pattern, true);
    });
}

TreeNode* TreeSearch::nextRecord(TreeNode* start, const char* tag, const char* pattern) {
    if (!tag) tag = "";
    if (!pattern) pattern = "";
    for (TreeNode* node = start; node; node = node->nextSibling()) {
        const TreeNode* field = node->ChildWithTag(tag);
        if (field && contentMatches(field, pattern)) return node;
    }
    return nullptr;
}

void TreeSearch::forgetTree(const TreeNode* root) {
    if (!t_points) return;
    for (ResumePoint& p : t_points->point) {
        if (p.root == root) p.clear();
    }
}

void TreeSearch::childAppended(TreeNode* parent) {
    const TreeNode* root = parent->root();
    bool held = false;
    if (t_points) {
        for (ResumePoint& p : t_points->point) {
            if (p.match != parent || p.root != root || p.rootSerial != root->serial()) continue;
            if (p.shape + 1 != root->shapeVersion()) continue;  // already out of date
            p.shape = root->shapeVersion();
            held = true;
        }
    }
    // No resume point of this thread stops here any more (or none is still
    // valid): later appends need not ask.
    if (!held) parent->setResumeMark(false);
}

int64_t TreeSearch::nodesVisited() {
    return t_visited;
}

int TreeSearch::resumePointsHeld() {
    int held = 0;
    if (t_points) {
        for (const ResumePoint& p : t_points->point) held += p.root ? 1 : 0;
    }
    return held;
}
