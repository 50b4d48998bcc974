/*
 * Checks how TreeNode keeps ownership, links, tags, content and handle counts right while nodes
 * move between trees. A node passed to AddChild belongs to its new tree and goes when the root is
 * deleted, while a detached node is a root that needs its own delete. addHold on a node counts at
 * the root of its tree, and dropHold returns true when the last hold goes. Detach deletes an old
 * tree that is left without holds, so tests that go on using the old root hold it first. Many
 * tests compare liveNodeCount before and after to show that nothing leaks.
 */
#include "xml/tree_node.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "sys/common_strings.h"
#include "text/string_buffer.h"
#include "xml/xml_parser.h"
#include "xml/xml_writer.h"

namespace {
// A root with children tagged by the letters of tags.
TreeNode* makeTree(const char* tags) {
    TreeNode* root = new TreeNode("root", nullptr);
    for (const char* t = tags; *t; ++t) {
        // This buffer is gone after each pass, so a node cannot rely on the pointer it was given
        // for its tag.
        char tag[2] = {*t, 0};
        root->AddChild(new TreeNode(tag, nullptr));
    }
    return root;
}

// Compares the links of the direct children with the child array. Of three children, the middle
// one must point to both neighbours, and the outer two must have null on their open side.
void expectLinksFollowArray(const TreeNode* parent) {
    for (int i = 0; i < parent->NumChildren(); ++i) {
        const TreeNode* c = parent->childAt(i);
        EXPECT_EQ(c->parent(), parent);
        EXPECT_EQ(c->previousSibling(), i > 0 ? parent->childAt(i - 1) : nullptr);
        EXPECT_EQ(c->nextSibling(),
                  i + 1 < parent->NumChildren() ? parent->childAt(i + 1) : nullptr);
        EXPECT_EQ(c->root(), parent->root());
    }
}
}  // namespace

TEST(TreeNode, ConstructionAndData) {
    // An empty tag given to the constructor counts as no tag at all, unlike SetTag("") on a tagged
    // node, after which hasTag is still true.
    TreeNode n("", "");
    EXPECT_FALSE(n.hasTag());
    EXPECT_STREQ(n.getTag(), "");
    EXPECT_FALSE(n.HasContent());
    EXPECT_EQ(n.contentIfAny(), nullptr);
    EXPECT_EQ(n.root(), &n);
    EXPECT_EQ(n.TreeId(), n.serial());
    // Clearing a node that has no content must not create a buffer. Once a buffer exists, the same
    // call further down empties it but keeps it, so contentIfAny is then not null.
    n.SetContent(nullptr);
    EXPECT_EQ(n.contentIfAny(), nullptr);
    n.AppendContent("ab");
    n.AppendContent("");
    EXPECT_STREQ(n.getContent(), "ab");
    // The length is passed in because the text holds a zero byte: all 3 bytes count, where a C
    // string would end after "x".
    n.SetContentBytes("x\0y", 3);
    EXPECT_EQ(n.contentLength(), 3);
    n.SetContent(nullptr);
    EXPECT_STREQ(n.getContent(), "");
    EXPECT_NE(n.contentIfAny(), nullptr);
    TreeNode fresh("t", nullptr);
    EXPECT_EQ(fresh.ContentBuffer().capacity(), 120);
}

TEST(TreeNode, TagsAreInternedOnce) {
    CommonStrings& pool = CommonStrings::instance();
    // The pool is shared by the whole process, so the counts are compared with this starting value
    // and not with fixed numbers.
    int before = pool.userCount("shared-tag");
    TreeNode a("shared-tag", nullptr), b("shared-tag", nullptr);
    // Compares pointers, not characters: both nodes must share one pooled string.
    EXPECT_EQ(a.getTag(), b.getTag());
    EXPECT_EQ(pool.userCount("shared-tag"), before + 2);
    // Setting the tag a node already has must leave the count where it was, at two users. Changing
    // it to "" then gives up one of them.
    a.SetTag("shared-tag");
    EXPECT_EQ(pool.userCount("shared-tag"), before + 2);
    a.SetTag("");
    EXPECT_TRUE(a.hasTag());
    EXPECT_STREQ(a.getTag(), "");
    EXPECT_EQ(pool.userCount("shared-tag"), before + 1);
}

