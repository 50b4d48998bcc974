/*
 * Drives the navigation, extraction, adding and swapping members of node objects on small trees
 * written as text sketches. document() builds a tree and returns an object on its root, objectAt()
 * adds further objects on inner nodes, and sketchOf() turns the result back into text for
 * comparison. Beside the shape, the tests follow handle counts, tree ids and live nodes, because
 * an object holds its whole tree and goes along when its node changes trees. NodeRef releases the
 * objects it is given; a raw result has to be released by describe() or by hand.
 */
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>

#include "support/com_helpers.h"
#include "support/tree_sketch.h"
#include "xml/tree_node.h"

namespace {
using Call = std::function<HRESULT(IOrvalexXml* self, IOrvalexXml** out)>;

// A node object on the root of a new tree built from a sketch.
IOrvalexXml* document(const char* sketch) {
    // A null node would not stop CreateNodeObject, which then starts a new tree tagged "unnamed";
    // the check makes a sketch that gave no tree visible here, not in some later comparison.
    TreeNode* root = sketchTree(sketch);
    EXPECT_NE(root, nullptr) << sketch;
    return COrvalexXml::CreateNodeObject(root);
}

// The returned pointer adds no handle, so it is good only while some object still holds the tree.
TreeNode* held(IOrvalexXml* object) {
    return COrvalexXml::AsNodeObject(object)->heldNode();
}
TreeNode* held(const NodeRef& object) {
    return object.impl()->heldNode();
}

// A new node object on the node reached from object's node by child indexes.
IOrvalexXml* objectAt(const NodeRef& object, std::initializer_list<int> path) {
    // Indexes count from 0 and lead downwards: {1, 0} is the first child of the second child, {}
    // the object's own node.
    return COrvalexXml::CreateNodeObject(nodeAt(held(object), path));
}

// Content of a result object, "<null>" for none (the reference is released).
std::string describe(IOrvalexXml* result) {
    if (!result) return "<null>";
    // Copied before the release, since that may drop the last handle and free the node with its
    // content.
    std::string out = held(result)->getContent();
    result->Release();
    return out;
}

// A COM object that is not a node object of this system.
class ForeignObject : public IUnknown {
  public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
        *ppv = nullptr;
        // Only IUnknown is granted, so a member that asks this object for a node interface gets
        // E_NOINTERFACE and a null pointer.
        if (!IsEqualIID(riid, IID_IUnknown)) return E_NOINTERFACE;
        *ppv = this;
        AddRef();
        return S_OK;
    }
    // Only counts and never deletes: the test keeps the object on the stack and reads refs
    // afterwards.
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
    ULONG STDMETHODCALLTYPE Release() override { return --refs; }
    // The result only looks like a node object. QueryInterface, AddRef and Release work through
    // it, but no other IOrvalexXml method may be called.
    IOrvalexXml* asNode() { return reinterpret_cast<IOrvalexXml*>(static_cast<IUnknown*>(this)); }
    ULONG refs = 1;
};

// In a sketch a node is tag=content followed by its children in brackets. The contents 1 to 5 are
// all different, so a result's content tells which node was reached, and the two a nodes serve the
// lookups by position.
const char* kDoc = "r(a=1 b=2(c=3) a=4 d=5)";
}  // namespace

