// Serial numbers taken a block at a time: in order, exactly the sequence of
// one-at-a-time numbers on a single thread (the unused rest of a block goes
// back), and never a number twice when others take numbers meanwhile.
#include "sys/serial_run.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>

#include "xml/tree_node.h"
#include "xml/xml_parser.h"

namespace {
TEST(SerialRun, OneThreadSeesTheSequenceItWouldOneAtATime) {
    std::atomic<uint32_t> counter{100};
    {
        SerialRun run(counter);
        for (uint32_t expected = 100; expected < 100 + 300; ++expected)
            EXPECT_EQ(run.take(), expected);
    }
    // 300 numbers crossed a block boundary; the rest of the second block came back.
    EXPECT_EQ(counter.load(), 400u);
    SerialRun idle(counter);
    idle.giveBack();
    EXPECT_EQ(counter.load(), 400u);
}

TEST(SerialRun, NumbersTakenMeanwhileStayDistinct) {
    std::atomic<uint32_t> counter{100};
    std::set<uint32_t> seen;
    {
        SerialRun run(counter);
        for (int i = 0; i < 600; ++i) {
            EXPECT_TRUE(seen.insert(run.take()).second);
            if (i % 100 == 0) {
                EXPECT_TRUE(seen.insert(counter.fetch_add(1)).second);
            }
        }
    }
    // The block in use could not be given back after the last outside number:
    // the counter stays above every number handed out.
    const uint32_t next = counter.fetch_add(1);
    EXPECT_GT(next, *seen.rbegin());
    EXPECT_EQ(seen.size(), 606u);
}

// A parse numbers its nodes as if made one by one: the declaration, then
// the elements in document order, and the next node gets the next number.
TEST(SerialRun, ParsedNodesContinueTheNodeSequence) {
    std::string text = "<?xml version=\"1.0\"?><r>";
    for (int i = 0; i < 700; ++i) text += "<e a=\"1\">t</e>";
    text += "</r>";
    TreeNode before("before", nullptr);
    TreeNode* root = parseBytes(text.data(), static_cast<int32_t>(text.size()), nullptr);
    ASSERT_NE(root, nullptr);
    TreeNode after("after", nullptr);
    EXPECT_EQ(root->declarationNode()->serial(), before.serial() + 1);
    EXPECT_EQ(root->serial(), before.serial() + 2);
    EXPECT_EQ(root->firstChild()->serial(), before.serial() + 3);
    EXPECT_EQ(root->lastChild()->serial(), before.serial() + 702);
    EXPECT_EQ(after.serial(), before.serial() + 703);
    EXPECT_GT(after.objectSerial(), root->lastChild()->objectSerial());
    delete root;
}
}  // namespace