TEST(TreeNode, NavigationByTag) {
    // The x children sit at 0, 2 and 4, so index 2 among them is child 4 and index 3 is past the
    // end.
    TreeNode* root = makeTree("xaxbx");
    EXPECT_EQ(root->NumChildren(), 5);
    EXPECT_EQ(root->CountChildrenWithTag("x"), 3);
    EXPECT_EQ(root->ChildWithTag("x"), root->childAt(0));
    EXPECT_EQ(root->NthChildWithTag("x", 2), root->childAt(4));
    EXPECT_EQ(root->NthChildWithTag("x", 3), nullptr);
    EXPECT_EQ(root->NthChildWithTag("x", -1), nullptr);
    EXPECT_EQ(root->childAt(5), nullptr);
    EXPECT_EQ(root->childAt(-1), nullptr);
    EXPECT_EQ(root->lastChild(), root->childAt(4));
    expectLinksFollowArray(root);
    delete root;
}

TEST(TreeNode, DetachMakesANewTreeAndRelinksSiblings) {
    TreeNode* root = makeTree("abc");
    TreeNode* b = root->childAt(1);
    b->AddChild(new TreeNode("b1", nullptr));
    root->addHold();  // someone holds the old tree
    b->Detach();
    EXPECT_TRUE(b->isRoot());
    EXPECT_EQ(b->TreeId(), b->serial());
    // The grandchild was never touched directly, yet its root must now be b and no longer the old
    // top.
    EXPECT_EQ(b->childAt(0)->root(), b);
    EXPECT_EQ(b->nextSibling(), nullptr);
    EXPECT_EQ(b->previousSibling(), nullptr);
    EXPECT_EQ(root->NumChildren(), 2);
    expectLinksFollowArray(root);
    b->Detach();  // a root: nothing happens
    // b left the old tree, so deleting root below would not free it.
    delete b;
    EXPECT_TRUE(root->dropHold());
    delete root;
}

TEST(TreeNode, DetachCarriesHandlesAndFreesAnUnheldOldTree) {
    int64_t live = TreeNode::liveNodeCount();
    TreeNode* root = makeTree("ab");
    TreeNode* a = root->childAt(0);
    // Four nodes are now live: root, a, b and leaf. Detaching a takes leaf along, and deleting the
    // old tree frees root and b, which leaves live + 2.
    TreeNode* leaf = new TreeNode("leaf", nullptr);
    a->AddChild(leaf);
    // Both holds are on leaf but count at root. They move with a, so root drops from 2 to 0 and a
    // rises from 0 to 2.
    leaf->addHold();
    leaf->addHold();
    EXPECT_EQ(root->treeHandleCount(), 2);
    a->Detach();  // the old tree is left with no handle: deleted at once
    EXPECT_EQ(TreeNode::liveNodeCount(), live + 2);
    EXPECT_EQ(a->treeHandleCount(), 2);
    EXPECT_EQ(a->SubtreeHandleCount(), 2);
    // The first drop takes the count from 2 to 1 and returns false. The second reaches 0 and
    // returns true, which tells the holder to delete the tree.
    EXPECT_FALSE(leaf->dropHold());
    EXPECT_TRUE(leaf->dropHold());
    delete a;
    EXPECT_EQ(TreeNode::liveNodeCount(), live);
}

TEST(TreeNode, AddChildBringsTheTreeCount) {
    TreeNode* parent = new TreeNode("p", nullptr);
    TreeNode* child = new TreeNode("c", nullptr);
    parent->addHold();
    child->addHold();
    // Each side brings one hold. The sum of 2 is kept at the new root, and the former root goes to
    // 0 so that nothing is counted twice.
    parent->AddChild(child);
    EXPECT_EQ(parent->treeHandleCount(), 2);
    EXPECT_EQ(child->treeHandleCount(), 0);
    EXPECT_EQ(child->TreeId(), parent->TreeId());
    EXPECT_TRUE(parent->isSelfOrAncestorOf(child));
    EXPECT_FALSE(child->isSelfOrAncestorOf(parent));
    parent->dropHold();
    EXPECT_TRUE(child->dropHold());
    delete parent;
}

