/*
 * Checks that node objects act as handles on the tree they point into, and that the tree is freed
 * when its last handle goes, whichever node that handle is on. The lifetime tests read
 * TreeNode::liveNodeCount() before making anything and expect that number back after the last
 * reset, so declarations and resets have to keep their order. treeHandleCount(), asked on a root,
 * covers the whole tree, while handleCount() covers one node; moves and detaches have to keep both
 * in step.
 */
#include <gtest/gtest.h>

#include "support/com_helpers.h"
#include "xml/tree_node.h"

TEST(HandleAccounting, ChildObjectsShareTheTree) {
    int64_t live = TreeNode::liveNodeCount();
    NodeRef root;
    TreeNode* rootNode = root.impl()->heldNode();
    NodeRef child(COrvalexXml::CreateChildObject(rootNode, "c", "text"));
    ASSERT_NE(child.get(), nullptr);
    EXPECT_EQ(treeIdOf(child.get()), treeIdOf(root.get()));
    EXPECT_EQ(rootNode->treeHandleCount(), 2);
    EXPECT_EQ(rootNode->NumChildren(), 1);
    EXPECT_EQ(tagOf(child.get()), "c");
    EXPECT_STREQ(child.impl()->heldNode()->getContent(), "text");
    NodeRef again(COrvalexXml::CreateNodeObject(rootNode->childAt(0)));
    EXPECT_EQ(child.impl()->heldNode(), again.impl()->heldNode());
    // child and again are separate objects on one node, so that node counts 2 and the tree, with
    // root, counts 3.
    EXPECT_EQ(again.impl()->heldNode()->handleCount(), 2);
    EXPECT_EQ(rootNode->treeHandleCount(), 3);
    EXPECT_EQ(TreeNode::liveNodeCount(), live + 2);

    root.reset();  // the children keep the tree alive
    EXPECT_EQ(TreeNode::liveNodeCount(), live + 2);
    EXPECT_EQ(again.impl()->heldNode()->root()->treeHandleCount(), 2);
    child.reset();
    EXPECT_EQ(TreeNode::liveNodeCount(), live + 2);
    again.reset();  // the last handle: the tree goes
    EXPECT_EQ(TreeNode::liveNodeCount(), live);
}

TEST(HandleAccounting, CreateNodeObjectWithoutNodeKeepsAFreshTree) {
    int64_t live = TreeNode::liveNodeCount();
    // A null node gives the object a new one-node tree of its own.
    NodeRef a(COrvalexXml::CreateNodeObject(nullptr));
    ASSERT_NE(a.get(), nullptr);
    EXPECT_EQ(tagOf(a.get()), "unnamed");
    EXPECT_EQ(TreeNode::liveNodeCount(), live + 1);
    a.reset();
    EXPECT_EQ(TreeNode::liveNodeCount(), live);
}

TEST(HandleAccounting, NullContentLeavesNoContentBuffer) {
    NodeRef root;
    NodeRef child(COrvalexXml::CreateChildObject(root.impl()->heldNode(), "c", nullptr));
    EXPECT_EQ(child.impl()->heldNode()->contentIfAny(), nullptr);
    NodeRef withEmpty(COrvalexXml::CreateChildObject(root.impl()->heldNode(), "d", ""));
    EXPECT_NE(withEmpty.impl()->heldNode()->contentIfAny(), nullptr);
}

TEST(HandleAccounting, MovedHandleKeepsItsTreeAndDetachCarriesIt) {
    int64_t live = TreeNode::liveNodeCount();
    NodeRef root;
    TreeNode* rootNode = root.impl()->heldNode();
    NodeRef mover(COrvalexXml::CreateNodeObject(rootNode));
    NodeRef sub(COrvalexXml::CreateChildObject(rootNode, "sub", nullptr));
    TreeNode* subNode = sub.impl()->heldNode();
    subNode->AddChild(new TreeNode("leaf", nullptr));
    mover.impl()->MoveTo(subNode->childAt(0));
    // root, mover and sub make three; only root still counts on rootNode, because mover now stands
    // on leaf.
    EXPECT_EQ(rootNode->treeHandleCount(), 3);
    EXPECT_EQ(rootNode->handleCount(), 1);

    // detaching sub carries both handles inside it into the new tree
    subNode->Detach();
    EXPECT_EQ(subNode->treeHandleCount(), 2);
    EXPECT_EQ(rootNode->treeHandleCount(), 1);
    EXPECT_NE(treeIdOf(mover.get()), treeIdOf(root.get()));
    root.reset();
    sub.reset();
    EXPECT_EQ(TreeNode::liveNodeCount(), live + 2);  // sub and leaf, held by mover
    EXPECT_EQ(tagOf(mover.get()), "leaf");
    mover.reset();
    EXPECT_EQ(TreeNode::liveNodeCount(), live);
}

TEST(HandleAccounting, ReleasingAMillionDeepChainIsLinear) {
    int64_t live = TreeNode::liveNodeCount();
    NodeRef top;
    TreeNode* p = top.impl()->heldNode();
    // Freeing the chain by one nested call per node would need a million stack frames.
    for (int i = 0; i < 1000000; ++i) {
        TreeNode* c = new TreeNode("n", nullptr);
        p->AddChild(c);
        p = c;
    }
    NodeRef bottom(COrvalexXml::CreateNodeObject(p));
    top.reset();
    // The 1000000 chained nodes and the root all live on through the one handle at the far end.
    EXPECT_EQ(TreeNode::liveNodeCount(), live + 1000001);
    bottom.reset();
    EXPECT_EQ(TreeNode::liveNodeCount(), live);
}
