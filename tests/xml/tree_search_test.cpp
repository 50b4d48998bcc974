/*
 * Runs the TreeSearch functions over small trees built from sketch strings, and tests the Queue on
 * its own. A search returns the first match that comes after a given node in level order, so
 * passing each result back in walks through all matches, which is what resumeAll does. Further
 * tests count queue elements and visited nodes, and run searches on several threads. A search must
 * leave the free list of its thread empty.
 */
#include "xml/tree_search.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "support/tree_sketch.h"
#include "xml/queue.h"
#include "xml/tree_node.h"

namespace {
using Tree = std::unique_ptr<TreeNode>;
using Search = std::function<TreeNode*(TreeNode* start, TreeNode* after)>;

// In a sketch, "tag=content" makes a node, "@name=value" adds an attribute and parentheses hold
// the children. The check is an EXPECT because an ASSERT cannot be used in a function that returns
// a value.
Tree tree(const char* sketch) {
    Tree t(sketchTree(sketch));
    EXPECT_NE(t, nullptr) << sketch;
    return t;
}

// The contents of every match, in order, when each search resumes after the
// previous result; also checks that every search leaves the free list empty.
std::string resumeAll(TreeNode* start, const Search& search) {
    std::string out;
    TreeNode* after = nullptr;
    // A search that returned the same node again would never end. The document has 8 nodes, so 100
    // rounds are ample, and the odd ending makes the comparison fail.
    for (int guard = 0; guard < 100; ++guard) {
        after = search(start, after);
        EXPECT_EQ(Queue::freeListSize(), 0);
        if (!after) return out;
        if (!out.empty()) out += ' ';
        out += after->getContent();
    }
    return out + " <no end>";
}

// Level order: root, a, y, e, b1, d2, b2, c. Decoys: y (other tag), d2 (no
// "m-" content, no id), e (no id).
const char* kDocument =
    "x=m-root@id=root(x=m-a@id=a(x=m-b1@id=b1(x=m-c@id=c) x=d2 x=m-b2@id=b2) y=m-y@id=y "
    "x=m-e@other=e)";
}  // namespace

TEST(TreeSearch, ResumingVisitsEveryMatchInLevelOrder) {
    struct Case {
        const char* name;
        // Child indexes leading down from the root: an empty list is the root itself, and {0} is
        // its first child.
        std::initializer_list<int> start;
        Search search;
        const char* expected;
    };
    const Case cases[] = {
        {"by tag",
         {},
         [](TreeNode* s, TreeNode* a) { return TreeSearch::byTag(s, a, "x"); },
         "m-root m-a m-e m-b1 d2 m-b2 m-c"},
        {"by content",
         {},
         [](TreeNode* s, TreeNode* a) { return TreeSearch::byContent(s, a, "x", "m-*"); },
         "m-root m-a m-e m-b1 m-b2 m-c"},
        {"by any content",
         {},
         [](TreeNode* s, TreeNode* a) { return TreeSearch::byAnyContent(s, a, "m-*"); },
         "m-root m-a m-y m-e m-b1 m-b2 m-c"},
        {"by attribute",
         {},
         [](TreeNode* s, TreeNode* a) { return TreeSearch::byAttribute(s, a, "x", "id", "*"); },
         "m-root m-a m-b1 m-b2 m-c"},
        {"by attribute value",
         {},
         [](TreeNode* s, TreeNode* a) { return TreeSearch::byAttribute(s, a, "x", "id", "b*"); },
         "m-b1 m-b2"},
        {"subtree of a only",
         {0},
         [](TreeNode* s, TreeNode* a) { return TreeSearch::byTag(s, a, "x"); },
         "m-a m-b1 d2 m-b2 m-c"},
        {"case-sensitive tag",
         {},
         [](TreeNode* s, TreeNode* a) { return TreeSearch::byTag(s, a, "X"); },
         ""},
        {"null tag for content",
         {},
         [](TreeNode* s, TreeNode* a) { return TreeSearch::byContent(s, a, nullptr, "*"); },
         ""},
    };
    // One tree serves all cases, since a search does not change it. The null tag finds nothing in
    // byContent, whereas byAnyContent takes no tag and so also returns the y node.
    Tree root = tree(kDocument);
    for (const Case& c : cases) {
        EXPECT_EQ(resumeAll(nodeAt(root.get(), c.start), c.search), c.expected) << c.name;
    }
}

