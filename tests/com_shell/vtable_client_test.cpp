// Clients that call through the vtable: a C++ client creating objects by
// ProgID, a plain C client calling by slot number, error information after a
// failed call, XmlFactory, aggregation, the library's entry points and
// DllCanUnloadNow.
#include <gtest/gtest.h>

#include <cstring>

#include "com_shell/com_shell_support.h"

// Exercises the server through its vtables and exported entry points, as compiled clients do. The
// C clients write their findings into a text report of key=value fields; field picks one out,
// expectFields compares several, and the document in the xml field is loaded into a fresh C++ node
// to see whether it survived the trip. Outer plays the controlling object in the aggregation test.
// The unload tests depend on reference counts within the process, so the points at which a Ref is
// reset are part of what they check.
extern "C" int plainCClientRun(const char* library, char* report, size_t size);
extern "C" int headerCClientRun(char* report, size_t size);
extern "C" int headerCXPathClientRun(char* report, size_t size);

using namespace com_shell;

namespace {

std::string tagOf(IOrvalexXml* node) {
    BSTR b = nullptr;
    node->get_Tag(&b);
    return take(b);
}

std::string contentOf(IOrvalexXml* node) {
    BSTR b = nullptr;
    node->get_Content(&b);
    return take(b);
}

std::string attrOf(IOrvalexXml* node, const char* name) {
    BSTR b = nullptr;
    node->GetAttrValue(Text(name), &b);
    return take(b);
}

// The count starts at -1 so that a failed call cannot pass for a node without children.
LONG childCount(IOrvalexXml* node) {
    LONG n = -1;
    node->get_NumChildren(&n);
    return n;
}

// Tree ids are compared with one another and not with fixed numbers: equal ids mean that two node
// objects share one tree.
LONG treeOf(IOrvalexXml* node) {
    LONG id = 0;
    node->get_TreeId(&id);
    return id;
}

// The value of `key=` in a report of space-separated key=value fields (the
// last field runs to the end).
std::string field(const std::string& report, const std::string& key) {
    const size_t at = report.find(key + "=");
    if (at == std::string::npos) return "<none>";
    const size_t start = at + key.size() + 1;
    // The xml value contains spaces of its own, so it cannot end at the next one. A client
    // therefore has to write it as the last field.
    const size_t end = key == "xml" ? std::string::npos : report.find(' ', start);
    return report.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

using CanUnloadNow = HRESULT(STDAPICALLTYPE*)();
using GetClassObject = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);

template <class F>
F exported(HMODULE module, const char* name) {
    // GCC's -Wcast-function-type accepts void (*)() as a match for other function types, so the
    // detour avoids a warning for the direct cast. A missing export stays a null pointer, which
    // the tests check before calling.
    return reinterpret_cast<F>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

// An outer object that aggregates a class of the server: it answers
// IUnknown itself and hands every other interface to the inner object.
class Outer final : public IUnknown {
  public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
        // COM identity requires the aggregate to answer IUnknown with one and the same pointer, so
        // this request must not reach the inner object.
        if (IsEqualIID(riid, IID_IUnknown)) {
            *ppv = static_cast<IUnknown*>(this);
            AddRef();
            return S_OK;
        }
        // inner is the pointer received at creation, the inner object's own IUnknown, which
        // answers for its interfaces without asking the outer object back. Before creation has
        // finished it is null and nothing can be delegated.
        return inner ? inner->QueryInterface(riid, ppv) : E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
    // Reaching zero deletes nothing, because the tests keep Outer objects on the stack; the count
    // exists to be inspected.
    ULONG STDMETHODCALLTYPE Release() override { return --refs; }
    // Starts at 1 for the test's own hold on the object, so one delegated interface in a client's
    // hands makes it 2.
    ULONG refs = 1;
    // Holds a counted reference that the test has to release itself, after the interfaces obtained
    // through the outer object are gone.
    IUnknown* inner = nullptr;
};

}  // namespace

TEST_F(RegisteredServer, CreatedByProgIdLoadWalkEditAndReadBack) {
    Ref<IOrvalexXml> root(newNode());
    ASSERT_NE(root.get(), nullptr);
    LONG loaded = 0;
    ASSERT_EQ(root->LoadXml(Text("<catalog><book id=\"1\"><title>A</title></book>"
                                 "<book id=\"2\"><title>B</title></book></catalog>"),
                            &loaded),
              S_OK);
    ASSERT_EQ(loaded, 1);
    EXPECT_EQ(tagOf(root.get()), "catalog");
    EXPECT_EQ(childCount(root.get()), 2);
    Ref<IOrvalexXml> book;
    // Child indexes start at 0, so 1 is the book whose id is 2.
    ASSERT_EQ(root->GetChild(1, book.out()), S_OK);
    EXPECT_EQ(attrOf(book.get(), "id"), "2");
    EXPECT_EQ(treeOf(book.get()), treeOf(root.get()));
    Ref<IOrvalexXml> title;
    ASSERT_EQ(book->FirstChild(title.out()), S_OK);
    EXPECT_EQ(contentOf(title.get()), "B");
    ASSERT_EQ(title->put_Content(Text("C")), S_OK);
    ASSERT_EQ(book->AddAttribute(Text("lang"), Text("en")), S_OK);
    Ref<IOrvalexXml> price;
    ASSERT_EQ(book->NewChild(Text("price"), Text("9"), price.out()), S_OK);

    BSTR xml = nullptr;
    ASSERT_EQ(root->GetXml(&xml), S_OK);
    const std::string text = take(xml);
    // A second object with a tree of its own loads the serialized text, so the checks below see
    // what GetXml wrote and not the state left in the first tree.
    Ref<IOrvalexXml> again(newNode());
    EXPECT_NE(treeOf(again.get()), treeOf(root.get()));
    ASSERT_EQ(again->LoadXml(Text(text), &loaded), S_OK);
    ASSERT_EQ(loaded, 1);
    Ref<IOrvalexXml> book2, title2, price2;
    ASSERT_EQ(again->GetChild(1, book2.out()), S_OK);
    EXPECT_EQ(attrOf(book2.get(), "lang"), "en");
    // The title that was there plus the new price make two. The price was added last, so it is
    // read back at index 1, after the title at index 0.
    EXPECT_EQ(childCount(book2.get()), 2);
    ASSERT_EQ(book2->GetChild(0, title2.out()), S_OK);
    EXPECT_EQ(contentOf(title2.get()), "C");
    ASSERT_EQ(book2->GetChild(1, price2.out()), S_OK);
    EXPECT_EQ(tagOf(price2.get()), "price");
    EXPECT_EQ(contentOf(price2.get()), "9");
}

namespace {

// Each key=value a C client's report must hold.
void expectFields(const std::string& report,
                  const std::vector<std::pair<std::string, std::string>>& expected) {
    for (const auto& [key, value] : expected) EXPECT_EQ(field(report, key), value) << key;
}

// The second child of the document a C client wrote, as a C++ client reads
// it back into node.
void readBackSecondChild(IOrvalexXml* node, const std::string& report, Ref<IOrvalexXml>& child) {
    // Failed asserts in here leave just this helper, not the test that called it; child then stays
    // empty.
    LONG loaded = 0;
    ASSERT_EQ(node->LoadXml(Text(field(report, "xml")), &loaded), S_OK);
    ASSERT_EQ(loaded, 1);
    ASSERT_EQ(node->GetChild(1, child.out()), S_OK);
}

}  // namespace

TEST_F(RegisteredServer, APlainCClientCallsMembersBySlot) {
    char report[1024] = "";
    ASSERT_EQ(plainCClientRun(libraryPath().c_str(), report, sizeof report), 0);
    expectFields(
        report,
        {{"version", "3.0.0"}, {"children", "2"}, {"tag", "b"}, {"x", "y"}, {"sametree", "1"}});
    // What the C client wrote is what a C++ client reads back.
    Ref<IOrvalexXml> node(newNode()), b;
    readBackSecondChild(node.get(), report, b);
    // Stops the test if the helper gave up early, before b is dereferenced.
    ASSERT_TRUE(b.get());
    EXPECT_EQ(contentOf(b.get()), "changed");
    EXPECT_EQ(attrOf(b.get(), "x"), "y");
}

TEST_F(RegisteredServer, ACClientUsesTheHeadersCallMacros) {
    char report[1024] = "";
    ASSERT_EQ(headerCClientRun(report, sizeof report), 0);
    // 80004005 is E_FAIL written in hexadecimal.
    expectFields(report, {{"children", "2"},
                          {"tag", "b"},
                          {"dispid", "7"},
                          {"invoked", "2"},
                          {"failed", "80004005"},
                          {"described", "1"},
                          {"events", "1"},
                          {"left", "0"}});
    Ref<IOrvalexXml> node(newNode()), b;
    readBackSecondChild(node.get(), report, b);
    ASSERT_TRUE(b.get());
    EXPECT_EQ(contentOf(b.get()), "from C");
}

TEST_F(RegisteredServer, ACClientSelectsThroughIOrvalexXml2) {
    char report[1024] = "";
    ASSERT_EQ(headerCXPathClientRun(report, sizeof report), 0);
    // Values may contain commas, quotes and equals signs, as names and attrbytes do, because field
    // ends a value at a space. A value with a space in it would be cut short.
    expectFields(report, {{"xtag", "shop"},
                          {"count", "4"},
                          {"names", "item,sku,item,sku"},
                          {"value", "a1"},
                          {"attrbytes", "sku=\"b2\""},
                          {"elementbytes", "1"},
                          {"enumerated", "4"},
                          {"elements", "2"},
                          {"number", "4"},
                          {"single", "ink"},
                          {"syntax", "80004005"},
                          {"left", "0"}});
}

TEST_F(RegisteredServer, AFailedCallPublishesErrorInformation) {
    Ref<IOrvalexXml> node(newNode());
    BSTR name = nullptr;
    // A new node has no attribute at index 5, which makes this a convenient failure to provoke.
    EXPECT_EQ(node->GetAttributeName(5, &name), E_FAIL);
    Ref<ISupportErrorInfo> support;
    ASSERT_EQ(node->QueryInterface(IID_ISupportErrorInfo, support.outVoid()), S_OK);
    // COM clients ask this question before they rely on the error object. The answer is given per
    // interface: yes for IOrvalexXml, no for IDispatch.
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_IOrvalexXml), S_OK);
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_IDispatch), S_FALSE);
    Ref<IErrorInfo> info;
    // GetErrorInfo hands over the calling thread's current error object and clears it, so it can
    // be fetched once per failure. The QueryInterface and InterfaceSupportsErrorInfo calls since
    // the failure must not have replaced it.
    ASSERT_EQ(GetErrorInfo(0, info.out()), S_OK);
    BSTR description = nullptr, source = nullptr;
    info->GetDescription(&description);
    info->GetSource(&source);
    GUID guid{};
    info->GetGUID(&guid);
    const std::string text = take(description);
    // rfind with position 0 can match only at the start, so this tests for a prefix: the
    // description opens with the failing method's name in parentheses.
    EXPECT_EQ(text.rfind("(GetAttributeName)", 0), 0u) << text;
    EXPECT_NE(text.find("No attribute at this index"), std::string::npos) << text;
    EXPECT_EQ(take(source), "OrvalexXml.OrvalexXml");
    EXPECT_TRUE(IsEqualGUID(guid, IID_IOrvalexXml));
}