TEST(TreeNode, SwapContentsExchangesDataOnly) {
    TreeNode* root = makeTree("ab");
    TreeNode* a = root->childAt(0);
    TreeNode* b = root->childAt(1);
    b->SetContent("text");
    b->addAttribute("k", "v");
    a->setCdata(true);
    a->AddChild(new TreeNode("kid", nullptr));
    // Tag, content and attributes change places, while the CDATA flag, the children and the
    // position under root stay with each node.
    a->SwapContents(b);
    EXPECT_STREQ(a->getTag(), "b");
    EXPECT_STREQ(b->getTag(), "a");
    EXPECT_STREQ(a->getContent(), "text");
    EXPECT_STREQ(b->getContent(), "");
    // a had no content buffer before the exchange, yet b ends up with an empty one, so "no
    // content" and "empty content" are not kept apart here.
    EXPECT_NE(b->contentIfAny(), nullptr);
    EXPECT_EQ(a->numAttributes(), 1);
    EXPECT_EQ(b->numAttributes(), 0);
    EXPECT_TRUE(a->isCdata());
    EXPECT_EQ(a->NumChildren(), 1);
    EXPECT_EQ(root->childAt(0), a);
    delete root;
}

TEST(TreeNode, SwapSubtreesAcrossTreesMovesHandleCounts) {
    TreeNode* t1 = makeTree("ab");
    TreeNode* t2 = makeTree("xyz");
    TreeNode* a = t1->childAt(0);
    TreeNode* x = t2->childAt(0);
    a->AddChild(new TreeNode("a1", nullptr));
    x->AddChild(new TreeNode("x1", nullptr));
    x->AddChild(new TreeNode("x2", nullptr));
    t1->addHold();
    t2->addHold();
    x->childAt(1)->addHold();  // a handle inside the subtree that moves
    EXPECT_EQ(t2->treeHandleCount(), 2);
    // a and x keep their places as objects and exchange what they carry, children included. The
    // hold on x2 moves with it, so t1 goes from 1 to 2 and t2 from 2 to 1.
    a->SwapSubtrees(x);
    EXPECT_STREQ(a->getTag(), "x");
    ASSERT_EQ(a->NumChildren(), 2);
    EXPECT_STREQ(a->childAt(1)->getTag(), "x2");
    EXPECT_EQ(a->childAt(1)->root(), t1);
    EXPECT_EQ(a->childAt(1)->parent(), a);
    ASSERT_EQ(x->NumChildren(), 1);
    EXPECT_STREQ(x->childAt(0)->getTag(), "a1");
    EXPECT_EQ(x->childAt(0)->root(), t2);
    EXPECT_EQ(t1->treeHandleCount(), 2);
    EXPECT_EQ(t2->treeHandleCount(), 1);
    expectLinksFollowArray(a);
    expectLinksFollowArray(x);
    // This hold was taken while x2 belonged to t2 but is now given back to t1. Both trees must
    // reach zero before they are deleted.
    a->childAt(1)->dropHold();
    t1->dropHold();
    t2->dropHold();
    delete t1;
    delete t2;
}

TEST(TreeNode, RemoveAllChildrenKeepsHeldSubtrees) {
    TreeNode* root = makeTree("abc");
    root->addHold();
    TreeNode* b = root->childAt(1);
    b->addHold();
    // Taken after the tree is built, so the unheld a and c make the count fall by exactly 2. The
    // held b survives as a root of its own and takes its one hold with it.
    int64_t live = TreeNode::liveNodeCount();
    root->RemoveAllChildren();
    EXPECT_EQ(root->NumChildren(), 0);
    EXPECT_EQ(TreeNode::liveNodeCount(), live - 2);
    EXPECT_TRUE(b->isRoot());
    EXPECT_EQ(b->treeHandleCount(), 1);
    EXPECT_EQ(root->treeHandleCount(), 1);
    EXPECT_TRUE(b->dropHold());
    delete b;
    EXPECT_TRUE(root->dropHold());
    delete root;
}

