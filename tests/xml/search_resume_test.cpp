// Resumed searches go on from where the previous search of the same loop
// stopped. Whatever changes between two calls, and whatever start or `after`
// a call passes, each result must be the one a plain level-order walk gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "support/tree_sketch.h"
#include "xml/queue.h"
#include "xml/tree_node.h"
#include "xml/tree_search.h"
#include "xml/tree_sort.h"

namespace {
using Tree = std::unique_ptr<TreeNode>;

// A search and, for the reference walk, the same criterion written plainly.
struct Kind {
    const char* name;
    std::function<TreeNode*(TreeNode* start, TreeNode* after)> search;
    std::function<bool(const TreeNode*)> matches;
};

bool startsWithM(const TreeNode* n) {
    return n->getContent()[0] == 'm';
}

const Kind kKinds[] = {
    {"by tag", [](TreeNode* s, TreeNode* a) { return TreeSearch::byTag(s, a, "x"); },
     [](const TreeNode* n) { return std::string(n->getTag()) == "x"; }},
    {"by content", [](TreeNode* s, TreeNode* a) { return TreeSearch::byContent(s, a, "x", "m*"); },
     [](const TreeNode* n) { return std::string(n->getTag()) == "x" && startsWithM(n); }},
    {"by any content",
     [](TreeNode* s, TreeNode* a) { return TreeSearch::byAnyContent(s, a, "m*"); }, startsWithM},
    {"by attribute",
     [](TreeNode* s, TreeNode* a) { return TreeSearch::byAttribute(s, a, "x", "id", "*"); },
     [](const TreeNode* n) { return std::string(n->getTag()) == "x" && n->hasAttribute("id"); }},
};

// The reference: the subtree of start listed in level order, then the first
// node after `after` (from the start when there is none) that matches.
TreeNode* plainWalk(TreeNode* start, TreeNode* after,
                    const std::function<bool(const TreeNode*)>& matches) {
    std::vector<TreeNode*> order{start};
    for (size_t i = 0; i < order.size(); ++i) {
        for (int32_t c = 0; c < order[i]->NumChildren(); ++c) order.push_back(order[i]->childAt(c));
    }
    size_t from = 0;
    if (after) {
        auto at = std::find(order.begin(), order.end(), after);
        if (at == order.end()) return nullptr;
        from = static_cast<size_t>(at - order.begin()) + 1;
    }
    for (size_t i = from; i < order.size(); ++i) {
        if (matches(order[i])) return order[i];
    }
    return nullptr;
}

std::string nameOf(const TreeNode* node) {
    return node ? node->getContent() : "<none>";
}

// Level order m0 .. m9 (the contents); y nodes and nodes without id are
// decoys for some kinds.
const char* kDocument =
    "x=m0@id=0(x=m1@id=1(x=m4 y=m5@id=5(x=m9@id=9)) x=m2(x=m6@id=6 x=m7) y=m3@id=3(x=m8@id=8))";

// What happens between two calls of a loop. root is the tree (held, as a node
// object would hold it), last the result of the previous call; subtrees taken
// out of the tree go to kept.
struct Change {
    const char* name;
    std::function<void(TreeNode* root, TreeNode* last, std::vector<Tree>& kept)> apply;
};

void detachInto(TreeNode* node, std::vector<Tree>& kept) {
    if (node->isRoot()) return;
    node->Detach();
    kept.emplace_back(node);
}

// Appends root below the root of a new held tree (kept); gives that root.
TreeNode* putBelowAnotherTree(TreeNode* root, std::vector<Tree>& kept) {
    TreeNode* other = new TreeNode("p", nullptr);
    other->addHold();
    kept.emplace_back(other);
    other->AddChild(root);
    return other;
}

const Change
    kChanges
        [] =
            {
                {"nothing", [](TreeNode*, TreeNode*, std::vector<Tree>&) {}},
                {"content of nodes ahead",
                 [](TreeNode* root, TreeNode*, std::vector<Tree>&) {
                     nodeAt(root, {1, 1})->SetContent("q7");
                     nodeAt(root, {0, 1, 0})->ContentBuffer().setString("q9");
                     nodeAt(root, {2})->AppendContent("-more");
                 }},
                {"tags of nodes ahead",
                 [](TreeNode* root, TreeNode*, std::vector<Tree>&) {
                     nodeAt(root, {1, 0})->SetTag("y");
                     nodeAt(root, {0, 1})->SetTag("x");
                     nodeAt(root, {2})->SetTag("x");
                 }},
                {"attributes of nodes ahead",
                 [](TreeNode* root, TreeNode*, std::vector<Tree>&) {
                     nodeAt(root, {1, 1})->addAttribute("id", "7");
                     nodeAt(root, {1, 0})->removeAttribute("id");
                     nodeAt(root, {0, 0})->updateAttribute("id", "4");
                 }},
                {"CDATA flags",
                 [](TreeNode* root, TreeNode* last, std::vector<Tree>&) {
                     nodeAt(root, {1, 0})->setCdata(true);
                     last->setCdata(true);
                 }},
                {"contents swapped",
                 [](TreeNode* root, TreeNode* last, std::vector<Tree>&) {
                     last->SwapContents(nodeAt(root, {0, 1, 0}));
                 }},
                {"child added to the root",
                 [](TreeNode* root, TreeNode*, std::vector<Tree>&) {
                     root->AddChild(new TreeNode("x", "m-root-new"));
                 }},
                {"child added below a node already expanded",
                 [](TreeNode* root, TreeNode*, std::vector<Tree>&) {
                     nodeAt(root, {0})->AddChild(new TreeNode("x", "m-a-new"));
                 }},
                {"child added below the last match",
                 [](TreeNode*, TreeNode* last, std::vector<Tree>&) {
                     last->AddChild(new TreeNode("x", "m-last-new"));
                 }},
                {"children added below the last match twice",
                 [](TreeNode*, TreeNode* last, std::vector<Tree>&) {
                     last->AddChild(new TreeNode("x", "m-last-1"));
                     last->AddChild(sketchTree("x=m-last-2(x=m-last-3)"));
                 }},
                {"child added to the root, then below the last match",
                 [](TreeNode* root, TreeNode* last, std::vector<Tree>&) {
                     root->AddChild(new TreeNode("x", "m-root-new"));
                     last->AddChild(new TreeNode("x", "m-last-new"));
                 }},
                {"child added below the last match, then to the root",
                 [](TreeNode* root, TreeNode* last, std::vector<Tree>&) {
                     last->AddChild(new TreeNode("x", "m-last-new"));
                     root->AddChild(new TreeNode("x", "m-root-new"));
                 }},
                {"child added to a leaf ahead",
                 [](TreeNode* root, TreeNode*, std::vector<Tree>&) {
                     nodeAt(root, {1, 1})->AddChild(new TreeNode("x", "m-leaf"));
                 }},
                {"subtree ahead detached",
                 [](TreeNode* root, TreeNode*, std::vector<Tree>& kept) {
                     detachInto(nodeAt(root, {2}), kept);
                 }},
                {"node in the middle detached",
                 [](TreeNode* root, TreeNode*, std::vector<Tree>& kept) {
                     detachInto(nodeAt(root, {1}), kept);
                 }},
                {"the last match detached",
                 [](TreeNode*, TreeNode* last, std::vector<Tree>& kept) {
                     detachInto(last, kept);
                 }},
                {"the last match moved to the end",
                 [](TreeNode* root, TreeNode* last, std::vector<Tree>&) {
                     if (last->isRoot()) return;
                     last->Detach();
                     root->AddChild(last);
                 }},
                {"the last match moved deeper",
                 [](TreeNode* root, TreeNode* last, std::vector<Tree>&) {
                     TreeNode* target = nodeAt(root, {1, 1});
                     if (last->isRoot() || last->isSelfOrAncestorOf(target)) return;
                     last->Detach();
                     target->AddChild(last);
                 }},
                {"a subtree detached and put back",
                 [](TreeNode* root, TreeNode*, std::vector<Tree>&) {
                     TreeNode* node = nodeAt(root, {1});
                     node->Detach();
                     root->AddChild(node);
                 }},
                {"all children removed",
                 [](TreeNode* root, TreeNode*, std::vector<Tree>&) {
                     nodeAt(root, {1})->RemoveAllChildren();
                 }},
                {"all children of the root removed, new ones added",
                 [](TreeNode* root, TreeNode*, std::vector<Tree>&) {
                     root->RemoveAllChildren();
                     root->AddChild(sketchTree("x=m-n1@id=n1(x=m-n2@id=n2)"));
                 }},
                {"children sorted", [](TreeNode* root, TreeNode*,
                                       std::vector<Tree>&) { TreeSort::byContent(root, false); }},
                {"children sorted one level down",
                 [](TreeNode* root, TreeNode*, std::vector<Tree>&) {
                     TreeSort::byContent(nodeAt(root, {1}), false);
                 }},
                {"the tree put below another, changed there and detached again",
                 [](TreeNode* root, TreeNode*, std::vector<Tree>& kept) {
                     putBelowAnotherTree(root, kept);
                     detachInto(nodeAt(root, {2}), kept);
                     root->Detach();
                 }},
                {"the tree put below another, changed there and removed again",
                 [](TreeNode* root, TreeNode*, std::vector<Tree>& kept) {
                     TreeNode* other = putBelowAnotherTree(root, kept);
                     nodeAt(root, {1})->RemoveAllChildren();
                     other->RemoveAllChildren();
                 }},
                {"subtrees swapped in the tree",
                 [](TreeNode* root, TreeNode*, std::vector<Tree>&) {
                     nodeAt(root, {0})->SwapSubtrees(nodeAt(root, {2}));
                 }},
                {"subtree swapped with another tree",
                 [](TreeNode* root, TreeNode*, std::vector<Tree>& kept) {
                     kept.emplace_back(sketchTree("x=m-o@id=o(x=m-o1 y=m-o2(x=m-o3@id=o3))"));
                     nodeAt(root, {1})->SwapSubtrees(kept.back().get());
                 }},
                {"another tree swapped with a subtree",
                 [](TreeNode* root, TreeNode*, std::vector<Tree>& kept) {
                     kept.emplace_back(sketchTree("x=m-o@id=o(x=m-o1 y=m-o2(x=m-o3@id=o3))"));
                     kept.back()->SwapSubtrees(nodeAt(root, {1}));
                 }},
                {"other searches in between",
                 [](TreeNode* root, TreeNode* last, std::vector<Tree>&) {
                     TreeSearch::byTag(nodeAt(root, {0}), nullptr, "x");
                     TreeSearch::byAnyContent(root, nullptr, "*");
                     TreeSearch::byTag(root, last, "y");
                     TreeSearch::byAttribute(last, nullptr, "x", "id", "*");
                 }},
};
}  // namespace