TEST_F(RegisteredServer, XmlFactoryMakesNodeObjects) {
    CLSID clsid;
    ASSERT_EQ(CLSIDFromProgID(u"OrvalexXml.XmlFactory", &clsid), S_OK);
    EXPECT_TRUE(IsEqualCLSID(clsid, CLSID_XmlFactory));
    Ref<IXmlFactory> factory;
    ASSERT_EQ(
        CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IXmlFactory, factory.outVoid()),
        S_OK);
    Ref<IOrvalexXml> a, b;
    ASSERT_EQ(factory->NewXml(a.out()), S_OK);
    // Two calls must give independent documents, which the differing tree ids below confirm.
    ASSERT_EQ(factory->NewXml(b.out()), S_OK);
    EXPECT_EQ(tagOf(a.get()), "unnamed");
    EXPECT_EQ(childCount(a.get()), 0);
    EXPECT_NE(treeOf(a.get()), treeOf(b.get()));
    EXPECT_EQ(factory->NewXml(nullptr), E_POINTER);
    Ref<ISupportErrorInfo> support;
    ASSERT_EQ(factory->QueryInterface(IID_ISupportErrorInfo, support.outVoid()), S_OK);
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_IXmlFactory), S_OK);
    // The factory vouches for its own interface only, so a node interface gets S_FALSE here
    // although its own class answers S_OK for it.
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_IOrvalexXml), S_FALSE);
}

