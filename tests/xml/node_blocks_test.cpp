// Node blocks cut from shared chunks: every block is usable on its own, a
// chunk goes back when its last block is freed (in any order, before or
// after the parse lets go of it), and the pool of free
// chunks keeps no more than the last parse took.
#include "xml/node_blocks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "support/parsed_records.h"
#include "xml/tree_node.h"
#include "xml/xml_parser.h"

namespace {
class NodeBlocksTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!NodeBlocks::cutsFromChunks())
            GTEST_SKIP() << "every node has a heap block of its own in this build";
        NodeBlocks::releasePool();
    }
    void TearDown() override { NodeBlocks::releasePool(); }
};

TEST_F(NodeBlocksTest, BlocksAreSeparateAndChunksReturnWhenTheLastBlockIsFreed) {
    std::mt19937 rng(7);
    std::vector<std::pair<unsigned char*, size_t>> blocks;
    {
        NodeBlocks cutter;
        for (int i = 0; i < 3000; ++i) {
            size_t size = 1 + rng() % 600;
            if (i % 500 == 0) size = 5000;  // a block of its own
            auto* p = static_cast<unsigned char*>(cutter.allocate(size));
            ASSERT_EQ(reinterpret_cast<uintptr_t>(p) % alignof(TreeNode), 0u);
            std::memset(p, i & 0xFF, size);
            blocks.emplace_back(p, size);
        }
        // Half freed while the cutter still holds its chunk.
        std::shuffle(blocks.begin(), blocks.end(), rng);
        for (size_t i = 0; i < blocks.size() / 2; ++i) NodeBlocks::freeBlock(blocks[i].first);
        blocks.erase(blocks.begin(),
                     blocks.begin() + static_cast<std::ptrdiff_t>(blocks.size() / 2));
    }
    // Nothing has come back yet: every chunk still has live blocks.
    EXPECT_EQ(NodeBlocks::pooledChunks(), 0u);
    for (auto& [p, size] : blocks) {
        const unsigned char first = p[0];
        EXPECT_TRUE(std::all_of(p, p + size, [&](unsigned char c) { return c == first; }));
        NodeBlocks::freeBlock(p);
    }
    // 3000 blocks of up to 600 bytes take several 32 KB chunks; all are free now.
    EXPECT_GT(NodeBlocks::pooledChunks(), 3u);
}

TEST_F(NodeBlocksTest, PoolKeepsAtMostWhatTheLastParseTook) {
    TreeNode* big = parseRecords(20000);
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(NodeBlocks::pooledChunks(), 0u);
    delete big;
    const size_t bigChunks = NodeBlocks::pooledChunks();
    EXPECT_GT(bigChunks, 50u);

    // A small parse reuses one pooled chunk and lowers the limit to the one
    // it took: the rest go back to the heap, and its own chunk finds the pool full.
    TreeNode* small = parseRecords(3);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(NodeBlocks::pooledChunks(), 1u);
    delete small;
    EXPECT_EQ(NodeBlocks::pooledChunks(), 1u);

    // The same big parse again takes chunks from the heap and fills the pool again.
    delete parseRecords(20000);
    EXPECT_EQ(NodeBlocks::pooledChunks(), bigChunks);
    NodeBlocks::releasePool();
    EXPECT_EQ(NodeBlocks::pooledChunks(), 0u);
}

TEST_F(NodeBlocksTest, PoolNeverKeepsMoreThanItsCapacity) {
    // More chunks than the pool may keep: the rest go back to the heap.
    std::vector<void*> blocks;
    {
        NodeBlocks cutter;
        for (size_t i = 0; i < (NodeBlocks::poolCapacity() + 10) * 64; ++i)
            blocks.push_back(cutter.allocate(600));
    }
    for (void* block : blocks) NodeBlocks::freeBlock(block);
    EXPECT_EQ(NodeBlocks::pooledChunks(), NodeBlocks::poolCapacity());
}

}  // namespace
