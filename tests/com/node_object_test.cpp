/*
 * Checks how the node object behaves towards COM clients: identity, tree numbering, failure
 * reports and progress events. A failed method call leaves its trace in two places, the COM error
 * info that takeErrorInfo() reads and clears, and the object's own log, which the ErrorLog getters
 * render as text, XML or HTML. Error info belongs to the thread and not to the object, so several
 * tests take it before they end. Foreign and PercentSink play the client's side.
 */
#include <gtest/gtest.h>

#include "support/com_helpers.h"
#include "xml/tree_node.h"

TEST(NodeObject, StartsOnAFreshUnnamedTree) {
    NodeRef a, b;
    LONG n = -1;
    EXPECT_EQ(a->get_NumChildren(&n), S_OK);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(tagOf(a.get()), "unnamed");
    BSTR v = nullptr;
    EXPECT_EQ(a->get_Version(&v), S_OK);
    EXPECT_EQ(take(v), "3.0.0");
    EXPECT_NE(treeIdOf(a.get()), treeIdOf(b.get()));
    EXPECT_EQ(static_cast<uint32_t>(treeIdOf(a.get())), a.impl()->heldNode()->serial());
    EXPECT_STREQ(a.impl()->log().componentName(), "OrvalexXml3_0_0");
}

// An object made for a node found in a tree (a child, a search result)
// takes a node serial number as a fresh object does, so the trees made
// afterwards get the numbers they always got.
TEST(NodeObject, ObjectsOnFoundNodesTakeATreeNumberAsFreshOnesDo) {
    NodeRef doc;
    LONG ok = 0;
    Bstr text("<a><b/><c/></a>");
    ASSERT_EQ(doc->LoadXml(text, &ok), S_OK);
    ASSERT_EQ(ok, 1);
    // The temporary object only reads the counter: if it got n, the child object takes n + 1 and
    // the next fresh object gets n + 2, although the child reports the tree id of its document.
    LONG before = treeIdOf(NodeRef().get());
    IOrvalexXml* child = nullptr;
    ASSERT_EQ(doc->GetChild(1, &child), S_OK);
    NodeRef found(child);
    EXPECT_EQ(treeIdOf(found.get()), treeIdOf(doc.get()));
    EXPECT_EQ(treeIdOf(NodeRef().get()), before + 2);
}

TEST(NodeObject, QueryInterfaceAndIdentity) {
    NodeRef a;
    IUnknown* unk = nullptr;
    ASSERT_EQ(a->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unk)), S_OK);
    EXPECT_EQ(COrvalexXml::AsNodeObject(unk), a.impl());
    unk->Release();
    ISupportErrorInfo* sei = nullptr;
    ASSERT_EQ(a->QueryInterface(IID_ISupportErrorInfo, reinterpret_cast<void**>(&sei)), S_OK);
    EXPECT_EQ(sei->InterfaceSupportsErrorInfo(IID_IOrvalexXml), S_OK);
    EXPECT_EQ(sei->InterfaceSupportsErrorInfo(IID_IDispatch), S_FALSE);
    sei->Release();
    // Starts non-null so that the check below proves the failed QueryInterface wrote null, as COM
    // requires.
    void* none = reinterpret_cast<void*>(1);
    EXPECT_EQ(a->QueryInterface(IID_IXmlFactory, &none), E_NOINTERFACE);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(COrvalexXml::AsNodeObject(nullptr), nullptr);
}

namespace {
// A foreign object: answers IUnknown only.
struct Foreign : IUnknown {
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
        *ppv = IsEqualIID(riid, IID_IUnknown) ? this : nullptr;
        return *ppv ? S_OK : E_NOINTERFACE;
    }
    // Fixed counts suit an object on the stack: no Release may delete it.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
};
}  // namespace

TEST(NodeObject, AsNodeObjectRejectsForeignObjects) {
    Foreign f;
    EXPECT_EQ(COrvalexXml::AsNodeObject(&f), nullptr);
}

TEST(NodeObject, FailedCallPublishesTheErrorSummary) {
    NodeRef a;
    Bstr name("k"), value("v");
    ASSERT_EQ(a->AddAttribute(name, value), S_OK);
    BSTR out = reinterpret_cast<BSTR>(0x1);
    EXPECT_EQ(a->GetAttributeName(5, &out), E_FAIL);
    EXPECT_EQ(out, reinterpret_cast<BSTR>(0x1));  // not written
    ErrorInfoText info = takeErrorInfo();
    ASSERT_TRUE(info.present);
    EXPECT_EQ(info.description, "(GetAttributeName)\nNo attribute at this index\nindex: 5");
    EXPECT_EQ(info.source, "OrvalexXml.OrvalexXml");
    EXPECT_TRUE(IsEqualGUID(info.guid, IID_IOrvalexXml));
    EXPECT_FALSE(takeErrorInfo().present);  // taken

    // a later success keeps the failure in the log
    EXPECT_EQ(a->GetAttributeName(0, &out), S_OK);
    EXPECT_EQ(take(out), "k");
    BSTR log = nullptr;
    a->get_ErrorLogText(&log);
    // The log text leaves out the method name and ends its lines with CR LF, while the published
    // description starts with the name and uses LF.
    EXPECT_EQ(take(log), "No attribute at this index\r\nindex: 5\r\n");
}

