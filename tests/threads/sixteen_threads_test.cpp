// Sixteen threads at once, each with node objects of its own, running the
// same scenarios as a single thread does: load, sort, search, add, encrypt
// and decrypt, save and load a file, fail a call and read its error
// information. Every thread's transcript must be exactly the one the
// scenario gives when it runs alone, and no tree node may be left behind.
// The shared state under test: the tag registry, node and object serial
// numbers, the string block pools, the per-thread error information.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "support/com_helpers.h"
#include "support/temp_dir.h"
#include "xml/tree_node.h"

namespace {
constexpr int kThreads = 16;
constexpr int kRounds = 30;

std::string xmlOf(IOrvalexXml* node) {
    BSTR b = nullptr;
    if (node->GetXml(&b) != S_OK) return "<GetXml failed>";
    return take(b);
}

std::string contentOf(IOrvalexXml* node) {
    BSTR b = nullptr;
    node->get_Content(&b);
    return take(b);
}

// A document whose names are partly shared by every thread (item, list) and
// partly its own (th<t>).
std::string documentFor(int t, int r) {
    std::string own = "th" + std::to_string(t);
    std::string text = "<list round=\"" + std::to_string(r) + "\">";
    for (int i = 0; i < 6; ++i) {
        const int k = (i * 7 + t + r) % 6;
        text += "<item k=\"" + std::to_string(k) + "\">v" + std::to_string((k * 5 + t) % 9) + "b" +
                "</item>";
    }
    text += "<" + own + ">mine " + std::to_string(t) + "</" + own + "></list>";
    return text;
}

// Runs one scenario and writes down everything it observed.
std::string scenario(int t, int r, const TempDir& dir) {
    std::string out;
    NodeRef doc;
    Bstr text(documentFor(t, r).c_str());
    LONG ok = 0;
    doc->LoadXml(text, &ok);
    out += "load " + std::to_string(ok) + "\n";
    doc->SortByContent(r % 2);
    out += xmlOf(doc.get());

    Bstr item("item"), pattern("v*b");
    IOrvalexXml* found = nullptr;
    doc->SearchForContent(nullptr, item, pattern, &found);
    if (found) {
        out += "found " + tagOf(found) + " " + contentOf(found) + "\n";
        found->Release();
    }

    Bstr noteTag("note"),
        noteText(("note of " + std::to_string(t) + "/" + std::to_string(r)).c_str());
    IOrvalexXml* noteRaw = nullptr;
    doc->NewChild(noteTag, noteText, &noteRaw);
    NodeRef note(noteRaw);
    Bstr password(("pw" + std::to_string(t)).c_str());
    const std::string plain = contentOf(note.get());
    out += "encrypt " + std::to_string(note->EncryptNode(password)) + "\n";
    out += "sealed " + std::to_string(contentOf(note.get()) != plain) + "\n";
    out += "decrypt " + std::to_string(note->DecryptNode(password));
    out += " " + contentOf(note.get()) + "\n";

    const std::string path = dir.file("t" + std::to_string(t) + "-" + std::to_string(r) + ".xml");
    Bstr file(path.c_str());
    out += "save " + std::to_string(doc->SaveXml(file)) + "\n";
    NodeRef again;
    again->LoadXmlFile(file, &ok);
    out += "reload " + std::to_string(ok) + "\n" + xmlOf(again.get());

    IOrvalexXml* none = nullptr;
    const HRESULT failed = doc->GetChild(99, &none);
    out += "fail " + std::to_string(failed) + "\n";
    out += takeErrorInfo().description + "\n";
    LONG sameTree = treeIdOf(doc.get()) == treeIdOf(note.get());
    out += "same tree " + std::to_string(sameTree) + "\n";
    return out;
}

TEST(SixteenThreads, EachThreadSeesWhatItWouldSeeAlone) {
    TempDir alone, together;
    const int64_t nodesBefore = TreeNode::liveNodeCount();
    std::vector<std::vector<std::string>> expected(kThreads, std::vector<std::string>(kRounds));
    for (int t = 0; t < kThreads; ++t)
        for (int r = 0; r < kRounds; ++r) expected[t][r] = scenario(t, r, alone);
    ASSERT_NE(expected[3][5].find("found item v"), std::string::npos) << expected[3][5];
    ASSERT_NE(expected[3][5].find("decrypt 0 note of 3/5"), std::string::npos) << expected[3][5];

    std::vector<std::vector<std::string>> got(kThreads, std::vector<std::string>(kRounds));
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &got, &together, &ready] {
            // Start together, so that the threads really overlap.
            ++ready;
            while (ready.load() < kThreads) std::this_thread::yield();
            for (int r = 0; r < kRounds; ++r) got[t][r] = scenario(t, r, together);
        });
    }
    for (std::thread& th : threads) th.join();
    for (int t = 0; t < kThreads; ++t)
        for (int r = 0; r < kRounds; ++r)
            EXPECT_EQ(got[t][r], expected[t][r]) << "thread " << t << " round " << r;
    EXPECT_EQ(TreeNode::liveNodeCount(), nodesBefore);
}
}  // namespace
