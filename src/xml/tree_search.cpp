#include "xml/tree_search.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "sys/common_strings.h"
#include "text/string_buffer.h"
#include "xml/tree_node.h"

namespace {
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
    WalkState walk;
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
    void keep(const TreeNode* start, TreeNode* match, const TreeNode* root, WalkState& walk) {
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

// Which nodes a search takes: those of one tag (all of them for a null tag).
// A tag in use is a registry copy, so a node is tested by comparing its
// tag's address with the copy, looked up once when the search first needs
// it; a tag nobody uses is carried by no node at all.
class TagTest {
  public:
    explicit TagTest(const char* tag) : m_text(tag) {}
    const char* text() const { return m_text; }
    // Looks the tag up; false when no node can carry it.
    bool resolve() {
        if (m_text && *m_text) m_own = CommonStrings::instance().registered(m_text);
        return !m_text || !*m_text || m_own;
    }
    bool operator()(const TreeNode* node) const {
        if (!m_text) return true;
        if (m_own) return node->getTag() == m_own;
        return *node->getTag() == 0;  // the empty tag
    }

  private:
    const char* m_text;
    const char* m_own = nullptr;
};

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

// The first match in level order, found in document order: the shallowest
// match, the earliest in document order among those as shallow. Once a match
// is found, only shallower nodes can still come first, so the walk goes no
// deeper than them. When taken is given it receives the nodes of the tag
// seen, and complete tells whether the walk saw the whole subtree; matchIndex
// is then the index of the match in level order.
template <class Matches>
TreeNode* firstInLevelOrder(TreeNode* start, const TagTest& tag, Matches matches, TakenNodes* taken,
                            size_t& matchIndex, bool& complete) {
    TreeNode* best = nullptr;
    uint32_t bestDepth = 0;
    size_t bestRank = 0;
    int64_t visited = 0;
    DocumentWalk walk(start);
    do {
        TreeNode* node = walk.node();
        node->prefetchAhead();
        ++visited;
        if (taken && tag(node)) taken->take(node, walk.depth());
        if (matches(node)) {
            best = node;
            bestDepth = walk.depth();
            bestRank = taken ? taken->nodes.size() - 1 : 0;
            walk.limitTo(walk.depth());
        }
    } while (walk.next());
    t_visited += visited;
    complete = !walk.leftOut();
    if (best && taken) matchIndex = taken->levelIndexAfter(bestDepth, bestRank, false);
    return best;
}

// Takes the nodes of the tag below start in level order into order and gives
// the index of the first one after `after`; false when `after` is not in the
// subtree.
bool takeTagOrder(TreeNode* start, const TreeNode* after, const TagTest& tag, TagOrder& order,
                  size_t& from) {
    TakenNodes taken;
    bool seen = false;
    bool afterTaken = false;
    uint32_t afterDepth = 0;
    size_t afterRank = 0;  // nodes taken before `after`
    int64_t visited = 0;
    DocumentWalk walk(start);
    do {
        TreeNode* node = walk.node();
        node->prefetchAhead();
        ++visited;
        const bool ofTag = tag(node);
        if (node == after) {
            seen = true;
            afterDepth = walk.depth();
            afterRank = taken.nodes.size();
            afterTaken = ofTag;
        }
        if (ofTag) taken.take(node, walk.depth());
    } while (walk.next());
    t_visited += visited;
    if (!seen) return false;
    from = taken.levelIndexAfter(afterDepth, afterRank, afterTaken);
    taken.intoLevelOrder(order.nodes);
    return true;
}

// The level-order walk with a visit queue and an expand queue: nodes are
// tested as they leave the visit queue; a node with children then waits on
// the expand queue until the visit queue runs dry, when its children are put
// on the visit queue in order. Matching starts after `after` has been seen,
// or at once when resumed, the resume point of the walk that stopped at
// `after`, says where.
template <class Matches>
TreeNode* breadthFirst(TreeNode* start, TreeNode* after, const TreeNode* root, Matches matches,
                       ResumePoints* points, ResumePoint* resumed) {
    WalkState walk;
    bool matching = after == nullptr;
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

bool always(const TreeNode*) {
    return true;
}
// Whether a further test reads the nodes (not for a search by tag alone).
template <class Also>
constexpr bool kTests = !std::is_same<Also, decltype(&always)>::value;

// Steps through the tag's nodes from index from on; the first that passes
// is where the loop now stands. The node after it is loaded meanwhile: the
// caller's next step (a node object on it) reads it soon.
template <class Also>
TreeNode* stepThrough(TagOrder& order, size_t from, Also also) {
    int64_t tested = 0;
    const size_t n = order.nodes.size();
    for (size_t i = from; i < n; ++i) {
        ++tested;
        if (kTests<Also> && i + 8 < n) {
            // A node with its content and attributes lies in a few lines.
            const char* ahead = reinterpret_cast<const char*>(order.nodes[i + 8]);
            __builtin_prefetch(ahead);
            __builtin_prefetch(ahead + 64);
            __builtin_prefetch(ahead + 128);
            __builtin_prefetch(ahead + 192);
        }
        TreeNode* node = order.nodes[i];
        if (also(node)) {
            t_visited += tested;
            order.at = i;
            if (i + 1 < n) {
                const char* next = reinterpret_cast<const char*>(order.nodes[i + 1]);
                __builtin_prefetch(next);
                __builtin_prefetch(next + 64);
            }
            return node;
        }
    }
    t_visited += tested;
    return nullptr;
}

// A search for the nodes of a tag (every node for a null tag) that also pass
// also. A first search finds its match in document order, taking the tag's
// nodes as it goes; when that walk saw the whole subtree, or else on the next
// search from its match, the tag's nodes are put in level order, and the
// searches after it step through them while no shape or tag has changed. A
// search that resumes a level-order walk goes on with it, and any other (an
// `after` of the caller's choosing, a tree changed during a loop) walks in
// level order.
template <class Also>
TreeNode* search(TreeNode* start, TreeNode* after, const char* tagText, Also also) {
    if (!start) return nullptr;
    TagTest tag(tagText);
    auto matches = [&tag, &also](const TreeNode* node) { return tag(node) && also(node); };
    ResumePoints* points = resumePoints();
    const TreeNode* root = start->root();
    if (!after) {
        if (!tag.resolve()) return nullptr;
        TakenNodes taken;
        size_t index = 0;
        bool complete = false;
        const bool take = points && tagText;
        TreeNode* found =
            firstInLevelOrder(start, tag, matches, take ? &taken : nullptr, index, complete);
        if (!found || !points) return found;
        if (take && complete) {
            TagOrder order;
            order.tag = tagText;
            order.tagEpoch = TreeNode::tagEpoch();
            order.at = index;
            taken.intoLevelOrder(order.nodes);
            points->keep(start, found, root, order);
        } else {
            points->keepFirst(start, found, root);
        }
        return found;
    }
    ResumePoint* point = points ? points->find(start, after, root) : nullptr;
    if (point && point->kind == ResumePoint::Kind::Walk) {
        if (!tag.resolve()) return nullptr;
        return breadthFirst(start, after, root, matches, points, point);
    }
    if (point && point->holdsOrderOf(tagText)) {
        TreeNode* found = stepThrough(point->order, point->order.at + 1, also);
        if (!found) {
            point->clear();
            return nullptr;
        }
        point->match = found;
        point->lastUse = ++points->clock;
        return found;
    }
    const bool loopGoesOn = point && point->kind == ResumePoint::Kind::First && tagText;
    if (point) point->clear();
    if (!tag.resolve()) return nullptr;
    if (!loopGoesOn) return breadthFirst(start, after, root, matches, points, nullptr);
    TagOrder order;
    order.tag = tagText;
    order.tagEpoch = TreeNode::tagEpoch();
    size_t from = 0;
    if (!takeTagOrder(start, after, tag, order, from)) return nullptr;
    TreeNode* found = stepThrough(order, from, also);
    if (found) points->keep(start, found, root, order);
    return found;
}

}  // namespace

TreeNode* TreeSearch::byTag(TreeNode* start, TreeNode* after, const char* tag) {
    return search(start, after, tag ? tag : "", always);
}

TreeNode* TreeSearch::byContent(TreeNode* start, TreeNode* after, const char* tag,
                                const char* pattern) {
    if (!tag) return nullptr;
    if (!pattern) pattern = "";
    return search(start, after, tag,
                  [pattern](const TreeNode* node) { return contentMatches(node, pattern); });
}

TreeNode* TreeSearch::byAnyContent(TreeNode* start, TreeNode* after, const char* pattern) {
    if (!pattern) pattern = "";
    return search(start, after, nullptr,
                  [pattern](const TreeNode* node) { return contentMatches(node, pattern); });
}

TreeNode* TreeSearch::byAttribute(TreeNode* start, TreeNode* after, const char* tag,
                                  const char* attrName, const char* pattern) {
    if (!tag) tag = "";
    if (!pattern) pattern = "";
    return search(start, after, tag, [attrName, pattern](const TreeNode* node) {
        return node->hasAttrMatching(attrName, pattern, true);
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
            if (p.kind != ResumePoint::Kind::Walk || p.match != parent || p.root != root ||
                p.rootSerial != root->serial())
                continue;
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
