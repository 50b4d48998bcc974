// TreeSearch: the breadth-first searches over a subtree and the record search
// over siblings. A search starts at a node, which is itself the first
// candidate, and visits its subtree in level order (the start node, its
// children in order, the children of its first child, of its second child,
// and so on). With an `after` node the search resumes: nodes up to and
// including `after` are passed over, so passing the previous result visits
// every match once; an `after` outside the subtree gives no result.
//
// Tags compare byte for byte and case-sensitively (a node without tag has
// tag ""); content reads "" when a node has none. Patterns go through
// wildcardMatch, case-sensitively, where only '*' is special and the whole
// text must match. Each search costs time linear in the nodes visited; a
// node waiting for its children's turn costs one slot in a ring, no heap
// element of its own.
//
// Resuming costs only the nodes visited after `after`: when a search returns
// a match it keeps, per thread, where it stopped (the start node, the match
// and how to go on) in one of a few resume points. A later search from the
// same start, resuming after exactly that match in a tree whose shape
// (TreeNode::shapeVersion) has not changed, goes on from there instead of
// walking again from the start. Finding every match in turn thus costs time
// linear in the size of the subtree.
//
// The first match in level order is the shallowest one, and the earliest in
// document order among those as shallow: a first search finds it by walking
// in document order (which reads a parsed tree's memory forwards), going no
// deeper than a match once it has one. A loop over a tag then steps through
// the nodes of that tag in level order, taken in one such walk, while no
// shape and no tag (TreeNode::tagEpoch) has changed; the other tests
// (content, attributes) are made afresh at each step. When the shape changes
// during a loop, the loop goes on as a level-order walk, which keeps its state
// instead: the walk's order depends only on the shape, and the nodes after the
// match are tested afresh, so the result is the one the full walk gives
// whatever else changed in between. Such a walk goes on also when the loop
// appends children to each match (the walk has not looked below the match
// yet); any other change of shape makes the next search walk from the start.
#pragma once

#include <cstdint>

class TreeNode;

class TreeSearch {
  public:
    // The first node whose tag equals tag (null reads as "").
    static TreeNode* byTag(TreeNode* start, TreeNode* after, const char* tag);
    // The first node whose tag equals tag and whose content matches the
    // pattern; a null tag finds nothing.
    static TreeNode* byContent(TreeNode* start, TreeNode* after, const char* tag,
                               const char* pattern);
    // The first node whose content matches the pattern, whatever its tag.
    static TreeNode* byAnyContent(TreeNode* start, TreeNode* after, const char* pattern);
    // The first node whose tag equals tag and that has an attribute named
    // attrName whose value matches the pattern.
    static TreeNode* byAttribute(TreeNode* start, TreeNode* after, const char* tag,
                                 const char* attrName, const char* pattern);
    // The first node among start and its following siblings whose first child
    // tagged tag has content matching the pattern: the record, not its field.
    static TreeNode* nextRecord(TreeNode* start, const char* tag, const char* pattern);

    // Drops the calling thread's resume points in the tree of root (called
    // when a root is deleted, so that their queues do not outlive the tree).
    static void forgetTree(const TreeNode* root);
    // Called by TreeNode::AddChild on a node that carries the resume mark,
    // after the shape count rose: a resume point that stopped at parent and
    // was valid up to this append stays valid.
    static void childAppended(TreeNode* parent);
    // Resume points the calling thread keeps (for tests).
    static int resumePointsHeld();
    // Nodes the searches of the calling thread have taken to test, passed-over
    // ones included (for tests).
    static int64_t nodesVisited();
};