TEST(NavigationMembers, NewObjectsOnNeighbours) {
    struct Case {
        std::initializer_list<int> from;
        Call call;
        HRESULT hr;
        const char* result;  // content of the result node, "<null>" for none
        const char* error;   // published description on failure
    };
    // A tag that is not found, or a missing neighbour, gives S_OK and null, whereas an index out
    // of range gives E_FAIL. GetNthChildWithTag counts from 0 among equal tags: with a=1 and a=4,
    // index 1 yields 4 and index 2 fails. Tags are trimmed and case matters. "<unwritten>" merely
    // labels failing rows, which leave the loop body before the result is compared.
    const Case cases[] = {
        {{}, [](IOrvalexXml* s, IOrvalexXml** o) { return s->GetChild(1, o); }, S_OK, "2", ""},
        {{},
         [](IOrvalexXml* s, IOrvalexXml** o) { return s->GetChild(-1, o); },
         E_FAIL,
         "<unwritten>",
         "(GetChild)\nNo child at this index\nindex: -1"},
        {{},
         [](IOrvalexXml* s, IOrvalexXml** o) { return s->GetChild(4, o); },
         E_FAIL,
         "<unwritten>",
         "(GetChild)\nNo child at this index\nindex: 4"},
        {{},
         [](IOrvalexXml* s, IOrvalexXml** o) { return s->GetChildWithTag(Bstr(" a\t"), o); },
         S_OK,
         "1",
         ""},
        {{},
         [](IOrvalexXml* s, IOrvalexXml** o) { return s->GetChildWithTag(Bstr("c"), o); },
         S_OK,
         "<null>",
         ""},
        {{},
         [](IOrvalexXml* s, IOrvalexXml** o) { return s->FindChild(Bstr("d "), o); },
         S_OK,
         "5",
         ""},
        {{},
         [](IOrvalexXml* s, IOrvalexXml** o) { return s->FindChild(Bstr("A"), o); },
         S_OK,
         "<null>",
         ""},
        {{},
         [](IOrvalexXml* s, IOrvalexXml** o) { return s->GetNthChildWithTag(Bstr("a"), 1, o); },
         S_OK,
         "4",
         ""},
        {{},
         [](IOrvalexXml* s, IOrvalexXml** o) { return s->GetNthChildWithTag(Bstr(" a "), 2, o); },
         E_FAIL,
         "<unwritten>",
         "(GetNthChildByTag)\nNot enough children have that tag.\ntag: a\nn_value: 2"},
        {{},
         [](IOrvalexXml* s, IOrvalexXml** o) { return s->GetNthChildWithTag(Bstr("a"), -1, o); },
         E_FAIL,
         "<unwritten>",
         "(GetNthChildByTag)\nNot enough children have that tag.\ntag: a\nn_value: -1"},
        {{}, [](IOrvalexXml* s, IOrvalexXml** o) { return s->GetParent(o); }, S_OK, "<null>", ""},
        {{1, 0}, [](IOrvalexXml* s, IOrvalexXml** o) { return s->GetParent(o); }, S_OK, "2", ""},
        {{}, [](IOrvalexXml* s, IOrvalexXml** o) { return s->FirstChild(o); }, S_OK, "1", ""},
        {{}, [](IOrvalexXml* s, IOrvalexXml** o) { return s->LastChild(o); }, S_OK, "5", ""},
        {{0}, [](IOrvalexXml* s, IOrvalexXml** o) { return s->FirstChild(o); }, S_OK, "<null>", ""},
        {{0}, [](IOrvalexXml* s, IOrvalexXml** o) { return s->LastChild(o); }, S_OK, "<null>", ""},
        {{0}, [](IOrvalexXml* s, IOrvalexXml** o) { return s->NextSibling(o); }, S_OK, "2", ""},
        {{3},
         [](IOrvalexXml* s, IOrvalexXml** o) { return s->NextSibling(o); },
         S_OK,
         "<null>",
         ""},
        {{1}, [](IOrvalexXml* s, IOrvalexXml** o) { return s->PreviousSibling(o); }, S_OK, "1", ""},
        {{0},
         [](IOrvalexXml* s, IOrvalexXml** o) { return s->PreviousSibling(o); },
         S_OK,
         "<null>",
         ""},
        {{}, [](IOrvalexXml* s, IOrvalexXml** o) { return s->NextSibling(o); }, S_OK, "<null>", ""},
        {{1, 0}, [](IOrvalexXml* s, IOrvalexXml** o) { return s->GetRoot(o); }, S_OK, "", ""},
        {{}, [](IOrvalexXml* s, IOrvalexXml** o) { return s->GetRoot(o); }, S_OK, "", ""},
    };
    NodeRef doc(document(kDoc));
    const std::string sketch = sketchOf(held(doc));
    for (const Case& c : cases) {
        NodeRef self(objectAt(doc, c.from));
        // Read once self exists, so that the result object is the only handle that can add to it.
        int32_t handles = held(doc)->treeHandleCount();
        IOrvalexXml* out =
            reinterpret_cast<IOrvalexXml*>(&handles);  // must stay unwritten on failure
        HRESULT hr = c.call(self.get(), &out);
        EXPECT_EQ(hr, c.hr) << c.result;
        if (FAILED(hr)) {
            EXPECT_EQ(out, reinterpret_cast<IOrvalexXml*>(&handles));
            EXPECT_EQ(takeErrorInfo().description, c.error);
            continue;
        }
        // The result has to be examined before describe() releases it; after that the tree count
        // must be back where it was.
        if (out) {
            EXPECT_EQ(treeIdOf(out), treeIdOf(doc.get()));
            EXPECT_EQ(held(doc)->treeHandleCount(), handles + 1);
        }
        EXPECT_EQ(describe(out), c.result);
        EXPECT_EQ(held(doc)->treeHandleCount(), handles);
    }
    EXPECT_EQ(sketchOf(held(doc)), sketch);
    EXPECT_EQ(treeFaults(held(doc)), "");
}

