/*
 * Checks the searching and sorting methods of the node object against trees written as short
 * sketches. A client walks through the matches by handing each result back as the resume point of
 * the next call; resumeAll() is that loop, and it keeps each result until the next search has used
 * it. document() and objectAt() wrap sketched nodes in COM objects, and held() goes the other way
 * so that nodes can be compared directly. Several tests also compare the log before and after,
 * since a successful call must leave it unchanged.
 */
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>

#include "support/com_helpers.h"
#include "support/tree_sketch.h"
#include "xml/tree_node.h"

namespace {
using Search = std::function<HRESULT(IOrvalexXml* self, IOrvalexXml* after, IOrvalexXml** out)>;

// In a sketch, "x=a@id=b(y z)" is a node tagged x with content a, an attribute id of value b and
// the children y and z.
IOrvalexXml* document(const char* sketch) {
    TreeNode* root = sketchTree(sketch);
    EXPECT_NE(root, nullptr) << sketch;
    return COrvalexXml::CreateNodeObject(root);
}

// Needs a real node object: AsNodeObject() gives null for a foreign one, and the result is
// dereferenced at once.
TreeNode* held(IOrvalexXml* object) {
    return COrvalexXml::AsNodeObject(object)->heldNode();
}

// The path lists child indexes from the held node downwards: {0, 2} is the third child of the
// first child, and {} the node itself.
IOrvalexXml* objectAt(IOrvalexXml* object, std::initializer_list<int> path) {
    return COrvalexXml::CreateNodeObject(nodeAt(held(object), path));
}

// The contents of the nodes found when each search resumes after the
// previous result, until a null result.
std::string resumeAll(IOrvalexXml* self, const Search& search) {
    std::string out;
    IOrvalexXml* after = nullptr;
    // The limit turns a search that keeps returning results into a failed comparison instead of an
    // endless loop.
    for (int guard = 0; guard < 50; ++guard) {
        // Any non-null address will do: the loop can then end normally only if the search itself
        // writes null for no match.
        IOrvalexXml* next = reinterpret_cast<IOrvalexXml*>(&guard);
        HRESULT hr = search(self, after, &next);
        // Released only now because the search above needs it as its resume point.
        if (after) after->Release();
        if (hr != S_OK) return out + " <failed>";
        if (!next) return out;
        if (!out.empty()) out += ' ';
        out += held(next)->getContent();
        after = next;
    }
    return out + " <no end>";
}

class ForeignObject : public IUnknown {
  public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** ppv) override {
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    // Only the three IUnknown slots exist behind this pointer, so the callee must ask
    // QueryInterface, which refuses, before it uses any node method.
    IOrvalexXml* asNode() { return reinterpret_cast<IOrvalexXml*>(static_cast<IUnknown*>(this)); }
};

// root, a, b1, b2, c in level order, each tagged x with an id; decoys y and
// the untagged node.
const char* kDoc = "x=root@id=r(x=a@id=a(x=b1@id=b1(x=c@id=c) y=b1x x=b2@id=b2) =free)";
}  // namespace

