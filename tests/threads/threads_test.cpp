// Node objects created and used on several threads at once, each object on
// its own thread: the shared counters, the tag pool, the string block pool and
// the error information must stay correct. Run under ThreadSanitizer too.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "support/com_helpers.h"
#include "xml/tree_node.h"

TEST(Threads, ObjectsOnEightThreadsStayCorrect) {
    constexpr int kThreads = 8;
    constexpr int kRounds = 300;
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    std::vector<std::vector<uint32_t>> treeIds(kThreads);
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &failures, &treeIds] {
            for (int r = 0; r < kRounds; ++r) {
                NodeRef root;
                TreeNode* rootNode = root.impl()->heldNode();
                treeIds[t].push_back(rootNode->TreeId());
                std::string tag = "t" + std::to_string(r % 7);  // shared with other threads
                NodeRef child(COrvalexXml::CreateChildObject(rootNode, tag.c_str(), "c"));
                Bstr name("thread"), value(std::to_string(t).c_str());
                child->AddAttribute(name, value);
                BSTR got = nullptr;
                child->GetAttrValue(name, &got);
                if (take(got) != std::to_string(t)) ++failures;
                if (tagOf(child.get()) != tag) ++failures;
                // each thread sees its own error information
                if (child->GetAttributeName(9, &got) != E_FAIL) ++failures;
                ErrorInfoText info = takeErrorInfo();
                if (info.description != "(GetAttributeName)\nNo attribute at this index\nindex: 9")
                    ++failures;
                root.reset();
                if (child.impl()->heldNode()->root()->treeHandleCount() != 1) ++failures;
            }
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(failures.load(), 0);
    // tree ids (root serial numbers) are unique across threads
    std::vector<uint32_t> all;
    for (auto& v : treeIds) all.insert(all.end(), v.begin(), v.end());
    std::sort(all.begin(), all.end());
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
}