TEST(SearchResume, EveryChangeBetweenCallsGivesThePlainWalksResult) {
    for (const Change& change : kChanges) {
        for (const Kind& kind : kKinds) {
            for (int changeAt = 1; changeAt <= 6; ++changeAt) {
                Tree root(sketchTree(kDocument));
                root->addHold();  // as a node object holds it: detaching leaves the tree alive
                std::vector<Tree> kept;
                TreeNode* after = nullptr;
                for (int step = 0; step < 30; ++step) {
                    if (step == changeAt && after) change.apply(root.get(), after, kept);
                    TreeNode* expected = plainWalk(root.get(), after, kind.matches);
                    TreeNode* found = kind.search(root.get(), after);
                    EXPECT_EQ(nameOf(found), nameOf(expected))
                        << change.name << ", " << kind.name << ", changed before call " << changeAt
                        << ", call " << step;
                    EXPECT_EQ(Queue::freeListSize(), 0);
                    if (!found || found != expected) break;
                    after = found;
                }
                EXPECT_EQ(treeFaults(root.get()), "") << change.name;
                root->dropHold();
            }
        }
    }
}

TEST(SearchResume, OtherStartsAndAftersGiveThePlainWalksResult) {
    Tree root(sketchTree(kDocument));
    const Kind& byTag = kKinds[0];
    TreeNode* m1 = byTag.search(root.get(), root.get());
    TreeNode* m2 = byTag.search(root.get(), m1);
    TreeNode* m4 = byTag.search(root.get(), m2);
    ASSERT_EQ(nameOf(m4), "m4");
    struct Case {
        const char* name;
        TreeNode* start;
        TreeNode* after;
    };
    const Case cases[] = {
        {"an earlier match", root.get(), m1},
        {"the same match again", root.get(), m2},
        {"the last match from a subtree holding it", nodeAt(root.get(), {0}), m4},
        {"the last match from a subtree not holding it", nodeAt(root.get(), {1}), m4},
        {"the last match from itself", m4, m4},
        {"no after", root.get(), nullptr},
        {"the start as after", root.get(), root.get()},
    };
    for (const Case& c : cases) {
        for (const Kind& kind : kKinds) {
            // Each time first leave a resume point at m4 for the whole tree.
            TreeSearch::byTag(root.get(), m2, "x");
            EXPECT_EQ(nameOf(kind.search(c.start, c.after)),
                      nameOf(plainWalk(c.start, c.after, kind.matches)))
                << c.name << ", " << kind.name;
        }
    }
}

