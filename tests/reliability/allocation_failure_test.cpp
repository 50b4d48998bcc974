// Member calls that run out of memory. Each member is called once for every
// allocation it makes, with that allocation failing: the call must end with
// its catch-all message and E_FAIL (or as the member's own failure path says),
// leave the handle accounting intact and the object usable, and leak nothing.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "reliability/failing_allocator.h"
#include "reliability/fault_helpers.h"
#include "support/temp_dir.h"
#include "xml/tree_node.h"

namespace {
constexpr const char* kDocument = "<r a=\"1\">top<i n=\"2\">b</i><i n=\"1\">a</i><j>c<k/></j></r>";
// No member makes more allocations than this on the small document.
constexpr int64_t kMostAllocations = 5000;

struct Case {
    const char* member;
    std::function<HRESULT(IOrvalexXml*)> call;
    // The entries a call ended by the failure may leave (any one of them).
    std::vector<std::string> messages;
};

// Runs a member that hands out a node object and releases what it handed out.
template <typename Member>
HRESULT withResult(const Member& member) {
    IOrvalexXml* result = nullptr;
    const HRESULT hr = member(&result);
    if (result) result->Release();
    return hr;
}

TEST(AllocationFailure, EveryFailingAllocationEndsTheCallCleanly) {
    TempDir dir;
    const std::string saved = dir.file("saved.xml");
    // Arguments are made before the failure is armed: only the member's own
    // allocations count.
    Bstr document(kDocument), savedName(saved.c_str()), tag("new"), content("text"), added("added"),
        name("b"), value("2"), more(" more text"), k("k"), i("i"), n("n"), pattern("1*"),
        password("secret");
    const Case cases[] = {
        {"LoadXml",
         [&](IOrvalexXml* x) {
             LONG ok = 0;
             return x->LoadXml(document, &ok);
         },
         {"Unexpected error in LoadXml"}},
        {"GetXml",
         [&](IOrvalexXml* x) {
             BSTR b = nullptr;
             HRESULT hr = x->GetXml(&b);
             SysFreeString(b);
             return hr;
         },
         {"Unexpected error."}},
        {"SaveXml", [&](IOrvalexXml* x) { return x->SaveXml(savedName); }, {"Unexpected error."}},
        {"NewChild",
         [&](IOrvalexXml* x) {
             return withResult([&](IOrvalexXml** out) { return x->NewChild(tag, content, out); });
         },
         {"Unexpected error."}},
        {"FindOrAddNewChild",
         [&](IOrvalexXml* x) {
             return withResult([&](IOrvalexXml** out) { return x->FindOrAddNewChild(added, out); });
         },
         {"Unexpected error.", "Failed to create OrvalexXml COM object"}},
        {"AddAttribute",
         [&](IOrvalexXml* x) { return x->AddAttribute(name, value); },
         {"Unexpected error."}},
        {"AppendToContent",
         [&](IOrvalexXml* x) { return x->AppendToContent(more); },
         {"Unexpected error."}},
        {"SearchForTag",
         [&](IOrvalexXml* x) {
             return withResult([&](IOrvalexXml** out) { return x->SearchForTag(nullptr, k, out); });
         },
         {"Unexpected error.", "Failed to create OrvalexXml COM object"}},
        {"SearchForAttribute",
         [&](IOrvalexXml* x) {
             return withResult([&](IOrvalexXml** out) {
                 return x->SearchForAttribute(nullptr, i, n, pattern, out);
             });
         },
         {"Unexpected error.", "Failed to create OrvalexXml COM object"}},
        {"GetChild",
         [&](IOrvalexXml* x) {
             return withResult([&](IOrvalexXml** out) { return x->GetChild(1, out); });
         },
         {"Unexpected error."}},
        {"EncryptNode",
         [&](IOrvalexXml* x) { return x->EncryptNode(password); },
         {"Unexpected error."}},
    };
    const int64_t nodesBefore = TreeNode::liveNodeCount();
    int64_t allFailures = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.member);
        int64_t failures = 0;
        {
            // One call without a failure first: per-thread state the member
            // uses is set up before any allocation is made to fail.
            NodeRef warm;
            ASSERT_EQ(loadText(warm.get(), kDocument), 1);
            c.call(warm.get());
        }
        for (int64_t nth = 1; nth <= kMostAllocations; ++nth) {
            NodeRef node;
            ASSERT_EQ(loadText(node.get(), kDocument), 1);
            IOrvalexXml* child = nullptr;
            ASSERT_EQ(node->GetChild(0, &child), S_OK);
            NodeRef other(child);  // a second handle on the same tree
            node->ErrorLogClear();
            FailingAllocator::failNth(nth);
            HRESULT hr = E_UNEXPECTED;
            bool escaped = false;
            try {
                hr = c.call(node.get());
            } catch (...) {
                escaped = true;
            }
            if (!FailingAllocator::disarm()) {
                EXPECT_EQ(hr, S_OK) << "the call that reached no failure";
                break;
            }
            ++failures;
            EXPECT_FALSE(escaped) << "an exception left the member at allocation " << nth;
            const std::string log = logText(node.get());
            if (hr != S_OK) {
                EXPECT_EQ(hr, E_FAIL) << "allocation " << nth;
                bool named = false;
                for (const std::string& m : c.messages)
                    named = named || log.find(m) != std::string::npos;
                EXPECT_TRUE(named) << "allocation " << nth << ":\n" << log;
            }
            // The object goes on working, on a tree whose counts add up.
            COrvalexXml* impl = node.impl();
            const TreeNode* root = impl->heldNode()->root();
            EXPECT_EQ(root->treeHandleCount(), 2) << "allocation " << nth;
            EXPECT_EQ(xmlOf(other.get()).rfind("<i n=\"2\">b</i>", 0), 0u) << "allocation " << nth;
            BSTR text = nullptr;
            EXPECT_EQ(node->GetXml(&text), S_OK);
            SysFreeString(text);
            EXPECT_EQ(loadText(node.get(), "<fresh/>"), 1) << "allocation " << nth;
            EXPECT_EQ(tagOf(node.get()), "fresh");
        }
        // Under a sanitizer only operator new is counted, which some members never call.
        if (FailingAllocator::coversMalloc()) {
            EXPECT_GT(failures, 0);
        }
        allFailures += failures;
    }
    EXPECT_GT(allFailures, 0);
    EXPECT_EQ(TreeNode::liveNodeCount(), nodesBefore);
}
}  // namespace