// Each null argument listed gives E_FAIL and a message that starts with the member's name. The
// list also shows which arguments are required: FindChild2 refuses a null tag, yet its result
// pointer may be null, as the moving test shows.
TEST(NavigationMembers, NullArgumentsAreRefusedUnderTheLoggedName) {
    struct Case {
        std::function<HRESULT(IOrvalexXml*)> call;
        const char* context;
    };
    Bstr a("a");
    const Case cases[] = {
        {[](IOrvalexXml* s) { return s->GetChild(0, nullptr); }, "GetChild"},
        {[&](IOrvalexXml* s) { return s->GetChildWithTag(a, nullptr); }, "GetChildWithTag"},
        {[](IOrvalexXml* s) {
             IOrvalexXml* o;
             return s->GetChildWithTag(nullptr, &o);
         },
         "GetChildWithTag"},
        {[&](IOrvalexXml* s) { return s->FindChild(a, nullptr); }, "FindChild"},
        {[](IOrvalexXml* s) {
             IOrvalexXml* o;
             return s->FindChild(nullptr, &o);
         },
         "FindChild"},
        {[](IOrvalexXml* s) {
             // A null tag is reported as GetNthChildWithTag, while too few matches are reported as
             // GetNthChildByTag; both texts are fixed by these tests.
             IOrvalexXml* o;
             return s->GetNthChildWithTag(nullptr, 0, &o);
         },
         "GetNthChildWithTag"},
        {[&](IOrvalexXml* s) { return s->GetNthChildWithTag(a, 0, nullptr); },
         "GetNthChildWithTag"},
        {[](IOrvalexXml* s) {
             IOrvalexXml* o;
             return s->FindOrAddNewChild(nullptr, &o);
         },
         "FindOrAddNewChild"},
        {[&](IOrvalexXml* s) { return s->FindOrAddNewChild(a, nullptr); }, "FindOrAddNewChild"},
        {[](IOrvalexXml* s) { return s->GetParent(nullptr); }, "GetParent"},
        {[](IOrvalexXml* s) { return s->FirstChild(nullptr); }, "FirstChild"},
        {[](IOrvalexXml* s) { return s->LastChild(nullptr); }, "LastChild"},
        {[](IOrvalexXml* s) { return s->NextSibling(nullptr); }, "NextSibling"},
        {[](IOrvalexXml* s) { return s->PreviousSibling(nullptr); }, "PreviousSibling"},
        {[](IOrvalexXml* s) { return s->GetRoot(nullptr); }, "GetRoot"},
        {[](IOrvalexXml* s) {
             LONG n;
             return s->NumChildrenHavingTag(nullptr, &n);
         },
         "NumChildrenHavingTag"},
        {[&](IOrvalexXml* s) { return s->NumChildrenHavingTag(a, nullptr); },
         "NumChildrenHavingTag"},
        {[](IOrvalexXml* s) {
             LONG f;
             return s->FindChild2(nullptr, &f);
         },
         "FindChild2"},
        {[&](IOrvalexXml* s) { return s->NewChild(a, a, nullptr); }, "NewChild"},
        {[](IOrvalexXml* s) { return s->ExtractChildByIndex(0, nullptr); }, "ExtractChildByIndex"},
        {[](IOrvalexXml* s) {
             IOrvalexXml* o;
             return s->ExtractChildByName(nullptr, nullptr, nullptr, &o);
         },
         "ExtractChildByName"},
        {[&](IOrvalexXml* s) { return s->ExtractChildByName(a, nullptr, nullptr, nullptr); },
         "ExtractChildByName"},
        {[](IOrvalexXml* s) { return s->AddChildTree(nullptr); }, "AddChildTree"},
        {[](IOrvalexXml* s) { return s->SwapNode(nullptr); }, "SwapNode"},
        {[](IOrvalexXml* s) { return s->SwapTree(nullptr); }, "SwapTree"},
    };
    NodeRef doc(document(kDoc));
    for (const Case& c : cases) {
        EXPECT_EQ(c.call(doc.get()), E_FAIL) << c.context;
        EXPECT_EQ(takeErrorInfo().description,
                  std::string("(") + c.context + ")\nParameter is NULL");
    }
    // sketchOf() writes the same notation the tree was built from, so comparing with kDoc shows
    // that the refused adding, extracting and swapping calls changed nothing.
    EXPECT_EQ(sketchOf(held(doc)), kDoc);
}