// A node's children go from none to one to many and back by every
// structural operation; counts, order and links stay right at each step.
TEST(TreeNode, ChildrenFromNoneToOneToManyAndBack) {
    int64_t live = TreeNode::liveNodeCount();
    TreeNode* root = makeTree("");
    // Without this hold, detaching p below would leave root unheld, and it would be deleted while
    // the test still uses it.
    root->addHold();
    TreeNode* p = new TreeNode("p", nullptr);
    root->AddChild(p);
    EXPECT_EQ(root->NumChildren(), 1);
    EXPECT_EQ(root->firstChild(), p);
    EXPECT_EQ(root->lastChild(), p);
    EXPECT_EQ(root->childAt(1), nullptr);
    EXPECT_EQ(root->ChildWithTag("p"), p);
    EXPECT_EQ(root->NthChildWithTag("p", 0), p);
    EXPECT_EQ(root->CountChildrenWithTag("p"), 1);
    p->addHold();
    p->Detach();  // the only child
    EXPECT_EQ(root->NumChildren(), 0);
    EXPECT_EQ(root->firstChild(), nullptr);
    EXPECT_TRUE(p->isRoot());
    // Given back before p rejoins. Otherwise AddChild would bring this hold into the tree, and the
    // final count of 1 would be wrong.
    p->dropHold();
    root->AddChild(p);
    root->AddChild(new TreeNode("q", nullptr));
    root->AddChild(new TreeNode("r", nullptr));
    ASSERT_EQ(root->NumChildren(), 3);
    expectLinksFollowArray(root);
    // p, q and r carry no holds, so they are freed here and the pointer p must not be used any
    // more.
    root->RemoveAllChildren();  // from many to none, then one again
    EXPECT_EQ(root->NumChildren(), 0);
    TreeNode* s = new TreeNode("s", nullptr);
    root->AddChild(s);
    EXPECT_EQ(root->NumChildren(), 1);
    EXPECT_EQ(s->previousSibling(), nullptr);
    TreeNode* u = new TreeNode("u", nullptr);
    root->AddChild(u);
    ASSERT_EQ(root->NumChildren(), 2);
    EXPECT_EQ(s->nextSibling(), u);
    u->AddChild(new TreeNode("u1", nullptr));
    u->AddChild(new TreeNode("u2", nullptr));
    s->AddChild(new TreeNode("s1", nullptr));
    // The two nodes are siblings in one tree, so their child lists change hands while the root and
    // the total of holds stay the same.
    s->SwapSubtrees(u);  // one child against two
    ASSERT_EQ(s->NumChildren(), 2);
    ASSERT_EQ(u->NumChildren(), 1);
    EXPECT_STREQ(s->childAt(1)->getTag(), "u2");
    EXPECT_EQ(s->childAt(1)->parent(), s);
    EXPECT_STREQ(u->firstChild()->getTag(), "s1");
    EXPECT_EQ(u->firstChild()->parent(), u);
    expectLinksFollowArray(s);
    expectLinksFollowArray(u);
    EXPECT_EQ(root->SubtreeHandleCount(), 1);
    EXPECT_TRUE(root->dropHold());
    delete root;
    EXPECT_EQ(TreeNode::liveNodeCount(), live);
}

TEST(TreeNode, DocTypeAndDeclarationBelongToTheRoot) {
    TreeNode* root = makeTree("a");
    // Called on a child but stored at the root, where the next line reads it. An empty text later
    // removes it, and the getter then returns null.
    root->childAt(0)->SetDocTypeText("<!DOCTYPE a>");
    ASSERT_NE(root->docTypeText(), nullptr);
    EXPECT_STREQ(root->docTypeText()->getString(), "<!DOCTYPE a>");
    root->SetDocTypeText("");
    EXPECT_EQ(root->docTypeText(), nullptr);
    TreeNode* decl = new TreeNode("xml", nullptr);
    decl->addAttribute("version", "1.0");
    root->setDeclarationNode(decl);
    EXPECT_EQ(root->declarationNode(), decl);
    delete root;  // frees the declaration too (checked by the leak checker)
}