TEST(SearchMembers, ResumingWithThePreviousResultVisitsMatchesInLevelOrder) {
    struct Case {
        const char* name;
        Search search;
        const char* expected;
    };
    const Case cases[] = {
        {"tag",
         [](IOrvalexXml* s, IOrvalexXml* a, IOrvalexXml** o) {
             return s->SearchForTag(a, Bstr(" x "), o);
         },
         "root a b1 b2 c"},
        {"content",
         [](IOrvalexXml* s, IOrvalexXml* a, IOrvalexXml** o) {
             return s->SearchForContent(a, Bstr("x\t"), Bstr("b*"), o);
         },
         "b1 b2"},
        {"pattern not trimmed",
         [](IOrvalexXml* s, IOrvalexXml* a, IOrvalexXml** o) {
             // The same pattern with a leading blank finds nothing: tags and attribute names are
             // trimmed, patterns are not.
             return s->SearchForContent(a, Bstr("x"), Bstr(" b*"), o);
         },
         ""},
        {"any content",
         [](IOrvalexXml* s, IOrvalexXml* a, IOrvalexXml** o) {
             // Without a tag to match, the decoy y=b1x is found too, between its siblings b1 and
             // b2.
             return s->SearchAllForContent(a, Bstr("*b*"), o);
         },
         "b1 b1x b2"},
        {"attribute",
         [](IOrvalexXml* s, IOrvalexXml* a, IOrvalexXml** o) {
             return s->SearchForAttribute(a, Bstr("x"), Bstr(" id "), Bstr("*"), o);
         },
         "root a b1 b2 c"},
        {"attribute value",
         [](IOrvalexXml* s, IOrvalexXml* a, IOrvalexXml** o) {
             // The question mark is no wildcard: if it were, "b?" would match b1 and b2.
             return s->SearchForAttribute(a, Bstr("x"), Bstr("id"), Bstr("b?"), o);
         },
         ""},
        {"null tag reads as empty",
         [](IOrvalexXml* s, IOrvalexXml* a, IOrvalexXml** o) {
             return s->SearchForTag(a, nullptr, o);
         },
         "free"},
        {"null pattern finds empty content",
         [](IOrvalexXml* s, IOrvalexXml* a, IOrvalexXml** o) {
             return s->SearchAllForContent(a, nullptr, o);
         },
         ""},
    };
    NodeRef doc(document(kDoc));
    for (const Case& c : cases) {
        std::string before = logText(doc.get());
        EXPECT_EQ(resumeAll(doc.get(), c.search), c.expected) << c.name;
        EXPECT_EQ(logText(doc.get()), before) << c.name;  // a search that succeeds logs nothing
        // One handle is left, that of doc, because resumeAll() has released each result object.
        EXPECT_EQ(held(doc.get())->treeHandleCount(), 1) << c.name;
    }
    // a node without content: the null pattern finds it
    NodeRef empty(document("x=1(x y=2)"));
    IOrvalexXml* out = nullptr;
    ASSERT_EQ(empty->SearchAllForContent(nullptr, nullptr, &out), S_OK);
    NodeRef found(out);
    EXPECT_EQ(held(out), nodeAt(held(empty.get()), {0}));
}

// A client's loop that edits the tree between its calls: each call still
// gives the next match in the tree as it is then.
TEST(SearchMembers, ResumingSeesChangesMadeBetweenCalls) {
    NodeRef doc(document(kDoc));
    NodeRef b2(objectAt(doc.get(), {0, 2}));
    NodeRef c(objectAt(doc.get(), {0, 0, 0}));
    std::string seen;
    IOrvalexXml* after = nullptr;
    for (int guard = 0; guard < 20; ++guard) {
        IOrvalexXml* next = nullptr;
        ASSERT_EQ(doc->SearchForTag(after, Bstr("x"), &next), S_OK);
        if (after) after->Release();
        after = next;
        if (!next) break;
        const std::string found = held(next)->getContent();
        seen += found + " ";
        // The new x goes behind the last child of the root, so it comes after a but before b1,
        // which is one level deeper.
        if (found == "a") {
            IOrvalexXml* child = nullptr;
            ASSERT_EQ(doc->NewChild(Bstr("x"), Bstr("new"), &child),
                      S_OK);  // last in level order so far
            NodeRef added(child);
        } else if (found == "new") {
            // b2 leaves the tree before the search gets to it, so it does not show up in seen.
            EXPECT_EQ(b2->RemoveFromTree(), S_OK);
        } else if (found == "b1") {
            // c loses its tag x before its level is reached; under-b1 is added on that same level
            // and is found instead.
            EXPECT_EQ(c->put_Tag(Bstr("y")), S_OK);
            IOrvalexXml* child = nullptr;
            ASSERT_EQ(next->NewChild(Bstr("x"), Bstr("under-b1"), &child),
                      S_OK);  // below the match itself
            NodeRef added(child);
        }
    }
    EXPECT_EQ(seen, "root a new b1 under-b1 ");
    EXPECT_EQ(treeFaults(held(doc.get())), "");
}