TEST(NavigationMembers, MovingInPlaceShiftsOneHandleWithinTheTree) {
    struct Case {
        std::initializer_list<int> from;
        std::function<HRESULT(IOrvalexXml*, LONG*)> call;
        LONG found;
        // Path of the node the object should stand on afterwards; equal to from when nothing is
        // found, because a failed move leaves the object where it was.
        std::initializer_list<int> to;
    };
    // GetRoot2 has no found output, so its row expects -7, the value the loop puts in beforehand.
    const Case cases[] = {
        {{}, [](IOrvalexXml* s, LONG* f) { return s->GetChild2(1, f); }, 1, {1}},
        {{}, [](IOrvalexXml* s, LONG* f) { return s->GetChild2(4, f); }, 0, {}},
        {{}, [](IOrvalexXml* s, LONG* f) { return s->GetChild2(-1, f); }, 0, {}},
        {{}, [](IOrvalexXml* s, LONG* f) { return s->FindChild2(Bstr(" a "), f); }, 1, {0}},
        {{}, [](IOrvalexXml* s, LONG* f) { return s->FindChild2(Bstr("c"), f); }, 0, {}},
        {{1, 0}, [](IOrvalexXml* s, LONG* f) { return s->GetParent2(f); }, 1, {1}},
        {{}, [](IOrvalexXml* s, LONG* f) { return s->GetParent2(f); }, 0, {}},
        {{}, [](IOrvalexXml* s, LONG* f) { return s->FirstChild2(f); }, 1, {0}},
        {{}, [](IOrvalexXml* s, LONG* f) { return s->LastChild2(f); }, 1, {3}},
        {{0}, [](IOrvalexXml* s, LONG* f) { return s->LastChild2(f); }, 0, {0}},
        {{2}, [](IOrvalexXml* s, LONG* f) { return s->NextSibling2(f); }, 1, {3}},
        {{3}, [](IOrvalexXml* s, LONG* f) { return s->NextSibling2(f); }, 0, {3}},
        {{2}, [](IOrvalexXml* s, LONG* f) { return s->PreviousSibling2(f); }, 1, {1}},
        {{0}, [](IOrvalexXml* s, LONG* f) { return s->PreviousSibling2(f); }, 0, {0}},
        {{1, 0}, [](IOrvalexXml* s, LONG*) { return s->GetRoot2(); }, -7, {}},
    };
    NodeRef doc(document(kDoc));
    for (const Case& c : cases) {
        // The found pointer is optional: with null the move happens all the same and only the
        // report is lost.
        for (bool withFound : {true, false}) {
            NodeRef self(objectAt(doc, c.from));
            TreeNode* start = held(self);
            TreeNode* target = nodeAt(held(doc), c.to);
            int32_t treeCount = held(doc)->treeHandleCount();
            // Counts are taken with self in place. A move takes one from the start and gives one
            // to the target, while the tree's total stays the same.
            int32_t startCount = start->handleCount();
            int32_t targetCount = target->handleCount();
            LONG found = -7;
            EXPECT_EQ(c.call(self.get(), withFound ? &found : nullptr), S_OK);
            if (withFound) {
                EXPECT_EQ(found, c.found);
            }
            EXPECT_EQ(held(self), target);
            EXPECT_EQ(held(doc)->treeHandleCount(), treeCount);
            if (start != target) {
                EXPECT_EQ(start->handleCount(), startCount - 1);
                EXPECT_EQ(target->handleCount(), targetCount + 1);
            }
        }
    }
    EXPECT_EQ(treeFaults(held(doc)), "");
}

TEST(NavigationMembers, AMovedHandleKeepsItsTreeAndTravelsWithItsSubtree) {
    int64_t live = TreeNode::liveNodeCount();
    NodeRef doc(document("r(a b(c(d)))"));
    NodeRef mover(objectAt(doc, {}));
    LONG found = 0;
    // From r the three moves lead to b, c and then d.
    mover->GetChild2(1, &found);
    mover->FirstChild2(&found);
    mover->FirstChild2(&found);  // on d
    NodeRef b(objectAt(doc, {1}));
    NodeRef c(objectAt(doc, {1, 0}));
    c->RemoveFromTree();  // carries c, d and the mover away
    EXPECT_EQ(treeIdOf(mover.get()), treeIdOf(c.get()));
    EXPECT_NE(treeIdOf(c.get()), treeIdOf(doc.get()));
    // c and mover are now in the new tree; doc and b stay in the old one.
    EXPECT_EQ(held(c)->treeHandleCount(), 2);
    EXPECT_EQ(held(doc)->treeHandleCount(), 2);
    EXPECT_EQ(treeFaults(held(c)), "");
    EXPECT_EQ(treeFaults(held(doc)), "");
    doc.reset();
    b.reset();  // the last handle of r, a, b
    EXPECT_EQ(TreeNode::liveNodeCount(), live + 2);
    c.reset();
    EXPECT_EQ(tagOf(mover.get()), "d");
    // c became the root when it was removed, so the way up from d ends there and not at r.
    mover->GetRoot2();
    EXPECT_EQ(tagOf(mover.get()), "c");
    mover.reset();
    EXPECT_EQ(TreeNode::liveNodeCount(), live);
}

