// A parse that runs out of memory part-way: whatever allocation fails, the
// parse ends by throwing, frees every node it made and leaves no use of any
// tag behind in the registry (tags this document alone uses must be gone).
#include <gtest/gtest.h>

#include <new>

#include "reliability/failing_allocator.h"
#include "sys/common_strings.h"
#include "xml/tree_node.h"
#include "xml/xml_parser.h"

namespace {
// Tags no other test uses, so that each parse holds their only uses; a short
// text is made with its node, a long one apart.
constexpr const char kDocument[] =
    "<oomRoot a=\"1\"><oomLeaf/><oomLeaf b=\"2\">x</oomLeaf><oomText>"
    "a text longer than a node carries in its own block of memory, so that it is made on its own; "
    "a text longer than a node carries in its own block of memory, so that it is made on its own; "
    "a text longer than a node carries in its own block of memory, so that it is made on its own"
    "</oomText><oomLeaf/></oomRoot>";
constexpr const char* kTags[] = {"oomRoot", "oomLeaf", "oomText"};

TEST(ParseAllocationFailure, EveryFailingAllocationFreesTheNodesAndTheirTags) {
    // One parse without a failure first: per-thread state (the thread's node
    // counter) is set up before any allocation is made to fail.
    delete parseBytes("<warm/>", 7, nullptr);
    const int64_t nodesBefore = TreeNode::liveNodeCount();
    int failures = 0;
    for (int64_t nth = 1; nth <= 2000; ++nth) {
        FailingAllocator::failNth(nth);
        TreeNode* root = nullptr;
        bool threw = false;
        try {
            root = parseBytes(kDocument, static_cast<int32_t>(sizeof kDocument - 1), nullptr);
        } catch (const std::bad_alloc&) {
            threw = true;
        }
        const bool reached = FailingAllocator::disarm();
        if (!reached) {
            ASSERT_NE(root, nullptr);
            EXPECT_EQ(CommonStrings::instance().userCount("oomLeaf"), 3);
            delete root;
            break;
        }
        ++failures;
        EXPECT_TRUE(threw || root) << "allocation " << nth;
        delete root;
        for (const char* tag : kTags) {
            EXPECT_EQ(CommonStrings::instance().userCount(tag), 0) << tag << ", allocation " << nth;
        }
        EXPECT_EQ(TreeNode::liveNodeCount(), nodesBefore) << "allocation " << nth;
    }
    EXPECT_GT(failures, 5);
}
}  // namespace