// A root that becomes a child keeps its declaration and document type (they
// are written where it stands, and come back with it when it is detached);
// deleting the tree it joined frees them with it.
TEST(TreeNode, PrologueStaysWithANodeThatJoinsAnotherTree) {
    int64_t live = TreeNode::liveNodeCount();
    TreeNode* outer = new TreeNode("outer", nullptr);
    outer->addHold();  // a node object on the outer tree, so that a detach leaves it
    // Round 0 detaches inner and deletes it alone. Round 1 leaves it in place, for the writer and
    // for the deletion of outer.
    for (int round = 0; round < 2; ++round) {
        TreeNode* inner = new TreeNode("inner", nullptr);
        TreeNode* decl = new TreeNode("xml", nullptr);
        decl->addAttribute("version", "1.0");
        inner->setDeclarationNode(decl);
        // Set while inner is still a root: after AddChild the same call would go to outer, as the
        // test before this one shows.
        inner->SetDocTypeText("<!DOCTYPE inner>");
        outer->AddChild(inner);
        EXPECT_TRUE(inner->hasPrologue());
        EXPECT_EQ(inner->declarationNode(), decl);
        EXPECT_FALSE(outer->hasPrologue());
        EXPECT_EQ(outer->docTypeText(), nullptr);
        if (round == 0) {
            // This hold leaves together with inner, so outer keeps its own hold and inner can be
            // deleted once this one is dropped.
            inner->addHold();
            inner->Detach();
            EXPECT_EQ(inner->declarationNode(), decl);
            ASSERT_NE(inner->docTypeText(), nullptr);
            EXPECT_STREQ(inner->docTypeText()->getString(), "<!DOCTYPE inner>");
            EXPECT_TRUE(inner->dropHold());
            delete inner;
        }
    }
    StringBuffer out;
    writeXml(outer, out);
    // The expected text puts the declaration directly after the outer start tag. That is not
    // well-formed XML as a whole document, but it is how a node with its own prologue is written.
    EXPECT_NE(
        std::string(out.getString()).find("<outer><?xml version=\"1.0\" ?>\n<!DOCTYPE inner>"),
        std::string::npos)
        << out.getString();
    EXPECT_TRUE(outer->dropHold());
    delete outer;  // the inner node's declaration and document type go too
    EXPECT_EQ(TreeNode::liveNodeCount(), live);
}

TEST(TreeNode, DeletingAMillionDeepChainDoesNotRecurse) {
    int64_t live = TreeNode::liveNodeCount();
    // One stack frame per level would run out of stack long before a million levels, so finishing
    // at all is the main check.
    TreeNode* root = new TreeNode("d", nullptr);
    TreeNode* p = root;
    for (int i = 0; i < 1000000; ++i) {
        TreeNode* c = new TreeNode("d", nullptr);
        p->AddChild(c);
        p = c;
    }
    EXPECT_EQ(TreeNode::liveNodeCount(), live + 1000001);
    // The only hold sits on the deepest node, so counting the subtree must also cope with the full
    // depth.
    p->addHold();
    EXPECT_EQ(root->SubtreeHandleCount(), 1);
    EXPECT_TRUE(p->dropHold());
    delete root;
    EXPECT_EQ(TreeNode::liveNodeCount(), live);
}