// Trees of random shapes, deep and shallow, with the searched tag at any
// depth: every loop, from the root and from inner nodes, and searches after
// a node of any kind give the plain walk's results, with a tag changed or a
// child added now and then between calls.
TEST(SearchResume, RandomTreesGiveThePlainWalksResult) {
    std::mt19937 random(20261226);
    const char* const tags[] = {"x", "y", "z"};
    for (int round = 0; round < 60; ++round) {
        Tree root(new TreeNode("x", nullptr));
        root->addHold();
        std::vector<TreeNode*> nodes{root.get()};
        const int size = 1 + static_cast<int>(random() % 120);
        const int deepening =
            static_cast<int>(random() % 4);  // how often a node goes below the last
        for (int i = 1; i < size; ++i) {
            TreeNode* parent = random() % 4 < static_cast<unsigned>(deepening)
                                   ? nodes.back()
                                   : nodes[random() % nodes.size()];
            TreeNode* node = new TreeNode(tags[random() % 3], random() % 2 ? "m" : "n");
            if (random() % 3 == 0) node->addAttribute("id", "1");
            parent->AddChild(node);
            nodes.push_back(node);
        }
        for (const Kind& kind : kKinds) {
            TreeNode* start = nodes[random() % nodes.size()];
            TreeNode* after = nullptr;
            for (int step = 0; step < 200; ++step) {
                const unsigned change = random() % 16;
                if (step > 0 && change == 0) {
                    nodes[random() % nodes.size()]->SetTag(tags[random() % 3]);
                } else if (step > 0 && change == 1) {
                    TreeNode* child = new TreeNode(tags[random() % 3], "m");
                    nodes[random() % nodes.size()]->AddChild(child);
                    nodes.push_back(child);
                } else if (step > 0 && change == 2) {
                    after = nodes[random() % nodes.size()];  // an after of the caller's choosing
                }
                TreeNode* expected = plainWalk(start, after, kind.matches);
                TreeNode* found = kind.search(start, after);
                ASSERT_EQ(found, expected) << kind.name << ", round " << round << ", call " << step
                                           << ", tree " << sketchOf(root.get());
                if (!found) break;
                after = found;
            }
        }
        root->dropHold();
    }
}