TEST(NavigationMembers, NewChildrenAndCounting) {
    NodeRef doc(document("r"));
    struct Case {
        // The calls build on each other: each sketch shows the same tree after all calls up to
        // that row, so rows cannot be reordered.
        std::function<HRESULT(IOrvalexXml*)> call;
        const char* sketchAfter;
    };
    IOrvalexXml* kept = nullptr;
    // NewChild and NewChild2 trim the tag and then replace inner spaces: "  a b " becomes a_b.
    // FindOrAddNewChild only trims, so " f g " stays f g. A null tag makes a child with an empty
    // one, seen as the blank before the last bracket.
    const Case cases[] = {
        {[&](IOrvalexXml* s) { return s->NewChild(Bstr("  a b "), Bstr("x y"), &kept); },
         "r(a_b=x y)"},
        {[](IOrvalexXml* s) { return s->NewChild2(Bstr(" c d\t"), Bstr("")); }, "r(a_b=x y c_d)"},
        {[](IOrvalexXml* s) { return s->NewChild2(Bstr("e/"), nullptr); }, "r(a_b=x y c_d e/)"},
        {[](IOrvalexXml* s) {
             IOrvalexXml* o = nullptr;
             HRESULT hr = s->FindOrAddNewChild(Bstr(" f g "), &o);
             // Called just to release the object, so that only doc and kept hold the tree at the
             // end.
             describe(o);
             return hr;
         },
         "r(a_b=x y c_d e/ f g)"},
        {[](IOrvalexXml* s) {
             IOrvalexXml* o = nullptr;
             HRESULT hr = s->FindOrAddNewChild(Bstr("c_d"), &o);  // found, nothing added
             describe(o);
             return hr;
         },
         "r(a_b=x y c_d e/ f g)"},
        {[](IOrvalexXml* s) {
             IOrvalexXml* o = nullptr;
             HRESULT hr = s->NewChild(nullptr, nullptr, &o);
             describe(o);
             return hr;
         },
         "r(a_b=x y c_d e/ f g )"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.call(doc.get()), S_OK);
        EXPECT_EQ(sketchOf(held(doc)), c.sketchAfter);
    }
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(held(kept), held(doc)->childAt(0));
    EXPECT_EQ(held(doc)->treeHandleCount(), 2);  // doc and kept
    // NewChild always gives a content buffer, NewChild2 only for content
    EXPECT_NE(held(doc)->childAt(4)->contentIfAny(), nullptr);
    EXPECT_EQ(held(doc)->childAt(1)->contentIfAny(), nullptr);
    EXPECT_EQ(treeFaults(held(doc)), "");
    // kept is a raw pointer, so its reference has to be given back by hand.
    kept->Release();

    // Three a children, one b and one with no tag but content x. An empty tag counts just the
    // untagged child, and A does not match a.
    NodeRef counted(document("r(a a b =x a)"));
    const std::pair<const char*, LONG> counts[] = {
        {"a", 3}, {" a\r\n", 3}, {"b", 1}, {"", 1}, {"A", 0}};
    for (const auto& [tag, expected] : counts) {
        LONG n = -1;
        EXPECT_EQ(counted->NumChildrenHavingTag(Bstr(tag), &n), S_OK);
        EXPECT_EQ(n, expected) << tag;
    }
}

