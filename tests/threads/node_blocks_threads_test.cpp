// Nodes cut from a parse's chunks freed on another thread than the one
// that parsed them: the chunks' counts are shared, so every chunk still
// comes back once, and no node is left behind.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "support/parsed_records.h"
#include "xml/node_blocks.h"
#include "xml/tree_node.h"
#include "xml/xml_parser.h"

namespace {
TEST(NodeBlocksThreads, TreesParsedOnOneThreadAreFreedOnAnother) {
    const int64_t nodesBefore = TreeNode::liveNodeCount();
    std::vector<TreeNode*> trees;
    for (int i = 0; i < 4; ++i) trees.push_back(parseRecords(2000));
    // Edits leave parsed nodes mixed with heap ones in the same trees.
    for (TreeNode* t : trees) {
        t->firstChild()->SetContent(std::string(400, 'x').c_str());
        t->AddChild(new TreeNode("added", "text"));
    }
    std::thread other([&] {
        for (TreeNode* t : trees) delete t;
    });
    other.join();
    EXPECT_EQ(TreeNode::liveNodeCount(), nodesBefore);
    if (NodeBlocks::cutsFromChunks()) {
        EXPECT_GT(NodeBlocks::pooledChunks(), 0u);
    }
}

TEST(NodeBlocksThreads, ParsesAndFreesOnManyThreadsAtOnce) {
    const int64_t nodesBefore = TreeNode::liveNodeCount();
    std::vector<TreeNode*> made(8, nullptr);
    std::vector<std::thread> workers;
    // Each thread parses a tree, then frees the tree its neighbour parsed.
    for (int i = 0; i < 8; ++i) workers.emplace_back([&, i] { made[i] = parseRecords(3000); });
    for (auto& w : workers) w.join();
    workers.clear();
    for (int i = 0; i < 8; ++i) {
        workers.emplace_back([&, i] {
            TreeNode* tree = made[(i + 1) % 8];
            EXPECT_EQ(tree->NumChildren(), 3000);
            delete tree;
            delete parseRecords(3000);
        });
    }
    for (auto& w : workers) w.join();
    EXPECT_EQ(TreeNode::liveNodeCount(), nodesBefore);
}
// Subtrees moved between trees before the trees go: the nodes of one
// parse's chunks then belong to several trees, freed on several threads at
// once, each giving back its runs of blocks to the same chunks.
TEST(NodeBlocksThreads, TreesSharingChunksAreFreedOnManyThreadsAtOnce) {
    const int64_t nodesBefore = TreeNode::liveNodeCount();
    std::vector<TreeNode*> trees;
    for (int i = 0; i < 8; ++i) {
        trees.push_back(parseRecords(2000));
        trees.back()->addHold();  // held, so that a detach does not free it
    }
    // Every tree hands every fourth record to the next tree, and a chain of
    // its first records to the one after.
    for (int i = 0; i < 8; ++i) {
        TreeNode* from = trees[static_cast<size_t>(i)];
        TreeNode* to = trees[static_cast<size_t>((i + 1) % 8)];
        for (int32_t k = from->NumChildren() - 1; k >= 0; k -= 4) {
            TreeNode* record = from->childAt(k);
            record->Detach();
            to->AddChild(record);
        }
        TreeNode* chain = from->firstChild();
        chain->Detach();
        for (int k = 0; k < 50 && from->NumChildren() > 0; ++k) {
            TreeNode* next = from->firstChild();
            next->Detach();
            next->AddChild(chain);
            chain = next;
        }
        trees[static_cast<size_t>((i + 2) % 8)]->AddChild(chain);
    }
    std::vector<std::thread> workers;
    for (TreeNode* t : trees) {
        workers.emplace_back([t] {
            if (t->dropHold()) delete t;
        });
    }
    for (auto& w : workers) w.join();
    EXPECT_EQ(TreeNode::liveNodeCount(), nodesBefore);
}
}  // namespace
