/*
 * Checks how TreeSort orders the direct children of a node, by their own tag, content or
 * attribute, or by those of a field one level below them. Small trees are written as text, built
 * by sketchTree, sorted in place and turned back into text by sketchOf, so a failed comparison
 * shows both orders. Other tests build nodes by hand or compare pointers, since embedded zero
 * bytes, node identity and 20000 children do not fit such a table. Where treeFaults is called, an
 * empty text means it found nothing wrong with the tree.
 */
#include "xml/tree_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <thread>
#include <vector>

#include "support/tree_sketch.h"
#include "xml/tree_node.h"

namespace {
using Tree = std::unique_ptr<TreeNode>;
using Sort = std::function<void(TreeNode*, bool)>;

// The wrappers give every sort the same signature, node and direction, so one table can hold them
// all; a tag or attribute name is bound beforehand.
const Sort byTag = [](TreeNode* n, bool up) { TreeSort::byTag(n, up); };
const Sort byContent = [](TreeNode* n, bool up) { TreeSort::byContent(n, up); };
Sort byAttribute(const char* name) {
    // The lambda keeps the pointer and not a copy of the text, so name has to outlive the returned
    // Sort. The string literals used in the table do.
    return [name](TreeNode* n, bool up) { TreeSort::byAttribute(n, name, up); };
}
Sort recordsByContent(const char* tag) {
    return [tag](TreeNode* n, bool up) { TreeSort::recordsByContent(n, tag, up); };
}
Sort recordsByAttribute(const char* tag, const char* name) {
    return [tag, name](TreeNode* n, bool up) { TreeSort::recordsByAttribute(n, tag, name, up); };
}
}  // namespace

TEST(TreeSort, ChildrenFollowTheirKeysInByteOrder) {
    struct Case {
        const char* name;
        Sort sort;
        bool ascending;
        const char* before;
        const char* after;
    };
    // In a sketch, =2 is content, @k=2 an attribute and the parentheses hold children. Records
    // without the field keep their slot while the others are sorted around them: in r(a(f=3) x
    // b(f=1) y(g=0) c(f=2)), x and y stay in slots 1 and 3, and slots 0, 2 and 4 receive the keys
    // 1, 2 and 3.
    const Case cases[] = {
        {"tag up", byTag, true, "r(c a b)", "r(a b c)"},
        {"tag down", byTag, false, "r(c a b)", "r(c b a)"},
        {"upper case first", byTag, true, "r(a B)", "r(B a)"},
        {"unsigned bytes", byTag, true, "r(\xC3\xA9 z a)", "r(a z \xC3\xA9)"},
        {"prefix first", byTag, true, "r(ab a abc)", "r(a ab abc)"},
        {"untagged first", byTag, true, "r(b =x)", "r(=x b)"},
        {"long keys", byTag, true, "r(abcdefghZ abcdefgh abcdefgh\xC3 abcdefghA abcdefg)",
         "r(abcdefg abcdefgh abcdefghA abcdefghZ abcdefgh\xC3)"},
        {"content not numeric", byContent, true, "r(a=10 b=9 c)", "r(c a=10 b=9)"},
        {"content down", byContent, false, "r(a=10 b=9 c)", "r(b=9 a=10 c)"},
        {"grandchildren stay", byContent, true, "r(a=2(z y) b=1(x))", "r(b=1(x) a=2(z y))"},
        {"missing attribute first", byAttribute("k"), true, "r(a@k=2 b c@k=1)", "r(b c@k=1 a@k=2)"},
        {"first attribute counts", byAttribute("k"), true, "r(a@k=2@k=0 b@j=0@k=1)",
         "r(b@j=0@k=1 a@k=2@k=0)"},
        {"attribute name exact", byAttribute("k"), true, "r(a@K=0@k=9 b@k=1)",
         "r(b@k=1 a@K=0@k=9)"},
        {"records", recordsByContent("f"), true, "r(a(f=3) b(g=0 f=1) c(f=2))",
         "r(b(g=0 f=1) c(f=2) a(f=3))"},
        {"records down", recordsByContent("f"), false, "r(a(f=3) b(f=1) c(f=2))",
         "r(a(f=3) c(f=2) b(f=1))"},
        {"first field counts", recordsByContent("f"), true, "r(a(f=3 f=0) b(f=1))",
         "r(b(f=1) a(f=3 f=0))"},
        {"fieldless records stay", recordsByContent("f"), true, "r(a(f=3) x b(f=1) y(g=0) c(f=2))",
         "r(b(f=1) x c(f=2) y(g=0) a(f=3))"},
        {"record attribute", recordsByAttribute("f", "k"), true, "r(a(f@k=2) b(f@k=1) c(f))",
         "r(c(f) b(f@k=1) a(f@k=2))"},
        {"record attribute, fieldless stays", recordsByAttribute("f", "k"), false,
         "r(a(f@k=1) x(g@k=9) b(f@k=2))", "r(b(f@k=2) x(g@k=9) a(f@k=1))"},
        {"one child", byTag, true, "r(a(c b))", "r(a(c b))"},
        {"no children", byTag, false, "r", "r"},
    };
    for (const Case& c : cases) {
        Tree root(sketchTree(c.before));
        ASSERT_NE(root, nullptr) << c.name;
        c.sort(root.get(), c.ascending);
        EXPECT_EQ(sketchOf(root.get()), c.after) << c.name;
        EXPECT_EQ(treeFaults(root.get()), "") << c.name;
    }
}