TEST(SearchMembers, StartNodeIsACandidateAndAfterMustBeInTheSubtree) {
    NodeRef doc(document(kDoc));
    NodeRef a(objectAt(doc.get(), {0}));
    NodeRef other(document(kDoc));
    ForeignObject foreign;
    struct Case {
        const char* name;
        IOrvalexXml* self;
        IOrvalexXml* after;
        const char* expected;  // content of the result, "<null>" for none
    };
    // Resuming after a gives b1, the next x below it. A resume point outside the searched subtree
    // gives no result but still S_OK, while a pointer that is not a node object counts as null, so
    // the search begins with root.
    const Case cases[] = {
        {"itself", a.get(), nullptr, "a"},
        {"after itself", a.get(), a.get(), "b1"},
        {"after from another tree", doc.get(), other.get(), "<null>"},
        {"after outside the subtree", a.get(), doc.get(), "<null>"},
        {"foreign after means none", doc.get(), foreign.asNode(), "root"},
    };
    for (const Case& c : cases) {
        IOrvalexXml* out = nullptr;
        EXPECT_EQ(c.self->SearchForTag(c.after, Bstr("x"), &out), S_OK) << c.name;
        NodeRef result(out);
        EXPECT_EQ(out ? held(out)->getContent() : "<null>", std::string(c.expected)) << c.name;
        if (out) {
            EXPECT_EQ(treeIdOf(out), treeIdOf(c.self));
        }
    }
    NodeRef self(objectAt(doc.get(), {}));
    IOrvalexXml* out = nullptr;
    ASSERT_EQ(self->SearchForTag(nullptr, Bstr("x"), &out), S_OK);
    NodeRef same(out);
    // Compares the nodes and not the object pointers, since two objects can hold the same node.
    EXPECT_EQ(held(out), held(self.get()));
}

TEST(SearchMembers, NullOutPointerFailsUnderTheMemberName) {
    struct Case {
        std::function<HRESULT(IOrvalexXml*)> call;
        const char* name;
    };
    const Case cases[] = {
        {[](IOrvalexXml* s) { return s->SearchForTag(nullptr, Bstr("x"), nullptr); },
         "SearchForTag"},
        {[](IOrvalexXml* s) { return s->SearchForContent(nullptr, Bstr("x"), Bstr("*"), nullptr); },
         "SearchForContent"},
        {[](IOrvalexXml* s) { return s->SearchAllForContent(nullptr, Bstr("*"), nullptr); },
         "SearchAllForContent"},
        {[](IOrvalexXml* s) {
             return s->SearchForAttribute(nullptr, Bstr("x"), Bstr("id"), Bstr("*"), nullptr);
         },
         "SearchForAttribute"},
    };
    NodeRef doc(document(kDoc));
    for (const Case& c : cases) {
        EXPECT_EQ(c.call(doc.get()), E_FAIL);
        EXPECT_EQ(takeErrorInfo().description, std::string("(") + c.name + ")\nParameter is NULL");
    }
    // Unlike the searches above, a null out-pointer is no failure here.
    EXPECT_EQ(doc->FindNextRecord(Bstr("k"), Bstr("*"), nullptr), S_OK);  // does nothing
}