TEST(NodeObject, NullRequiredArgumentsFail) {
    NodeRef a;
    Bstr s("x");
    struct Case {
        const char* context;
        HRESULT hr;
    };
    BSTR b = nullptr;
    LONG l = 7;
    // The calls run while the array is filled, in the order written, so the last entry decides
    // which summary is left to read after the loop.
    const Case cases[] = {
        {"AddAttribute", a->AddAttribute(nullptr, s)},
        {"AddAttribute", a->AddAttribute(s, nullptr)},
        {"RemoveAttribute", a->RemoveAttribute(nullptr)},
        {"GetAttributeName", a->GetAttributeName(0, nullptr)},
        {"GetAttributeValue", a->GetAttributeValue(0, nullptr)},
        {"GetAttrValue", a->GetAttrValue(nullptr, &b)},
        {"GetAttrValue", a->GetAttrValue(s, nullptr)},
        {"HasAttrWithValue", a->HasAttrWithValue(nullptr, s, &l)},
        {"HasAttrWithValue", a->HasAttrWithValue(s, s, nullptr)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.hr, E_FAIL) << c.context;
    }
    EXPECT_EQ(l, 0);  // set to 0 before the check
    // the last published summary is that of the last failure
    EXPECT_EQ(takeErrorInfo().description, "(HasAttrWithValue)\nParameter is NULL");
    // null strings where no pointer is required read as empty
    EXPECT_EQ(a->UpdateAttribute(nullptr, nullptr), S_OK);
    EXPECT_EQ(a->AppendToContent(nullptr), S_OK);
    EXPECT_EQ(a->put_Tag(nullptr), S_OK);
    EXPECT_EQ(tagOf(a.get()), "");
    // getters refuse a null out-pointer instead of writing through it
    EXPECT_EQ(a->get_Tag(nullptr), E_POINTER);
    EXPECT_EQ(a->get_NumChildren(nullptr), E_POINTER);
    EXPECT_EQ(a->get_ErrorLogXml(nullptr), E_POINTER);
}

TEST(NodeObject, LogPropertiesAndClear) {
    NodeRef a;
    BSTR out = nullptr;
    a->get_ErrorLogXml(&out);
    EXPECT_EQ(take(out), "");
    // One failed lookup supplies both renderings below; the XML keeps the method name as an
    // element, the HTML leaves it out.
    a->GetAttributeName(-1, &out);
    a->get_ErrorLogXml(&out);
    EXPECT_EQ(take(out),
              "<OrvalexLog>\n<GetAttributeName>\n    <error>No attribute at this index</error>\n"
              "    <index>-1</index>\n</GetAttributeName>\n</OrvalexLog>\n");
    a->get_ErrorLogHtml(&out);
    EXPECT_EQ(take(out), "No attribute at this index<br>index: -1<br>");
    EXPECT_EQ(a->ErrorLogClear(), S_OK);
    a->get_ErrorLogText(&out);
    EXPECT_EQ(take(out), "");
    takeErrorInfo();
}

TEST(NodeObject, FullLogIsEmptiedByTheNextTrimmingCall) {
    NodeRef a;
    for (int i = 0; i < 15001; ++i) a.impl()->log().logInfo("x");
    BSTR out = nullptr;
    a->GetAttributeName(3, &out);  // trims before entering its context
    // The 15001 filler entries are gone; the four left were written by the failing call itself, so
    // trimming must come before its first entry.
    EXPECT_EQ(a.impl()->log().activityLog().entryCount(), 4);
    takeErrorInfo();
}

namespace {
// A sink for ParsePercentDone that records what it is called with.
struct PercentSink : IDispatch {
    std::vector<LONG> percents;
    // Counts the test's own reference as 1, so a return to 1 means that each reference the object
    // took was released.
    ULONG refs = 1;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** ppv) override {
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
    ULONG STDMETHODCALLTYPE Release() override { return --refs; }
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* p, VARIANT*,
                                     EXCEPINFO*, UINT*) override {
        // A call of another shape is ignored yet still answered with S_OK, so a wrong id, argument
        // count or type shows up as a percent missing from the list.
        if (id == 1 && p && p->cArgs == 1 && p->rgvarg[0].vt == VT_I4)
            percents.push_back(p->rgvarg[0].lVal);
        return S_OK;
    }
};
}  // namespace

TEST(NodeObject, ProgressFiresParsePercentDoneToEverySink) {
    PercentSink s1, s2;
    {
        // The inner scope destroys the object before the checks, while the sinks outlive it; s1 is
        // still advised at that point, so its count falls back to 1 only if the object releases
        // it.
        NodeRef a;
        EventSinks& sinks = a.impl()->percentDoneSinks();
        DWORD c1 = sinks.advise(&s1);
        DWORD c2 = sinks.advise(&s2);
        EXPECT_NE(c1, c2);
        FireComEvent* target = a.impl()->eventTarget();
        // Of the three arguments only the last reaches the sinks, as the percent.
        target->progress(11, 22, 50);
        EXPECT_TRUE(sinks.unadvise(c2));
        // A cookie is good for one unadvise; s2 then misses the 100 sent below.
        EXPECT_FALSE(sinks.unadvise(c2));
        target->progress(0, 0, 100);
    }
    EXPECT_EQ(s1.percents, (std::vector<LONG>{50, 100}));
    EXPECT_EQ(s2.percents, (std::vector<LONG>{50}));
    EXPECT_EQ(s1.refs, 1u);  // released with the object
}