TEST_F(RegisteredServer, BothClassesCanBeAggregated) {
    for (const CLSID* clsid : {&CLSID_OrvalexXml, &CLSID_XmlFactory}) {
        Outer outer;
        // With an outer object, creation has to ask for IID_IUnknown. The pointer that comes back
        // is the inner object's own IUnknown, whose count is separate from the outer object's.
        ASSERT_EQ(CoCreateInstance(*clsid, &outer, CLSCTX_INPROC_SERVER, IID_IUnknown,
                                   reinterpret_cast<void**>(&outer.inner)),
                  S_OK);
        IDispatch* dispatch = nullptr;
        ASSERT_EQ(outer.QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch)), S_OK);
        EXPECT_EQ(outer.refs, 2u);  // the inner object's interfaces count on the outer object
        IUnknown* identity = nullptr;
        ASSERT_EQ(dispatch->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)),
                  S_OK);
        // Asking for IUnknown through an interface of the inner object must lead back to the outer
        // one, otherwise a client would see two identities.
        EXPECT_EQ(identity, static_cast<IUnknown*>(&outer));
        identity->Release();
        Ref<IOleObject> control;  // reached through the outer object as well
        EXPECT_EQ(dispatch->QueryInterface(IID_IOleObject, control.outVoid()), S_OK);
        control.reset();
        dispatch->Release();
        // The count went from 1 to 2 with dispatch, to 3 and back with identity, to 3 and back
        // with control, and returns to 1 here. An inner object that kept a counted reference to
        // its outer object would leave it higher and form a cycle.
        EXPECT_EQ(outer.refs, 1u);
        // The test held the last reference to the inner object, so releasing it must report 0.
        EXPECT_EQ(outer.inner->Release(), 0u);

        // Begins with a non-null value so that the check below proves the failing call cleared the
        // result. IID_IDispatch is the wrong request on purpose: aggregation is open to
        // IID_IUnknown alone.
        void* refused = reinterpret_cast<void*>(1);
        EXPECT_EQ(CoCreateInstance(*clsid, &outer, CLSCTX_INPROC_SERVER, IID_IDispatch, &refused),
                  CLASS_E_NOAGGREGATION);
        EXPECT_EQ(refused, nullptr);
    }
    // An aggregated node object still works and is still recognised as one.
    Outer outer;
    ASSERT_EQ(CoCreateInstance(CLSID_OrvalexXml, &outer, CLSCTX_INPROC_SERVER, IID_IUnknown,
                               reinterpret_cast<void**>(&outer.inner)),
              S_OK);
    Ref<IOrvalexXml> node;
    ASSERT_EQ(outer.QueryInterface(IID_IOrvalexXml, node.outVoid()), S_OK);
    Ref<IOrvalexXml> other(newNode());
    LONG loaded = 0;
    ASSERT_EQ(other->LoadXml(Text("<a><b/></a>"), &loaded), S_OK);
    // AddChildTree fails for an argument it does not recognise as a node object.
    ASSERT_EQ(other->AddChildTree(node.get()), S_OK);
    // The document had one child, b, and the aggregated node joins it as the second; the equal
    // tree ids show that it was moved into that tree.
    EXPECT_EQ(childCount(other.get()), 2);
    EXPECT_EQ(treeOf(node.get()), treeOf(other.get()));
    // This Release is delegated through code of the inner object, so it has to come before the
    // inner object's own release below.
    node.reset();
    outer.inner->Release();
}

