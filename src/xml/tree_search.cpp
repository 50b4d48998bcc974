#include "xml/tree_search.h"

#include <cstring>

#include "text/string_buffer.h"
#include "xml/queue.h"
#include "xml/tree_node.h"

namespace {
bool tagIs(const TreeNode* node, const char* tag) { return std::strcmp(node->getTag(), tag) == 0; }

bool contentMatches(const TreeNode* node, const char* pattern) {
    return wildcardMatch(node->getContent(), pattern, true);
}

// Empties the thread's free list when the search ends, also when it ends by
// an exception. Declared before the queues, so it runs after they are gone.
struct FreeListEmptier {
    ~FreeListEmptier() { Queue::emptyFreeList(); }
};

// The level-order walk with a visit queue and an expand queue: nodes are
// tested as they leave the visit queue; a node with children then waits on
// the expand queue until the visit queue runs dry, when its children are put
// on the visit queue in order. Matching starts after `after` has been seen.
template <class Matches>
TreeNode* breadthFirst(TreeNode* start, TreeNode* after, Matches matches) {
    if (!start) return nullptr;
    FreeListEmptier emptier;
    Queue visit;
    Queue expand;
    bool matching = after == nullptr;
    visit.put(start);
    for (;;) {
        while (TreeNode* node = visit.take()) {
            if (!matching) {
                matching = node == after;
            } else if (matches(node)) {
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

TreeNode* TreeSearch::byContent(TreeNode* start, TreeNode* after, const char* tag, const char* pattern) {
    if (!tag) return nullptr;
    if (!pattern) pattern = "";
    return breadthFirst(start, after, [tag, pattern](const TreeNode* node) {
        return tagIs(node, tag) && contentMatches(node, pattern);
    });
}

TreeNode* TreeSearch::byAnyContent(TreeNode* start, TreeNode* after, const char* pattern) {
    if (!pattern) pattern = "";
    return breadthFirst(start, after, [pattern](const TreeNode* node) { return contentMatches(node, pattern); });
}

TreeNode* TreeSearch::byAttribute(TreeNode* start, TreeNode* after, const char* tag, const char* attrName,
                                  const char* pattern) {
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