TEST(NavigationMembers, ExtractingMakesTreesOfTheirOwn) {
    struct Case {
        std::initializer_list<int> from;
        const char* tag;
        const char* attr;
        const char* pattern;
        const char* extracted;  // sketch of the extracted tree, "<null>" for none
        const char* left;       // sketch of the document afterwards
    };
    const char* doc = "r@id=top(a@id=1(c@id=3) b(c@id=4) a@id=2)";
    // Without an attribute name, null or empty, only direct children are searched, by tag alone.
    // With one, the search covers the held node and its whole subtree and takes the first match: c
    // with any id gives c@id=3 before c@id=4. An empty pattern accepts any value, and * covers the
    // rest of a value, so t* matches top.
    const Case cases[] = {
        {{}, "a", "", "", "a@id=1(c@id=3)", "r@id=top(b(c@id=4) a@id=2)"},
        {{}, " a ", nullptr, nullptr, "a@id=1(c@id=3)", "r@id=top(b(c@id=4) a@id=2)"},
        {{}, "c", "", "", "<null>", doc},  // no attribute name: direct children only
        {{}, "c", "id", "", "c@id=3", "r@id=top(a@id=1 b(c@id=4) a@id=2)"},
        {{}, "c", " id ", "4", "c@id=4", "r@id=top(a@id=1(c@id=3) b a@id=2)"},
        {{}, "a", "id", "2", "a@id=2", "r@id=top(a@id=1(c@id=3) b(c@id=4))"},
        {{}, "a", "id", "9*", "<null>", doc},
        {{}, "r", "id", "t*", doc, doc},  // the held root itself
        {{1}, "b", "", "", "<null>", doc},
        {{2}, "a", "id", "*", "a@id=2", "r@id=top(a@id=1(c@id=3) b(c@id=4))"},  // the held node
                                                                                // itself
    };
    for (const Case& c : cases) {
        int64_t live = TreeNode::liveNodeCount();
        NodeRef root(document(doc));
        NodeRef self(objectAt(root, c.from));
        IOrvalexXml* out = nullptr;
        Bstr tag(c.tag), attr(c.attr), pattern(c.pattern);
        EXPECT_EQ(self->ExtractChildByName(tag, attr, pattern, &out), S_OK) << c.tag;
        NodeRef extracted(out);
        EXPECT_EQ(out ? sketchOf(held(out)) : "<null>", c.extracted) << c.tag << " " << c.pattern;
        EXPECT_EQ(sketchOf(held(root)), c.left) << c.tag;
        EXPECT_EQ(treeFaults(held(root)->root()), "");
        if (out) {
            EXPECT_TRUE(held(out)->isRoot());
            EXPECT_EQ(treeFaults(held(out)), "");
            // When the held root itself is extracted, out and root are objects on one and the same
            // tree, so their ids cannot differ.
            if (held(out) != held(root)) {
                EXPECT_NE(treeIdOf(out), treeIdOf(root.get()));
            }
        } else {
            // Finding nothing is no failure: S_OK, a null result and a log entry that names the
            // search values.
            std::string log = logText(self.get());
            EXPECT_NE(log.find("No child found with this tag"), std::string::npos) << log;
            EXPECT_NE(log.find("attribute_value_pattern"), std::string::npos) << log;
        }
        root.reset();
        self.reset();
        extracted.reset();
        EXPECT_EQ(TreeNode::liveNodeCount(), live) << c.tag;
    }
}

TEST(NavigationMembers, ExtractByIndexAndRemoveFromTree) {
    NodeRef doc(document("r(a b(c) d)"));
    IOrvalexXml* out = nullptr;
    EXPECT_EQ(doc->ExtractChildByIndex(3, &out), E_FAIL);
    EXPECT_EQ(takeErrorInfo().description,
              "(ExtractChildByIndex)\nNo child at this index\nindex: 3");
    // Made before the extraction, to show that an object deep in the subtree goes along with it.
    NodeRef c(objectAt(doc, {1, 0}));
    ASSERT_EQ(doc->ExtractChildByIndex(1, &out), S_OK);
    NodeRef b(out);
    EXPECT_EQ(sketchOf(held(b)), "b(c)");
    EXPECT_EQ(sketchOf(held(doc)), "r(a d)");
    // A tree's id is the serial of its root narrowed to LONG, so the extracted b now gives the id.
    EXPECT_EQ(treeIdOf(b.get()), static_cast<LONG>(held(b)->serial()));
    EXPECT_EQ(treeIdOf(c.get()), treeIdOf(b.get()));
    EXPECT_EQ(held(b)->treeHandleCount(), 2);  // b and c
    EXPECT_EQ(held(doc)->treeHandleCount(), 1);
    // Taking out b has to join its neighbours a and d to each other.
    EXPECT_EQ(held(doc)->childAt(0)->nextSibling(), held(doc)->childAt(1));

    NodeRef a(objectAt(doc, {0}));
    // a is still in doc's tree, so this is also the id doc must keep below.
    LONG id = treeIdOf(a.get());
    EXPECT_EQ(a->RemoveFromTree(), S_OK);
    EXPECT_NE(treeIdOf(a.get()), id);
    EXPECT_EQ(sketchOf(held(doc)), "r(d)");
    // d is now the first child and may no longer point back at the removed a.
    EXPECT_EQ(held(doc)->childAt(0)->previousSibling(), nullptr);
    EXPECT_EQ(doc->RemoveFromTree(), S_OK);  // a root stays as it is
    EXPECT_EQ(treeIdOf(doc.get()), id);
    for (const NodeRef* r : {&doc, &b, &a}) EXPECT_EQ(treeFaults(held(*r)), "");
}