TEST_F(RegisteredServer, EntryPointsRefuseBadArguments) {
    HMODULE module = LoadLibraryA(libraryPath().c_str());
    ASSERT_NE(module, nullptr);
    // Calling the export directly puts the arguments before the server's own checks, without COM's
    // creation functions in between.
    auto getClassObject = exported<GetClassObject>(module, "DllGetClassObject");
    ASSERT_NE(getClassObject, nullptr);
    void* object = reinterpret_cast<void*>(1);
    // The GUID is a real one of this library but names an interface, not a class.
    EXPECT_EQ(getClassObject(IID_IOrvalexXml, IID_IClassFactory, &object),
              CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(getClassObject(CLSID_OrvalexXml, IID_IClassFactory, nullptr), E_POINTER);
    object = reinterpret_cast<void*>(1);
    // The class object exists but does not implement the node interface, which belongs to the
    // instances it creates.
    EXPECT_EQ(getClassObject(CLSID_OrvalexXml, IID_IOrvalexXml, &object), E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);

    Ref<IClassFactory> factory;
    ASSERT_EQ(getClassObject(CLSID_OrvalexXml, IID_IClassFactory, factory.outVoid()), S_OK);
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_IOrvalexXml, nullptr), E_POINTER);
    object = reinterpret_cast<void*>(1);
    // The reverse case: an instance does not offer IClassFactory, and the failed request must
    // leave no pointer behind.
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_IClassFactory, &object), E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
    // The class object's code lives in the module, so its reference has to go before the library
    // is freed.
    factory.reset();
    FreeLibrary(module);
}