TEST(SearchMembers, SortMembersTrimTheirNamesAndLogNothing) {
    struct Case {
        std::function<HRESULT(IOrvalexXml*)> call;
        const char* before;
        const char* after;
    };
    // Flags 1 and -3 both sort ascending, 0 descending. Content is compared as text, so 10 comes
    // before 9, and a node that lacks the content or attribute comes first in ascending order. A
    // null attribute name leaves the order as it was.
    const Case cases[] = {
        {[](IOrvalexXml* s) { return s->SortByTag(1); }, "r(c a b)", "r(a b c)"},
        {[](IOrvalexXml* s) { return s->SortByTag(-3); }, "r(c a b)", "r(a b c)"},
        {[](IOrvalexXml* s) { return s->SortByTag(0); }, "r(c a b)", "r(c b a)"},
        {[](IOrvalexXml* s) { return s->SortByContent(1); }, "r(a=10 b=9 c)", "r(c a=10 b=9)"},
        {[](IOrvalexXml* s) { return s->SortByAttribute(Bstr(" k "), 1); }, "r(a@k=2 b c@k=1)",
         "r(b c@k=1 a@k=2)"},
        {[](IOrvalexXml* s) { return s->SortByAttribute(nullptr, 0); }, "r(a@k=2 b)", "r(a@k=2 b)"},
        {[](IOrvalexXml* s) { return s->SortRecordsByContent(Bstr("\tf\n"), 0); },
         "r(a(f=1) x b(f=2))", "r(b(f=2) x a(f=1))"},
        {[](IOrvalexXml* s) { return s->SortRecordsByAttribute(Bstr(" f"), Bstr("k "), 1); },
         "r(a(f@k=2) b(f@k=1))", "r(b(f@k=1) a(f@k=2))"},
    };
    for (const Case& c : cases) {
        NodeRef doc(document(c.before));
        NodeRef first(objectAt(doc.get(), {0}));
        std::string log = logText(doc.get());
        EXPECT_EQ(c.call(doc.get()), S_OK) << c.before;
        EXPECT_EQ(sketchOf(held(doc.get())), c.after) << c.before;
        EXPECT_EQ(logText(doc.get()), log);
        EXPECT_EQ(treeFaults(held(doc.get())), "");
        // NextSibling follows the new order
        std::string walk;
        IOrvalexXml* node = nullptr;
        doc->FirstChild(&node);
        while (node) {
            walk += held(node)->getTag();
            // Fetched before node is released, since the walk needs the current object to reach
            // the next.
            IOrvalexXml* next = nullptr;
            node->NextSibling(&next);
            node->Release();
            node = next;
        }
        // Built by child index, so the check fails if a sort reorders the children without
        // relinking the siblings to match.
        std::string expected;
        for (int i = 0; i < held(doc.get())->NumChildren(); ++i)
            expected += held(doc.get())->childAt(i)->getTag();
        EXPECT_EQ(walk, expected);
    }
}

TEST(SearchMembers, FindNextRecordStartsAtTheHeldNode) {
    struct Case {
        int from;
        const char* tag;
        const char* pattern;
        const char* expected;  // content of the record found, "<null>" for none
    };
    // Only the first k of a record counts: r0 has k=1 and k=2, so pattern 2 finds nothing.
    // Starting at r1, which has no k, the search moves on to r2; it does not go back, so from r2
    // the pattern 1 misses r0.
    const Case cases[] = {
        {0, "k", "1", "r0"},      {0, " k ", "*", "r0"},
        {0, "k", "2", "<null>"},  {1, "k", "*", "r2"},
        {2, "k", "3", "r2"},      {2, "k", "1", "<null>"},
        {0, "k", " 3", "<null>"}, {0, nullptr, nullptr, "<null>"},
    };
    NodeRef list(document("list(rec=r0(k=1 k=2) rec=r1(j=2) rec=r2(k=3))"));
    for (const Case& c : cases) {
        NodeRef self(objectAt(list.get(), {c.from}));
        IOrvalexXml* out = reinterpret_cast<IOrvalexXml*>(&list);
        std::string log = logText(self.get());
        EXPECT_EQ(self->FindNextRecord(Bstr(c.tag), Bstr(c.pattern), &out), S_OK);
        NodeRef record(out);
        EXPECT_EQ(out ? held(out)->getContent() : "<null>", std::string(c.expected))
            << c.from << c.tag;
        if (out && c.from == 2) {
            EXPECT_EQ(held(out), held(self.get()));  // the calling object's own node
        }
        EXPECT_EQ(logText(self.get()), log);
    }
}