TEST(TreeSearch, AfterOutsideTheSubtreeOrLastGivesNone) {
    Tree root = tree(kDocument);
    Tree other = tree("x=m-other");
    TreeNode* a = nodeAt(root.get(), {0});
    TreeNode* c = nodeAt(root.get(), {0, 0, 0});
    TreeNode* e = nodeAt(root.get(), {2});
    EXPECT_EQ(TreeSearch::byTag(root.get(), c, "x"), nullptr);            // last in level order
    EXPECT_EQ(TreeSearch::byTag(root.get(), other.get(), "x"), nullptr);  // another tree
    EXPECT_EQ(TreeSearch::byTag(a, e, "x"), nullptr);  // same tree, outside a's subtree
    // The start node may itself be the resume point. It is then skipped and the search goes on
    // below it.
    EXPECT_EQ(TreeSearch::byTag(a, a, "x"),
              nodeAt(root.get(), {0, 0}));  // after the start: its first child
    EXPECT_EQ(TreeSearch::byTag(nullptr, nullptr, "x"), nullptr);
    EXPECT_EQ(Queue::freeListSize(), 0);
}

TEST(TreeSearch, PatternsMatchTheWholeContentCaseSensitively) {
    struct Case {
        const char* content;  // null: the node has no content
        const char* pattern;
        bool matches;
    };
    // A node without content is matched as if it held "". In "a*b*b" each b needs a character of
    // its own, so "abb" matches with both stars empty and "ab" does not.
    const Case cases[] = {
        {nullptr, "*", true},     {"", "*", true},
        {"anything", "*", true},  {nullptr, "", true},
        {"a", "", false},         {"", "**", true},
        {"abcd", "ab*cd", true},  {"abXcd", "ab*cd", true},
        {"abc", "ab*cd", false},  {"abcdX", "ab*cd", false},
        {"abc", "*b*", true},     {"abb", "a*b*b", true},
        {"abXb", "a*b*b", true},  {"ab", "a*b*b", false},
        {"abc", "A*", false},     {"abc", "abc", true},
        {"abc", "ab", false},     {"\xC3\xA9t\xC3\xA9", "\xC3\xA9*", true},
        {nullptr, nullptr, true},
    };
    for (const Case& c : cases) {
        TreeNode node("n", c.content);
        // The start node is a candidate too, so a tree of one node returns that node or null.
        EXPECT_EQ(TreeSearch::byAnyContent(&node, nullptr, c.pattern) == &node, c.matches)
            << (c.content ? c.content : "<none>") << " / " << (c.pattern ? c.pattern : "<null>");
        EXPECT_EQ(TreeSearch::byContent(&node, nullptr, "n", c.pattern) == &node, c.matches);
    }
}

TEST(TreeSearch, AttributeSearchNeedsTheTagAndAMatchingValue) {
    struct Case {
        const char* sketch;
        const char* tag;
        const char* name;
        const char* pattern;
        bool matches;
    };
    // With two attributes of the same name, the second can still match, as in k=1 and k=2 with
    // pattern "2". An empty tag finds the untagged node, but an empty attribute name finds
    // nothing.
    const Case cases[] = {
        {"p@k=", "p", "k", "*", true},      {"p@k=v", "p", "k", "*", true},
        {"p@j=v", "p", "k", "*", false},    {"p@k=v", "q", "k", "*", false},
        {"p@k=v", "p", "K", "*", false},    {"p@k=v", "p", "k", "V", false},
        {"p@k=1@k=2", "p", "k", "2", true}, {"p@k=abc", "p", "k", "a*c", true},
        {"p@k=", "p", "k", "", true},       {"p@k=v", "p", "", "*", false},
        {"=free@k=v", "", "k", "v", true},  {"p@k=v", "p", "k", nullptr, false},
    };
    for (const Case& c : cases) {
        Tree node = tree(c.sketch);
        EXPECT_EQ(
            TreeSearch::byAttribute(node.get(), nullptr, c.tag, c.name, c.pattern) == node.get(),
            c.matches)
            << c.sketch << " " << c.tag << " " << c.name << " "
            << (c.pattern ? c.pattern : "<null>");
    }
}