// Parsed nodes keep a short content and their attributes in their own
// allocation: those must still move between nodes, grow and be replaced as
// any other node's, and outlive the tree they came from.
TEST(TreeNode, ParsedContentAndAttributesMoveGrowAndOutliveTheirNode) {
    std::string longText(300, 'w');
    // The entities check that decoded text is stored: "&lt;" becomes "<" and "&amp;" becomes "&",
    // both shorter than their source.
    std::string doc =
        "<r><a x=\"1\" y=\"&amp;\">short &lt;</a><b>" + longText + "</b><c z=\"3\"/></r>";
    TreeNode* t1 = parseBytes(doc.data(), static_cast<int32_t>(doc.size()), nullptr);
    const char* other = "<s><d k=\"v\">other</d></s>";
    TreeNode* t2 = parseBytes(other, static_cast<int32_t>(std::strlen(other)), nullptr);
    ASSERT_NE(t1, nullptr);
    ASSERT_NE(t2, nullptr);
    TreeNode* a = t1->childAt(0);
    TreeNode* b = t1->childAt(1);
    TreeNode* c = t1->childAt(2);
    TreeNode* d = t2->childAt(0);
    StringBuffer value;
    EXPECT_STREQ(a->getContent(), "short <");
    EXPECT_TRUE(a->getAttrValue("y", value));
    EXPECT_STREQ(value.getString(), "&");
    EXPECT_EQ(b->getContent(), longText);

    // d now has the tag, text and attributes that were parsed for a. They must stay valid after
    // t1, the tree they were parsed into, is deleted.
    a->SwapContents(d);  // across trees; t1 is deleted below
    // b and c grow or replace what the parser gave them and are then freed with t1, so deletion
    // meets both parsed and later storage.
    b->AppendContent("+");
    c->removeAllAttributes();
    c->addAttribute("n", "m");
    c->AppendContent(std::string(500, 'g').c_str());
    // The node is d, and its present text is the short one moved from a. The longer text has to
    // replace it without disturbing the moved attributes.
    t2->childAt(0)->SetContent("replaced by a text longer than the original one");
    delete t1;

    EXPECT_STREQ(d->getTag(), "a");
    EXPECT_STREQ(d->getContent(), "replaced by a text longer than the original one");
    ASSERT_EQ(d->numAttributes(), 2);
    EXPECT_TRUE(d->getAttrValue("x", value));
    EXPECT_STREQ(value.getString(), "1");
    // Adds a third attribute to the two that came from the deleted tree, so the moved list must
    // still be able to grow.
    d->addAttribute("w", "4");
    EXPECT_TRUE(d->getAttrValue("w", value));
    EXPECT_STREQ(value.getString(), "4");
    delete t2;
}

namespace {
// The n-th child of parent tagged tag, counted plainly.
TreeNode* nthByCounting(const TreeNode* parent, const char* tag, int32_t n) {
    for (int32_t i = 0; i < parent->NumChildren(); ++i) {
        // n falls only on a matching tag, because && skips the decrement otherwise. For children
        // a, b, a and n = 1, the first a lowers n to 0 and the second is returned. A negative n
        // moves away from 0 and finds nothing.
        if (std::strcmp(parent->childAt(i)->getTag(), tag) == 0 && n-- == 0)
            return parent->childAt(i);
    }
    return nullptr;
}
}  // namespace

// NthChildWithTag goes on from its last answers; every answer must still be
// the one counting gives, whatever order the questions come in and whatever
// changed in between (tags, children added, removed, reordered, other
// parents asked about in between).
TEST(TreeNode, NthChildWithTagAnswersAsCountingDoes) {
    std::vector<TreeNode*> parents;
    for (int p = 0; p < 6; ++p) {
        parents.push_back(makeTree("abaabcabcaaab"));
        parents.back()->addHold();  // held, so that a detach does not free it
    }
    const char* tags[] = {"a", "b", "c", "z"};
    // A fixed seed gives the same steps on every run, so a failing step number can be reproduced.
    // The unsigned arithmetic wraps by definition, and the shift drops the low bits, which vary
    // least.
    uint32_t state = 99;
    auto next = [&state](uint32_t range) {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % range;
    };
    for (int step = 0; step < 20000; ++step) {
        // The first half stays with two parents, so questions often return to the same one. The
        // second half spreads over all six.
        TreeNode* parent = parents[next(step < 10000 ? 2 : 6)];
        // "z" can be asked for but is never given to a node, since new tags are taken from the
        // first three entries.
        const char* tag = tags[next(4)];
        // Values 0 to 3 change the tree when it has enough children, and the rest ask a question,
        // so about nine steps in ten compare answers.
        uint32_t what = next(40);
        if (what == 0 && parent->NumChildren() > 0) {
            parent->childAt(static_cast<int32_t>(next(parent->NumChildren())))
                ->SetTag(tags[next(3)]);
        } else if (what == 1) {
            parent->AddChild(new TreeNode(tags[next(3)], nullptr));
        } else if (what == 2 && parent->NumChildren() > 0) {
            // About half of the removals take the first child, which shifts the index of every
            // child behind it.
            TreeNode* child =
                parent->childAt(static_cast<int32_t>(next(2) ? 0 : next(parent->NumChildren())));
            child->addHold();
            child->Detach();
            if (child->dropHold()) delete child;
        } else if (what == 3 && parent->NumChildren() > 1) {
            // Exchanges the tags of the first and last child while the child array stays as it is,
            // so an answer remembered by position can become wrong.
            parent->childAt(0)->SwapContents(parent->childAt(parent->NumChildren() - 1));
        } else {
            // Mostly walks forwards or backwards one step, sometimes jumps.
            int32_t n = static_cast<int32_t>(next(8)) - 1;
            // n runs from -1 to 6, so it also covers a negative index and, for rarer tags, one
            // past the last match.
            ASSERT_EQ(parent->NthChildWithTag(tag, n), nthByCounting(parent, tag, n))
                << "step " << step << " tag " << tag << " n " << n;
        }
    }
    for (TreeNode* parent : parents) {
        // Ends with a full walk forwards and one backwards. Both include n equal to count, where
        // the answer must be null.
        int32_t count = parent->CountChildrenWithTag("a");
        for (int32_t n = 0; n <= count; ++n)
            EXPECT_EQ(parent->NthChildWithTag("a", n), nthByCounting(parent, "a", n));
        for (int32_t n = count; n >= 0; --n)
            EXPECT_EQ(parent->NthChildWithTag("a", n), nthByCounting(parent, "a", n));
        EXPECT_TRUE(parent->dropHold());
        delete parent;
    }
}

