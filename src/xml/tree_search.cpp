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
#include "xml/document_order_walk.h"
#include "xml/level_order_walk.h"
#include "xml/read_ahead.h"
#include "xml/search_resume.h"
#include "xml/tree_node.h"

namespace {
using search_resume::ResumePoint;
using search_resume::ResumePoints;
using search_resume::TagOrder;
using tree_walk::DocumentWalk;
using tree_walk::LevelOrderWalk;
using tree_walk::TakenNodes;

bool contentMatches(const TreeNode* node, const char* pattern) {
    return wildcardMatch(node->getContent(), pattern, true);
}

// Nodes the walks of this thread have taken to test (for tests).
thread_local int64_t t_visited = 0;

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
        m_resolved = true;
        return !m_text || !*m_text || m_own;
    }
    bool operator()(const TreeNode* node) const {
        if (!m_text) return true;
        if (!*m_text) return *node->getTag() == 0;  // the empty tag
        // Looked up: the copy's address (none matches when nobody uses the tag).
        if (m_resolved) return node->getTag() == m_own;
        return std::strcmp(node->getTag(), m_text) == 0;
    }

  private:
    const char* m_text;
    const char* m_own = nullptr;
    bool m_resolved = false;
};

// Visits the subtree of start in document order, reading the memory ahead;
// visit(node, walk) may limit the walk. Gives whether the limit left out a node.
template <class Visit>
bool inDocumentOrder(TreeNode* start, Visit visit) {
    int64_t visited = 0;
    DocumentWalk walk(start);
    ReadAhead ahead;
    do {
        TreeNode* node = walk.node();
        ahead.at(node);
        ++visited;
        visit(node, walk);
    } while (walk.next());
    t_visited += visited;
    return walk.leftOut();
}

// The first match in level order, found in document order: the shallowest
// match, the earliest in document order among those as shallow. Once a match
// is found, only shallower nodes can still come first, so the walk goes no
// deeper than them. A match is a node of the tag that passes also. When
// taken is given it receives the nodes of the tag seen, and complete tells
// whether the walk saw the whole subtree; matchIndex is then the index of the
// match in level order.
template <class Also>
TreeNode* firstInLevelOrder(TreeNode* start, const TagTest& tag, Also also, TakenNodes* taken,
                            size_t& matchIndex, bool& complete) {
    TreeNode* best = nullptr;
    uint32_t bestDepth = 0;
    size_t bestRank = 0;
    complete = !inDocumentOrder(start, [&](TreeNode* node, DocumentWalk& walk) {
        if (!tag(node)) return;
        if (taken) taken->take(node, walk.depth());
        if (also(node)) {
            best = node;
            bestDepth = walk.depth();
            bestRank = taken ? taken->nodes.size() - 1 : 0;
            walk.limitTo(walk.depth());
        }
    });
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
    inDocumentOrder(start, [&](TreeNode* node, DocumentWalk& walk) {
        const bool ofTag = tag(node);
        if (node == after) {
            seen = true;
            afterDepth = walk.depth();
            afterRank = taken.nodes.size();
            afterTaken = ofTag;
        }
        if (ofTag) taken.take(node, walk.depth());
    });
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
    LevelOrderWalk walk;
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
            if (LevelOrderWalk::mayHaveChildren(node)) walk.expand.put(node);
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
    ResumePoints* points = search_resume::points();
    const TreeNode* root = start->root();
    if (!after) {
        if (!tag.resolve()) return nullptr;
        TakenNodes taken;
        size_t index = 0;
        bool complete = false;
        const bool take = points && tagText;
        TreeNode* found =
            firstInLevelOrder(start, tag, also, take ? &taken : nullptr, index, complete);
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
    search_resume::forgetTree(root);
}

void TreeSearch::childAppended(TreeNode* parent) {
    search_resume::childAppended(parent);
}

int64_t TreeSearch::nodesVisited() {
    return t_visited;
}

int TreeSearch::resumePointsHeld() {
    return search_resume::pointsHeld();
}