TEST(NavigationMembers, AddChildTreeMovesSubtreesWithTheirHandles) {
    int64_t live = TreeNode::liveNodeCount();
    NodeRef left(document("l(x)"));
    NodeRef right(document("r(p(q) s)"));
    NodeRef p(objectAt(right, {0}));
    NodeRef q(objectAt(right, {0, 0}));
    EXPECT_EQ(left->AddChildTree(p.get()), S_OK);
    EXPECT_EQ(sketchOf(held(left)), "l(x p(q))");
    EXPECT_EQ(sketchOf(held(right)), "r(s)");  // the rest stays in its tree
    EXPECT_EQ(treeIdOf(q.get()), treeIdOf(left.get()));
    EXPECT_EQ(held(left)->treeHandleCount(), 3);
    EXPECT_EQ(held(right)->treeHandleCount(), 1);

    // a descendant of the held node moves up to be its last child
    NodeRef x(objectAt(left, {0}));
    // q is below p, a sibling of x, so it changes branches within one tree.
    EXPECT_EQ(x->AddChildTree(q.get()), S_OK);
    EXPECT_EQ(sketchOf(held(left)), "l(x(q) p)");
    for (const NodeRef* r : {&left, &right}) EXPECT_EQ(treeFaults(held(*r)), "");

    // a tree whose last handle moves away is freed at once
    NodeRef lone(document("o(m n)"));
    NodeRef m(objectAt(lone, {0}));
    lone.reset();
    // After lone is gone, m alone holds o, m and n. Moving m takes that last handle along, so o
    // and n are freed while m lives on: two nodes fewer.
    int64_t before = TreeNode::liveNodeCount();
    EXPECT_EQ(left->AddChildTree(m.get()), S_OK);
    EXPECT_EQ(TreeNode::liveNodeCount(), before - 2);  // o and n
    EXPECT_EQ(sketchOf(held(left)), "l(x(q) p m)");

    left.reset();
    right.reset();
    p.reset();
    q.reset();
    x.reset();
    EXPECT_EQ(TreeNode::liveNodeCount(), live + 5);  // r and s are gone; m keeps l, x, q, p and m
    m.reset();
    EXPECT_EQ(TreeNode::liveNodeCount(), live);
}

TEST(NavigationMembers, CyclesAndForeignObjectsAreRefused) {
    struct Case {
        std::initializer_list<int> self;
        std::initializer_list<int> arg;
        std::function<HRESULT(IOrvalexXml*, IOrvalexXml*)> call;
        const char* error;
    };
    const auto add = [](IOrvalexXml* s, IOrvalexXml* a) { return s->AddChildTree(a); };
    const auto swapTree = [](IOrvalexXml* s, IOrvalexXml* a) { return s->SwapTree(a); };
    const char* addCycle =
        "(AddChildTree)\nCannot add a node below itself or below one of its own descendants";
    const char* swapCycle =
        "(SwapTree)\nCannot swap a subtree with one of its own ancestors or descendants";
    // In r(a b(c(d))) the paths {1}, {1, 0} and {1, 0, 0} are b, c and d. Adding is refused when
    // the argument is the held node or an ancestor of it; swapping trees is refused in either
    // direction. Both would leave a node inside itself.
    const Case cases[] = {
        {{1}, {1}, add, addCycle},
        {{1, 0}, {}, add, addCycle},
        {{1, 0, 0}, {1}, add, addCycle},
        {{1}, {1, 0}, swapTree, swapCycle},
        {{1, 0, 0}, {}, swapTree, swapCycle},
        {{}, {1, 0}, swapTree, swapCycle},
    };
    const char* doc = "r(a b(c(d)))";
    NodeRef root(document(doc));
    for (const Case& c : cases) {
        NodeRef self(objectAt(root, c.self));
        NodeRef arg(objectAt(root, c.arg));
        EXPECT_EQ(c.call(self.get(), arg.get()), E_FAIL) << c.error;
        EXPECT_EQ(takeErrorInfo().description, c.error);
        // A refusal must leave no partial change behind, so the sketch is compared after each one.
        EXPECT_EQ(sketchOf(held(root)), doc);
        EXPECT_EQ(treeFaults(held(root)), "");
    }
    // swapping a node with itself changes nothing and succeeds
    NodeRef b(objectAt(root, {1}));
    EXPECT_EQ(b->SwapTree(b.get()), S_OK);
    EXPECT_EQ(b->SwapNode(b.get()), S_OK);
    EXPECT_EQ(sketchOf(held(root)), doc);

    ForeignObject foreign;
    const std::pair<std::function<HRESULT(IOrvalexXml*)>, const char*> foreignCases[] = {
        {[&](IOrvalexXml* s) { return s->AddChildTree(foreign.asNode()); },
         "(AddChildTree)\nUnexpected error."},
        {[&](IOrvalexXml* s) { return s->SwapNode(foreign.asNode()); },
         "(SwapNode)\nUnexpected error."},
        {[&](IOrvalexXml* s) { return s->SwapTree(foreign.asNode()); },
         "(SwapTree)\nUnexpected error."},
    };
    for (const auto& [call, error] : foreignCases) {
        EXPECT_EQ(call(root.get()), E_FAIL);
        EXPECT_EQ(takeErrorInfo().description, error);
        EXPECT_EQ(sketchOf(held(root)), doc);
    }
    EXPECT_EQ(foreign.refs, 1u);
}

