#include "xml/tree_search.h"

#include <cstdint>
#include <cstring>
#include <new>

#include "text/string_buffer.h"
#include "xml/queue.h"
#include "xml/tree_node.h"

namespace {
bool tagIs(const TreeNode* node, const char* tag) {
    return std::strcmp(node->getTag(), tag) == 0;
}

bool contentMatches(const TreeNode* node, const char* pattern) {
    return wildcardMatch(node->getContent(), pattern, true);
}

// Empties the thread's free list when the search ends, also when it ends by
// an exception. Declared before the queues, so it runs after they are gone.
struct FreeListEmptier {
    ~FreeListEmptier() { Queue::emptyFreeList(); }
};

// Where a walk from start stopped when it returned match: the queues as they
// were right after match had been tested. It still holds while root is the
// root of start, is the same node (its serial) and has the same shape: then
// every node in the queues is alive and the walk would go on exactly so.
struct ResumePoint {
    const TreeNode* root = nullptr;  // null: the point is free
    uint32_t rootSerial = 0;
    uint32_t shape = 0;
    const TreeNode* start = nullptr;
    const TreeNode* match = nullptr;
    uint64_t lastUse = 0;
    Queue visit;
    Queue expand;

    bool resumes(const TreeNode* from, const TreeNode* after, const TreeNode* fromRoot) const {
        return root && fromRoot == root && from == start && after == match &&
               fromRoot->serial() == rootSerial && fromRoot->shapeVersion() == shape;
    }
    void clear() {
        root = nullptr;
        start = nullptr;
        match = nullptr;
        visit.clear();
        expand.clear();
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
    // takes the queues' elements over (nothing is allocated).
    void keep(const TreeNode* start, TreeNode* match, const TreeNode* root, Queue& visit,
              Queue& expand) {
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
        slot->visit.swap(visit);
        slot->expand.swap(expand);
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
    FreeListEmptier emptier;
    Queue visit;
    Queue expand;
    ResumePoints* points = resumePoints();
    const TreeNode* root = start->root();
    bool matching = after == nullptr;
    ResumePoint* resumed = after && points ? points->find(start, after, root) : nullptr;
    if (resumed) {
        // The walk stopped right after testing `after`, which still has to
        // wait for its children on the expand queue.
        visit.swap(resumed->visit);
        expand.swap(resumed->expand);
        resumed->clear();
        matching = true;
        if (after->NumChildren() > 0) expand.put(after);
    } else {
        visit.put(start);
    }
    for (;;) {
        while (TreeNode* node = visit.take()) {
            if (!matching) {
                matching = node == after;
            } else if (matches(node)) {
                if (points) points->keep(start, node, root, visit, expand);
                return node;
            }
            if (node->NumChildren() > 0) expand.put(node);
        }
        TreeNode* parent = expand.take();
        if (!parent) return nullptr;
        int32_t n = parent->NumChildren();
        for (int32_t i = 0; i < n; ++i) visit.put(parent->childAt(i));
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

int TreeSearch::resumePointsHeld() {
    int held = 0;
    if (t_points) {
        for (const ResumePoint& p : t_points->point) held += p.root ? 1 : 0;
    }
    return held;
}