// Adopting, detaching, exchanging and removing subtrees in any order leaves
// every node's root the top of its parent chain, and every node freed with
// its tree.
TEST(TreeNode, RootsFollowEveryMoveOfSubtrees) {
    int64_t liveBefore = TreeNode::liveNodeCount();
    std::vector<TreeNode*> nodes;
    for (int i = 0; i < 200; ++i) {
        nodes.push_back(new TreeNode("n", nullptr));
        nodes.back()->addHold();  // every node is held, so that none goes
    }
    auto topOf = [](const TreeNode* n) {
        while (n->parent()) n = n->parent();
        return n;
    };
    uint32_t state = 5;
    auto next = [&state](uint32_t range) {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % range;
    };
    for (int step = 0; step < 5000; ++step) {
        TreeNode* a = nodes[next(200)];
        TreeNode* b = nodes[next(200)];
        switch (next(8)) {
            case 0:
            case 1:
            case 2:
                // Bottom-up and top-down alike: b's whole tree below a.
                b = const_cast<TreeNode*>(topOf(b));
                // If both nodes already share a top, adding it below a would make the tree contain
                // itself, so that case is skipped.
                if (b != topOf(a)) a->AddChild(b);
                break;
            case 3:
            case 4:
                a->Detach();
                break;
            case 5:
                // Neither node may lie inside the other, or a subtree would be moved into itself.
                // The test includes the node itself, so a equal to b is excluded too.
                if (!a->isSelfOrAncestorOf(b) && !b->isSelfOrAncestorOf(a)) a->SwapSubtrees(b);
                break;
            case 6:
                // The removed children are all held, so they become roots and the pointers in
                // nodes stay valid.
                if (next(10) == 0) a->RemoveAllChildren();
                break;
            default:
                if (a->NumChildren() > 0) a->childAt(0)->Detach();
                break;
        }
        // Walking every parent chain is costly, so it is done on every 50th step and on each of
        // the last 99.
        if (step % 50 == 0 || step > 4900) {
            for (TreeNode* n : nodes) {
                ASSERT_EQ(n->root(), topOf(n)) << "step " << step;
                ASSERT_EQ(n->TreeId(), topOf(n)->serial());
            }
            // Every root counts the holds on its whole tree.
            for (TreeNode* n : nodes) {
                if (n->isRoot()) {
                    // Compares the count kept at the root with one taken over its subtree, which
                    // shows a hold lost or doubled by a move.
                    ASSERT_EQ(n->treeHandleCount(), n->SubtreeHandleCount());
                }
            }
        }
    }
    // All nodes are detached before the first delete. Deleting one that still had children would
    // free nodes that come later in the list.
    for (TreeNode* n : nodes) n->Detach();
    for (TreeNode* n : nodes) {
        EXPECT_TRUE(n->dropHold());
        delete n;
    }
    EXPECT_EQ(TreeNode::liveNodeCount(), liveBefore);
}