// Loops run side by side on one thread, more of them than the resume points
// kept, each with its own kind and start; each resumes its own result.
TEST(SearchResume, InterleavedLoopsEachGetThePlainWalksResults) {
    Tree root(sketchTree(kDocument));
    struct Loop {
        const Kind* kind;
        TreeNode* start;
        TreeNode* after = nullptr;
        bool done = false;
    };
    std::vector<Loop> loops;
    for (const Kind& kind : kKinds) {
        loops.push_back({&kind, root.get()});
        loops.push_back({&kind, nodeAt(root.get(), {0})});
    }
    for (bool any = true; any;) {
        any = false;
        for (Loop& loop : loops) {
            if (loop.done) continue;
            TreeNode* expected = plainWalk(loop.start, loop.after, loop.kind->matches);
            TreeNode* found = loop.kind->search(loop.start, loop.after);
            ASSERT_EQ(nameOf(found), nameOf(expected))
                << loop.kind->name << " from " << nameOf(loop.start);
            loop.after = found;
            loop.done = !found;
            any = true;
        }
    }
}

// Finding every match in turn costs time linear in the subtree: each search
// goes on from where the previous one stopped instead of walking from the
// start (which would visit every node up to the previous match again, and
// again).
TEST(SearchResume, ALoopOfResumedSearchesVisitsEachNodeAFewTimes) {
    struct Case {
        const char* shape;
        int32_t records;
        int32_t fields;     // children of each record
        bool appendToEach;  // the loop gives each record it finds one more child
    };
    const Case cases[] = {{"star", 3000, 0, false},
                          {"records", 1000, 2, false},
                          {"star, appending", 3000, 0, true},
                          {"records, appending", 1000, 2, true}};
    for (const Case& c : cases) {
        Tree root(new TreeNode("list", nullptr));
        for (int32_t i = 0; i < c.records; ++i) {
            TreeNode* record = new TreeNode("record", nullptr);
            for (int32_t f = 0; f < c.fields; ++f) record->AddChild(new TreeNode("field", nullptr));
            root->AddChild(record);
        }
        const int32_t children = c.fields + (c.appendToEach ? 1 : 0);
        const int64_t nodes = 1 + int64_t{c.records} * (1 + children);
        int64_t before = TreeSearch::nodesVisited();
        int32_t found = 0;
        int32_t fieldsFound = 0;
        for (TreeNode* hit = TreeSearch::byTag(root.get(), nullptr, "record"); hit;
             hit = TreeSearch::byTag(root.get(), hit, "record")) {
            ++found;
            if (c.appendToEach) hit->AddChild(new TreeNode("note", nullptr));
            // a loop of its own inside each record, as a client reads fields
            for (TreeNode* f = TreeSearch::byTag(hit, nullptr, "field"); f;
                 f = TreeSearch::byTag(hit, f, "field"))
                ++fieldsFound;
        }
        EXPECT_EQ(found, c.records) << c.shape;
        EXPECT_EQ(fieldsFound, c.records * c.fields) << c.shape;
        // A loop walks its subtree at most three times (to find the first
        // match, to take the tag's nodes in level order, and once in level
        // order when the loop changes the tree's shape) and tests each of the
        // tag's nodes once more as it steps through them.
        EXPECT_LE(TreeSearch::nodesVisited() - before,
                  3 * nodes + int64_t{c.records} * 2 * (2 + children))
            << c.shape;
        EXPECT_EQ(Queue::freeListSize(), 0);
    }
}

TEST(SearchResume, ResumePointsGoWithTheirTreeOrWhenTheLoopEnds) {
    const int held = TreeSearch::resumePointsHeld();
    {
        Tree root(sketchTree(kDocument));
        TreeNode* m0 = TreeSearch::byTag(root.get(), nullptr, "x");
        ASSERT_NE(m0, nullptr);
        EXPECT_EQ(TreeSearch::resumePointsHeld(), held + 1);
        // a loop that runs to its end leaves nothing behind
        TreeNode* after = m0;
        while (after) after = TreeSearch::byTag(root.get(), after, "x");
        EXPECT_EQ(TreeSearch::resumePointsHeld(), held);
        TreeSearch::byTag(root.get(), nullptr, "x");
        TreeSearch::byAnyContent(nodeAt(root.get(), {0}), nullptr, "m*");
        EXPECT_EQ(TreeSearch::resumePointsHeld(), held + 2);
    }  // deleting the tree drops its resume points
    EXPECT_EQ(TreeSearch::resumePointsHeld(), held);
}