TEST(TreeSort, KeysAreWholeByteStringsEvenWithNulBytes) {
    Tree root(new TreeNode("r", nullptr));
    // The lengths are passed explicitly because a std::string made from a bare literal would end
    // at the first zero byte.
    const std::string contents[] = {std::string("a\0b", 3), "a", std::string("a\0", 2),
                                    std::string("a\0\0\0\0\0\0\0\0", 9),
                                    std::string("a\0\0\0\0\0\0\0", 8)};
    for (const std::string& c : contents) {
        TreeNode* child = new TreeNode("c", nullptr);
        child->SetContentBytes(c.data(), static_cast<int32_t>(c.size()));
        root->AddChild(child);
    }
    TreeSort::byContent(root.get(), true);
    // Every content has a different length, so the lengths alone identify the order. "a" is a
    // prefix of all the others and comes first, then more zero bytes sort later (2, 8, 9), and
    // "a\0b" is last because b exceeds the zero byte in third place.
    std::vector<size_t> lengths;
    for (int32_t i = 0; i < root->NumChildren(); ++i)
        lengths.push_back(root->childAt(i)->contentLength());
    EXPECT_EQ(lengths, (std::vector<size_t>{1, 2, 8, 9, 3}));
}

TEST(TreeSort, EqualKeysGiveAPermutationAndKeepHandles) {
    Tree root(sketchTree("r(a=1(x) b c=2 d(y z))"));
    // The path {3, 1} leads to the fourth child d and then to its second child z. The two holds
    // must survive the sorts, both on the node and in the total of the tree.
    TreeNode* held = nodeAt(root.get(), {3, 1});
    held->addHold();
    held->addHold();
    // Sets of pointers ignore order, so any arrangement of equal keys passes, while a lost, copied
    // or doubled child does not.
    std::set<TreeNode*> children;
    for (int i = 0; i < root->NumChildren(); ++i) children.insert(root->childAt(i));
    for (bool up : {true, false}) {
        TreeSort::byAttribute(root.get(), "nobody", up);
        TreeSort::recordsByContent(root.get(), "nothing", up);
        std::set<TreeNode*> now;
        for (int i = 0; i < root->NumChildren(); ++i) now.insert(root->childAt(i));
        EXPECT_EQ(now, children);
        EXPECT_EQ(treeFaults(root.get()), "");
    }
    EXPECT_EQ(root->treeHandleCount(), 2);
    EXPECT_EQ(held->handleCount(), 2);
    EXPECT_EQ(held->parent()->childAt(1), held);
    // The holds are given back before root goes out of scope and the tree is deleted.
    held->dropHold();
    held->dropHold();
}

TEST(TreeSort, LargeInputsInAnyOrderEndSorted) {
    constexpr int32_t kChildren = 20000;
    struct Case {
        const char* name;
        std::function<int32_t(int32_t)> key;
    };
    // These orders are known to drive a simple quicksort to quadratic time. The organ pipe climbs
    // to 10000 in the middle and falls again, so i = 9999 and i = 10001 share the key 9999.
    const Case cases[] = {
        {"all equal", [](int32_t) { return 7; }},
        {"already sorted", [](int32_t i) { return i; }},
        {"reversed", [](int32_t i) { return kChildren - i; }},
        {"organ pipe", [](int32_t i) { return i < kChildren / 2 ? i : kChildren - i; }},
        {"few distinct", [](int32_t i) { return i % 3; }},
    };
    for (const Case& c : cases) {
        Tree root(new TreeNode("r", nullptr));
        for (int32_t i = 0; i < kChildren; ++i) {
            char key[16];
            // Zero padding makes byte order agree with numeric order: 00000009 sorts before
            // 00000010, whereas "10" would sort before "9".
            std::snprintf(key, sizeof key, "%08d", c.key(i));
            root->AddChild(new TreeNode("n", key));
        }
        // The descending pass starts from the ascending result, so it also covers input sorted the
        // wrong way round.
        for (bool up : {true, false}) {
            TreeSort::byContent(root.get(), up);
            ASSERT_EQ(root->NumChildren(), kChildren);
            bool ordered = true;
            for (int32_t i = 1; i < kChildren && ordered; ++i) {
                int cmp =
                    std::strcmp(root->childAt(i - 1)->getContent(), root->childAt(i)->getContent());
                ordered = up ? cmp <= 0 : cmp >= 0;
            }
            EXPECT_TRUE(ordered) << c.name << (up ? " up" : " down");
            EXPECT_EQ(treeFaults(root.get()), "") << c.name;
        }
    }
}

TEST(TreeSort, SortsOnSeveralThreadsUseTheirOwnParameters) {
    // Each thread sorts by a different attribute: shared parameters would mix them up.
    const char* names[] = {"a", "b", "c", "d"};
    std::vector<std::thread> threads;
    // The vector gets its full size before any thread starts and each thread writes only its own
    // element, so no lock is needed. The results are read after the joins.
    std::vector<std::string> results(4);
    for (int t = 0; t < 4; ++t) {
        // t is captured by value because the loop changes it while threads run; names and results
        // outlive the joined threads and can be references.
        threads.emplace_back([t, &names, &results] {
            std::string out;
            // The first wrong order ends the rounds and is kept as the result, so an empty string
            // means that all 300 rounds matched.
            for (int round = 0; round < 300 && out.empty(); ++round) {
                Tree root(sketchTree("r(x@a=3@b=1@c=2@d=3 y@a=1@b=2@c=3@d=2 z@a=2@b=3@c=1@d=1)"));
                TreeSort::byAttribute(root.get(), names[t], true);
                std::string got = childTags(root.get());
                static const char* expected[] = {"y z x", "x y z", "z x y", "z y x"};
                if (got != expected[t]) out = got;
            }
            results[t] = out;
        });
    }
    for (std::thread& th : threads) th.join();
    for (const std::string& r : results) EXPECT_EQ(r, "");
}