TEST_F(RegisteredServer, DllCanUnloadNowAnswersFromLiveObjectsAndLocks) {
    HMODULE module = LoadLibraryA(libraryPath().c_str());
    ASSERT_NE(module, nullptr);
    auto canUnloadNow = exported<CanUnloadNow>(module, "DllCanUnloadNow");
    auto getClassObject = exported<GetClassObject>(module, "DllGetClassObject");
    ASSERT_TRUE(canUnloadNow && getClassObject);
    // The starting point: this holds only if nothing created earlier in the process is still
    // alive.
    EXPECT_EQ(canUnloadNow(), S_OK);

    Ref<IOrvalexXml> root(newNode());
    EXPECT_EQ(canUnloadNow(), S_FALSE);
    LONG loaded = 0;
    ASSERT_EQ(root->LoadXml(Text("<a><b/></a>"), &loaded), S_OK);
    Ref<IOrvalexXml> child;
    // The child is a node object in its own right, so it must keep the server loaded after root
    // has been let go.
    ASSERT_EQ(root->GetChild(0, child.out()), S_OK);
    root.reset();
    EXPECT_EQ(canUnloadNow(), S_FALSE);  // the child still lives
    Ref<ITypeInfo> typeInfo;
    ASSERT_EQ(child->GetTypeInfo(0, 0, typeInfo.out()), S_OK);
    child.reset();
    EXPECT_EQ(canUnloadNow(), S_FALSE);  // type information is held
    typeInfo.reset();
    EXPECT_EQ(canUnloadNow(), S_OK);

    Ref<IClassFactory> factory;
    ASSERT_EQ(getClassObject(CLSID_XmlFactory, IID_IClassFactory, factory.outVoid()), S_OK);
    EXPECT_EQ(canUnloadNow(), S_FALSE);  // a class object held by a client
    // The lock belongs to the server and not to this class object, so it outlasts the reset that
    // follows.
    EXPECT_EQ(factory->LockServer(TRUE), S_OK);
    factory.reset();
    EXPECT_EQ(canUnloadNow(), S_FALSE);  // an explicit lock
    // The first class object is gone, so a new one is fetched to undo the lock; the two LockServer
    // calls have to balance.
    ASSERT_EQ(getClassObject(CLSID_XmlFactory, IID_IClassFactory, factory.outVoid()), S_OK);
    EXPECT_EQ(factory->LockServer(FALSE), S_OK);
    factory.reset();
    // S_OK needs both conditions: the lock count is back at zero and the class object has been
    // released.
    EXPECT_EQ(canUnloadNow(), S_OK);
    FreeLibrary(module);
}

TEST_F(RegisteredServer, FreeingUnusedLibrariesSparesLibrariesInUse) {
    // Whether the loader then unmaps a freed library is its own business (glibc
    // keeps one with thread-local destructors); what matters is that a library
    // with live objects stays, and that creation works again afterwards.
    Ref<IOrvalexXml> node(newNode());
    LONG ok = 0;
    // COM asks loaded in-process servers through DllCanUnloadNow whether they may go. With node
    // alive the answer is no, and the calls on node below would fail if its code had been
    // unmapped.
    CoFreeUnusedLibraries();
    ASSERT_EQ(node->LoadXml(Text("<a><b/><c/></a>"), &ok), S_OK);
    EXPECT_EQ(childCount(node.get()), 2);
    node.reset();
    CoFreeUnusedLibraries();
    // Creation has to succeed whether the library stayed mapped or must be loaded anew.
    Ref<IOrvalexXml> again(newNode());
    ASSERT_EQ(again->LoadXml(Text("<a><b/></a>"), &ok), S_OK);
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(childCount(again.get()), 1);
}