TEST(TreeSearch, RecordSearchTestsOnlyTheFirstFieldOfEachFollowingSibling) {
    struct Case {
        int from;
        const char* tag;
        const char* pattern;
        const char* expected;  // the record's content, "" for none
    };
    // The record passed in is tested as well: from 0, k with "1" gives r0 itself. k with "2" gives
    // none, because that is the second field of r0. "rec" fails since the record's own tag is not
    // looked at.
    const Case cases[] = {
        {0, "k", "1", "r0"}, {0, "k", "*", "r0"}, {0, "k", "2", ""},   {0, "k", "3", "r2"},
        {0, "j", "*", "r1"}, {1, "k", "1", ""},   {1, "k", "*", "r2"}, {3, "k", "*", ""},
        {0, "K", "*", ""},   {0, "rec", "*", ""}, {0, "", "*", "r3"},
    };
    Tree list = tree("list(rec=r0(k=1 k=2) rec=r1(j=2) rec=r2(k=3) rec=r3(=untagged))");
    for (const Case& c : cases) {
        TreeNode* found = TreeSearch::nextRecord(nodeAt(list.get(), {c.from}), c.tag, c.pattern);
        // The std::string on the right makes this compare characters; two plain char pointers
        // would be compared by address.
        EXPECT_EQ(found ? found->getContent() : "", std::string(c.expected))
            << c.from << " " << c.tag << " " << c.pattern;
    }
    EXPECT_EQ(TreeSearch::nextRecord(nullptr, "k", "*"), nullptr);
}

TEST(Queue, FirstInFirstOutWithRecycledElements) {
    TreeNode a("a", nullptr), b("b", nullptr), c("c", nullptr), d("d", nullptr);
    // Emptied first, so that the puts below have nothing to reuse and the allocation count can be
    // predicted.
    Queue::emptyFreeList();
    int64_t allocated = Queue::elementsAllocated();
    {
        Queue q;
        EXPECT_TRUE(q.isEmpty());
        EXPECT_EQ(q.take(), nullptr);
        q.put(&a);
        q.put(&b);
        q.put(&c);
        EXPECT_EQ(q.take(), &a);
        EXPECT_EQ(Queue::freeListSize(), 1);
        q.put(&d);  // reuses the parked element
        EXPECT_EQ(Queue::freeListSize(), 0);
        // Four puts have cost three allocations, as the fourth took the element that held a.
        EXPECT_EQ(Queue::elementsAllocated(), allocated + 3);
        EXPECT_EQ(q.take(), &b);
        EXPECT_EQ(q.take(), &c);
        q.put(&a);
        EXPECT_EQ(q.take(), &d);
        EXPECT_FALSE(q.isEmpty());
    }  // destroying the queue deletes the element still in it
    // Taking b and c parked two elements, the second put of a used one, and taking d parked it or
    // its like again: 2. The element destroyed with the queue is not added.
    EXPECT_EQ(Queue::freeListSize(), 2);
    Queue::emptyFreeList();
    EXPECT_EQ(Queue::freeListSize(), 0);
}