TEST(NavigationMembers, SwapNodeAndSwapTreeAcrossTrees) {
    NodeRef one(document("r(a=1@k=v(x) b)"));
    NodeRef two(document("s(c(y z))"));
    NodeRef a(objectAt(one, {0}));
    NodeRef c(objectAt(two, {0}));
    NodeRef z(objectAt(two, {0, 1}));
    // Only a's node gets the flag, so the test can tell whether SwapNode exchanges it.
    held(a)->setCdata(true);
    // SwapNode exchanges tag, content and attributes but leaves children and objects in place: a
    // keeps its node with child x, which is now tagged c.
    EXPECT_EQ(a->SwapNode(c.get()), S_OK);
    EXPECT_EQ(sketchOf(held(one)), "r(c(x) b)");
    EXPECT_EQ(sketchOf(held(two)), "s(a=1@k=v(y z))");
    EXPECT_TRUE(held(a)->isCdata());  // the flag stays with the node

    // SwapTree exchanges the positions of whole subtrees. a's node goes to the tree of two with x,
    // c's node to the tree of one with y and z, and the objects follow their nodes.
    EXPECT_EQ(a->SwapTree(c.get()), S_OK);
    EXPECT_EQ(sketchOf(held(one)), "r(a=1@k=v(y z) b)");
    EXPECT_EQ(sketchOf(held(two)), "s(c(x))");
    EXPECT_EQ(treeIdOf(z.get()), treeIdOf(one.get()));  // z moved with its subtree
    EXPECT_EQ(held(one)->treeHandleCount(), 3);
    EXPECT_EQ(held(two)->treeHandleCount(), 2);
    for (const NodeRef* r : {&one, &two}) EXPECT_EQ(treeFaults(held(*r)), "");
}

TEST(NavigationMembers, ClearStartsAFreshTreeForOneObjectOnly) {
    int64_t live = TreeNode::liveNodeCount();
    NodeRef doc(document("r(a b)"));
    NodeRef a(objectAt(doc, {0}));
    LONG id = treeIdOf(doc.get());
    EXPECT_EQ(a->Clear(), S_OK);
    EXPECT_EQ(tagOf(a.get()), "unnamed");
    EXPECT_NE(treeIdOf(a.get()), id);
    EXPECT_TRUE(held(a)->isRoot());
    EXPECT_EQ(held(a)->NumChildren(), 0);
    EXPECT_EQ(sketchOf(held(doc)), "r(a b)");
    // a has left for a tree of its own, so doc alone holds the old one.
    EXPECT_EQ(held(doc)->treeHandleCount(), 1);
    EXPECT_EQ(doc->Clear(), S_OK);  // the old tree had no other handle: freed
    // Each cleared object has a new tree of one node, hence two above the starting count; r, a and
    // b are gone.
    EXPECT_EQ(TreeNode::liveNodeCount(), live + 2);
    doc.reset();
    a.reset();
    EXPECT_EQ(TreeNode::liveNodeCount(), live);
}