// A waiting node costs no heap element: whatever the shape, a search
// allocates no queue element and visits every node once. A tag that no node
// anywhere carries is known at once.
TEST(TreeSearch, AllocatesNoElementPerWaitingNode) {
    struct Case {
        const char* shape;
        int32_t size;
    };
    const Case cases[] = {{"chain", 100000}, {"star", 5000}, {"comb", 20000}};
    // While this node exists the tag is known, so the search has to walk the whole tree. The tag
    // "unused anywhere" has no such node and ends with 0 visits.
    Tree elsewhere(new TreeNode("missing", nullptr));  // the tag is in use, not in the tree
    for (const Case& c : cases) {
        Tree root(new TreeNode("n", nullptr));
        TreeNode* tip = root.get();
        // Starts at 1 because the root already counts towards the size that the visits are
        // compared with.
        for (int32_t i = 1; i < c.size; ++i) {
            TreeNode* node = new TreeNode("n", nullptr);
            if (c.shape[0] == 's') {
                root->AddChild(node);
            } else if (c.shape[0] == 'c' && c.shape[1] == 'h') {
                tip->AddChild(node);
                tip = node;
            } else if (i % 2) {  // comb: a spine whose every node also has a leaf
                // Odd i hangs a leaf on the spine and even i makes it longer: node 1 is a leaf of
                // the root, node 2 the next spine node, and node 3 a leaf of node 2.
                tip->AddChild(node);
            } else {
                tip->AddChild(node);
                tip = node;
            }
        }
        int64_t before = Queue::elementsAllocated();
        int64_t visitedBefore = TreeSearch::nodesVisited();
        EXPECT_EQ(TreeSearch::byTag(root.get(), nullptr, "missing"), nullptr);
        EXPECT_EQ(Queue::elementsAllocated() - before, 0) << c.shape;
        // Equality rules out both a skipped node and one visited twice.
        EXPECT_EQ(TreeSearch::nodesVisited() - visitedBefore, c.size) << c.shape;
        EXPECT_EQ(Queue::freeListSize(), 0);
        visitedBefore = TreeSearch::nodesVisited();
        EXPECT_EQ(TreeSearch::byTag(root.get(), nullptr, "unused anywhere"), nullptr);
        EXPECT_EQ(TreeSearch::nodesVisited() - visitedBefore, 0) << c.shape;
        // every node is visited: the last one in level order is found
        EXPECT_NE(TreeSearch::byTag(root.get(), nullptr, "n"), nullptr);
    }
}

TEST(TreeSearch, SearchesOnSeveralThreadsKeepTheirOwnFreeLists) {
    std::vector<std::thread> threads;
    // Sized before the threads start, so the vector never moves, and each thread writes only its
    // own element. Reading waits for join, so no lock is needed.
    std::vector<std::string> results(4);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t, &results] {
            Tree root(sketchTree(kDocument));
            std::string all;
            for (int round = 0; round < 200; ++round) {
                all = resumeAll(root.get(), [](TreeNode* s, TreeNode* a) {
                    return TreeSearch::byTag(s, a, "x");
                });
                if (Queue::freeListSize() != 0) all = "free list left";
            }
            results[t] = all;
        });
    }
    for (std::thread& th : threads) th.join();
    for (const std::string& r : results) EXPECT_EQ(r, "m-root m-a m-e m-b1 d2 m-b2 m-c");
}

// A loop's resume point stays with its thread; a change another thread made
// meanwhile (handed over by join) is seen when the loop goes on.
TEST(TreeSearch, ALoopSeesChangesAnotherThreadMadeBetweenCalls) {
    Tree root = tree(kDocument);
    root->addHold();  // as a node object holds it: detaching leaves the tree alive
    auto byTag = [](TreeNode* s, TreeNode* a) { return TreeSearch::byTag(s, a, "x"); };
    TreeNode* first = byTag(root.get(), nullptr);
    // Leaves this thread in the middle of a loop, with its resume point at m-a, before the tree is
    // changed elsewhere.
    TreeNode* second = byTag(root.get(), first);
    ASSERT_EQ(std::string(second->getContent()), "m-a");
    Tree detached;
    std::string otherThread;
    std::thread([&] {
        // Ownership is taken here and the node is detached on the next line. It is then outside
        // root's tree, so the two unique_ptrs do not free it twice.
        detached.reset(nodeAt(root.get(), {2}));  // m-e, queued on this thread's resume point
        detached->Detach();
        root->AddChild(new TreeNode("x", "m-new"));
        // The new node has taken the place of m-e as third child of the root, so it is the next x
        // after m-a in level order; the y node between them has another tag.
        TreeNode* next = byTag(root.get(), second);
        otherThread = next ? next->getContent() : "<none>";
    }).join();
    EXPECT_EQ(otherThread, "m-new");
    std::string rest;
    // Goes on from m-a on the first thread. The detached m-e must not turn up, and m-new must come
    // before the deeper nodes.
    for (TreeNode* hit = byTag(root.get(), second); hit; hit = byTag(root.get(), hit))
        rest += std::string(hit->getContent()) + " ";
    EXPECT_EQ(rest, "m-new m-b1 d2 m-b2 m-c ");
    // Gives back the hold before the unique_ptr deletes the tree at the end of the test.
    root->dropHold();
}
