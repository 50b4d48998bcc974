// A C++ client of the registered OrvalexXml.dll, for what this Wine's
// scripting hosts cannot reach: ParsePercentDone through the connection
// point, IProvideClassInfo2, ISupportErrorInfo, calls by DispID, the
// registry entries, DllCanUnloadNow and unregistration. scripts/test_windows.sh
// runs it after regsvr32 with the Registered tests, and after regsvr32 /u
// with the Unregistered ones.
#include <gtest/gtest.h>
#include <ocidl.h>
#include <olectl.h>

#include <cstdio>
#include <string>
#include <vector>

#include "OrvalexXml.h"

namespace {

// Uses the registered DLL as an outside COM client would: objects are made by class identifier,
// then checked through their interfaces, the type library, the registry and an export of the DLL.
// A global environment initialises COM before the first test and uninitialises it after the last.
// Ref releases interface pointers at the end of a scope, narrow consumes strings, and PercentSink
// receives events. The Registered tests need the classes in the registry and the Unregistered test
// needs them gone, so the two groups cannot both pass against the same registry state.
class Apartment : public ::testing::Environment {
  public:
    void SetUp() override { ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr))); }
    void TearDown() override { CoUninitialize(); }
};
// Set up during static initialisation, before the tests run. googletest takes ownership of the
// environment and deletes it.
const ::testing::Environment* const kApartment = ::testing::AddGlobalTestEnvironment(new Apartment);

// Owns one COM reference and releases it on destruction. Copying is deleted because a plain copy
// would release the same reference twice. A pointer from get() is only borrowed.
template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    ~Ref() { reset(); }
    // Releases what is held before giving out the address, so reusing a Ref does not leak. The
    // pointer is null by then, so a call that writes nothing leaves the Ref empty.
    T** out() {
        reset();
        return &m_p;
    }
    T* operator->() const { return m_p; }
    T* get() const { return m_p; }
    void reset() {
        if (m_p) m_p->Release();
        m_p = nullptr;
    }

  private:
    T* m_p = nullptr;
};

// Takes over the BSTR and frees it, so the caller must not use it afterwards. Each UTF-16 unit is
// cut to its low byte, which is enough for ASCII texts. A null BSTR gives an empty string, and
// SysFreeString accepts null.
std::string narrow(BSTR text) {
    std::string out;
    for (const OLECHAR* c = text; c && *c; ++c) out += static_cast<char>(*c);
    SysFreeString(text);
    return out;
}

// A null name reads the key's default value. Every failure gives "<missing>", including a value
// that is not a string or does not fit the buffer.
std::wstring readDefault(HKEY root, const wchar_t* path, const wchar_t* name = nullptr) {
    wchar_t value[1024];
    // Counted in bytes, not characters: 1024 wchar_t take 2048 bytes on Windows.
    DWORD size = sizeof value;
    if (RegGetValueW(root, path, name, RRF_RT_REG_SZ, nullptr, value, &size) != ERROR_SUCCESS)
        return L"<missing>";
    return value;
}

// A key that exists but cannot be opened for reading counts as missing too.
bool keyExists(HKEY root, const wchar_t* path) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

std::wstring guidText(REFGUID guid) {
    // A GUID in braces takes 38 characters and a terminator, so 40 are enough.
    wchar_t text[40];
    StringFromGUID2(guid, text, 40);
    return text;
}

// Returns void because the ASSERT macros need that. A failed one ends this function, not the
// calling test.
void createNode(Ref<IOrvalexXml>& node) {
    CLSID clsid;
    ASSERT_EQ(CLSIDFromProgID(L"OrvalexXml.OrvalexXml", &clsid), S_OK);
    // The ProgID in the registry must lead to the class that the header declares.
    ASSERT_TRUE(IsEqualCLSID(clsid, CLSID_OrvalexXml));
    ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IOrvalexXml,
                               reinterpret_cast<void**>(node.out())),
              S_OK);
}

// An event sink for _IOrvalexXmlEvents that records the percents it gets.
class PercentSink : public IDispatch {
  public:
    std::vector<LONG> percents;
    int badCalls = 0;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
        // A dispinterface has no vtable of its own beyond that of IDispatch, so one pointer serves
        // all three identifiers.
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch) ||
            IsEqualIID(riid, DIID__IOrvalexXmlEvents)) {
            *ppv = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_refs; }
    // Only counts and never deletes, because the sink lives on the test's stack. The count starts
    // at 1 for the test itself, so refs() shows whether others still hold the sink.
    ULONG STDMETHODCALLTYPE Release() override { return --m_refs; }
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
        return E_NOTIMPL;
    }
    // Accepts DISPID 1, called as a method with a single VT_I4 argument, and records that value in
    // order of arrival. Any other call is refused and counted in badCalls, so that the test
    // notices it even if the source ignores the result.
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params,
                                     VARIANT*, EXCEPINFO*, UINT*) override {
        if (id != 1 || !(flags & DISPATCH_METHOD) || !params || params->cArgs != 1 ||
            params->rgvarg[0].vt != VT_I4) {
            ++badCalls;
            return DISP_E_MEMBERNOTFOUND;
        }
        percents.push_back(params->rgvarg[0].lVal);
        return S_OK;
    }
    ULONG refs() const { return m_refs; }

  private:
    ULONG m_refs = 1;
};

TEST(Registered, ParsePercentDoneReachesTheConnectedSink) {
    Ref<IOrvalexXml> node;
    createNode(node);
    Ref<IConnectionPointContainer> container;
    ASSERT_EQ(node->QueryInterface(IID_IConnectionPointContainer,
                                   reinterpret_cast<void**>(container.out())),
              S_OK);
    Ref<IConnectionPoint> point;
    ASSERT_EQ(container->FindConnectionPoint(DIID__IOrvalexXmlEvents, point.out()), S_OK);
    // The object offers a second connection point, for property changes. It is only looked up
    // here, not connected.
    Ref<IConnectionPoint> notify;
    EXPECT_EQ(container->FindConnectionPoint(IID_IPropertyNotifySink, notify.out()), S_OK);

    PercentSink sink;
    DWORD cookie = 0;
    // The connection keeps a reference to the sink until Unadvise is called with this cookie.
    ASSERT_EQ(point->Advise(&sink, &cookie), S_OK);
    std::wstring text = L"<list>";
    for (int i = 0; i < 2000; ++i) text += L"<item n=\"" + std::to_wstring(i) + L"\">x</item>";
    text += L"</list>";
    BSTR xml = SysAllocString(text.c_str());
    LONG success = 0;
    EXPECT_EQ(node->LoadXml(xml, &success), S_OK);
    SysFreeString(xml);
    EXPECT_EQ(success, 1);
    // The number of events is left open: there must be at least one, the last must be 100, and
    // each must be greater than the one before.
    ASSERT_FALSE(sink.percents.empty());
    EXPECT_EQ(sink.percents.back(), 100);
    for (size_t i = 1; i < sink.percents.size(); ++i)
        EXPECT_GT(sink.percents[i], sink.percents[i - 1]);
    EXPECT_EQ(sink.badCalls, 0);

    EXPECT_EQ(point->Unadvise(cookie), S_OK);
    // A count above 1 would mean that the connection still holds a pointer to the sink, which ends
    // with this function.
    EXPECT_EQ(sink.refs(), 1u) << "the object let go of the sink";
    // The count is kept to show that a load after Unadvise fires nothing more.
    const size_t fired = sink.percents.size();
    xml = SysAllocString(L"<a/>");
    EXPECT_EQ(node->LoadXml(xml, &success), S_OK);
    SysFreeString(xml);
    EXPECT_EQ(sink.percents.size(), fired);
}

TEST(Registered, ClassInfoErrorInfoAndDispatchIdentifiers) {
    Ref<IOrvalexXml> node;
    createNode(node);
    Ref<IProvideClassInfo2> classInfo;
    ASSERT_EQ(
        node->QueryInterface(IID_IProvideClassInfo2, reinterpret_cast<void**>(classInfo.out())),
        S_OK);
    GUID source = GUID_NULL;
    // A client asks for this identifier to learn which event interface to connect to.
    EXPECT_EQ(classInfo->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &source), S_OK);
    EXPECT_TRUE(IsEqualGUID(source, DIID__IOrvalexXmlEvents));
    Ref<ITypeInfo> coclass;
    ASSERT_EQ(classInfo->GetClassInfo(coclass.out()), S_OK);
    TYPEATTR* attr = nullptr;
    ASSERT_EQ(coclass->GetTypeAttr(&attr), S_OK);
    EXPECT_TRUE(IsEqualGUID(attr->guid, CLSID_OrvalexXml));
    EXPECT_EQ(attr->typekind, TKIND_COCLASS);
    // The TYPEATTR belongs to the type information and goes back through it; attr must not be read
    // after this.
    coclass->ReleaseTypeAttr(attr);

    Ref<ISupportErrorInfo> errorInfo;
    ASSERT_EQ(
        node->QueryInterface(IID_ISupportErrorInfo, reinterpret_cast<void**>(errorInfo.out())),
        S_OK);
    EXPECT_EQ(errorInfo->InterfaceSupportsErrorInfo(IID_IOrvalexXml), S_OK);
    // S_FALSE is a success code as well, so SUCCEEDED could not tell this answer from the one
    // above.
    EXPECT_EQ(errorInfo->InterfaceSupportsErrorInfo(IID_IDispatch), S_FALSE);

    // A failed call publishes its log as the error description.
    Ref<IOrvalexXml> child;
    // Nothing has been loaded into this node, so it has no child at index 5.
    EXPECT_EQ(node->GetChild(5, child.out()), E_FAIL);
    Ref<IErrorInfo> published;
    // GetErrorInfo takes the thread's error object and clears it, so it is read before other calls
    // can replace it. S_FALSE would mean that none was set.
    ASSERT_EQ(GetErrorInfo(0, published.out()), S_OK);
    BSTR description = nullptr;
    ASSERT_EQ(published->GetDescription(&description), S_OK);
    EXPECT_NE(narrow(description).find("No child at this index"), std::string::npos);

    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    VARIANT result;
    VariantInit(&result);
    // Asked as method and as property at once, so a member of either kind under these identifiers
    // would be found.
    for (DISPID unused : {2, 3, 57, 58}) {
        EXPECT_EQ(node->Invoke(unused, IID_NULL, 0, DISPATCH_METHOD | DISPATCH_PROPERTYGET, &none,
                               &result, nullptr, nullptr),
                  DISP_E_MEMBERNOTFOUND)
            << unused;
    }
    ASSERT_EQ(node->Invoke(1, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr),
              S_OK);
    EXPECT_EQ(result.vt, VT_BSTR);
    VariantClear(&result);
    // A local array, because GetIDsOfNames takes pointers to writable text. The lower-case
    // spelling shows that case does not matter.
    OLECHAR name[] = L"numchildren";
    LPOLESTR names[] = {name};
    DISPID id = 0;
    EXPECT_EQ(node->GetIDsOfNames(IID_NULL, names, 1, 0, &id), S_OK);
    EXPECT_EQ(id, 7);
}

// The coclass in the type library the DLL carries lists IOrvalexXml2 (after
// the default interface and the event source): a client that starts from the
// class information finds it, asks the object for it and selects; ItemBytes
// hands the selection over as a byte array.
TEST(Registered, TheClassInformationLeadsToIOrvalexXml2) {
    Ref<IOrvalexXml> node;
    createNode(node);
    LONG ok = 0;
    BSTR xml = SysAllocString(L"<shop><item sku=\"a&amp;1\">pen</item></shop>");
    ASSERT_EQ(node->LoadXml(xml, &ok), S_OK);
    SysFreeString(xml);
    Ref<IProvideClassInfo> classInfo;
    ASSERT_EQ(
        node->QueryInterface(IID_IProvideClassInfo, reinterpret_cast<void**>(classInfo.out())),
        S_OK);
    Ref<ITypeInfo> coclass;
    ASSERT_EQ(classInfo->GetClassInfo(coclass.out()), S_OK);
    TYPEATTR* attr = nullptr;
    ASSERT_EQ(coclass->GetTypeAttr(&attr), S_OK);
    // Copied before the release, as attr is no longer valid after it.
    const UINT listed = attr->cImplTypes;
    coclass->ReleaseTypeAttr(attr);
    ASSERT_EQ(listed, 3u);
    const GUID expected[] = {IID_IOrvalexXml, DIID__IOrvalexXmlEvents, IID_IOrvalexXml2};
    // In the order of expected: the default interface, the default event source, and a further
    // interface without flags.
    const INT flags[] = {IMPLTYPEFLAG_FDEFAULT, IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE, 0};
    for (UINT i = 0; i < listed; ++i) {
        INT implFlags = -1;
        EXPECT_EQ(coclass->GetImplTypeFlags(i, &implFlags), S_OK);
        EXPECT_EQ(implFlags, flags[i]) << i;
        HREFTYPE ref = 0;
        // The reference is valid only for the type information that gave it, so it is resolved
        // through coclass as well.
        ASSERT_EQ(coclass->GetRefTypeOfImplType(i, &ref), S_OK);
        Ref<ITypeInfo> implemented;
        ASSERT_EQ(coclass->GetRefTypeInfo(ref, implemented.out()), S_OK);
        ASSERT_EQ(implemented->GetTypeAttr(&attr), S_OK);
        const GUID iid = attr->guid;
        implemented->ReleaseTypeAttr(attr);
        EXPECT_TRUE(IsEqualGUID(iid, expected[i])) << i;
    }

    Ref<IOrvalexXml2> second;
    // The identifier confirmed in the type library is the one the object is asked for.
    ASSERT_EQ(node->QueryInterface(expected[2], reinterpret_cast<void**>(second.out())), S_OK);
    Ref<IOrvalexXmlNodeList> list;
    // The expression names the attribute first, yet the element is expected at index 0: the
    // selection comes in document order, not in the order of the union.
    BSTR expression = SysAllocString(L"//@sku | //item");
    ASSERT_EQ(second->SelectNodes(expression, list.out()), S_OK);
    SysFreeString(expression);
    // An element comes with a line break at its end, an attribute as name and quoted value without
    // one. The ampersand stays escaped in both.
    const char* bytes[] = {"<item sku=\"a&amp;1\">pen</item>\n", "sku=\"a&amp;1\""};
    for (LONG i = 0; i < 2; ++i) {
        VARIANT value;
        VariantInit(&value);
        ASSERT_EQ(list->ItemBytes(i, &value), S_OK);
        ASSERT_EQ(value.vt, VT_ARRAY | VT_UI1);
        void* data = nullptr;
        ASSERT_EQ(SafeArrayAccessData(value.parray, &data), S_OK);
        // The array has no terminator, so the string is built from the element count of its single
        // dimension.
        EXPECT_EQ(std::string(static_cast<const char*>(data), value.parray->rgsabound[0].cElements),
                  bytes[i]);
        // The access lock has to go first, because VariantClear cannot destroy an array that is
        // still locked.
        SafeArrayUnaccessData(value.parray);
        VariantClear(&value);
    }
}

// IDispatch is OLE Automation's ITypeInfo::Invoke over the type library the
// DLL carries: the type information handed out is that library's (its
// IDispatch base resolves through the standard library), arguments are
// coerced and matched by name, and a failed member's published error reaches
// EXCEPINFO, as scripting hosts show it.
TEST(Registered, DispatchGoesThroughTheEmbeddedTypeLibrary) {
    Ref<IOrvalexXml> node;
    createNode(node);
    Ref<ITypeInfo> info;
    ASSERT_EQ(node->GetTypeInfo(0, 0, info.out()), S_OK);
    TYPEATTR* attr = nullptr;
    ASSERT_EQ(info->GetTypeAttr(&attr), S_OK);
    EXPECT_TRUE(IsEqualGUID(attr->guid, IID_IOrvalexXml));
    EXPECT_EQ(attr->typekind, TKIND_DISPATCH);
    EXPECT_TRUE(attr->wTypeFlags & TYPEFLAG_FDUAL);
    info->ReleaseTypeAttr(attr);
    HREFTYPE base = 0;
    // Index 0 of this interface's base types leads to IDispatch.
    ASSERT_EQ(info->GetRefTypeOfImplType(0, &base), S_OK);
    Ref<ITypeInfo> dispatch;
    ASSERT_EQ(info->GetRefTypeInfo(base, dispatch.out()), S_OK);
    BSTR name = nullptr;
    ASSERT_EQ(dispatch->GetDocumentation(MEMBERID_NIL, &name, nullptr, nullptr, nullptr), S_OK);
    EXPECT_EQ(narrow(name), "IDispatch");
    Ref<ITypeLib> library;
    UINT index = 0;
    ASSERT_EQ(info->GetContainingTypeLib(library.out(), &index), S_OK);
    TLIBATTR* libAttr = nullptr;
    ASSERT_EQ(library->GetLibAttr(&libAttr), S_OK);
    EXPECT_TRUE(IsEqualGUID(libAttr->guid, LIBID_ORVALEXXMLLib));
    library->ReleaseTLibAttr(libAttr);

    struct Name {
        const wchar_t* text;
        HRESULT hr;
        DISPID id;
    };
    for (const Name& n :
         {Name{L"LOADXML", S_OK, 10}, Name{L"getchild", S_OK, 25}, Name{L"ErrorLogText", S_OK, 62},
          Name{L"NoSuchMember", DISP_E_UNKNOWNNAME, DISPID_UNKNOWN}}) {
        // Copied because names has to point to writable text.
        std::wstring text = n.text;
        LPOLESTR names[] = {&text[0]};
        DISPID id = 0;
        EXPECT_EQ(node->GetIDsOfNames(IID_NULL, names, 1, 0, &id), n.hr);
        EXPECT_EQ(id, n.id);
    }

    // Calls Invoke with arguments that it owns: args come by value and each is cleared after the
    // call, so callers can build strings in place. DISPPARAMS wants arguments last to first, which
    // makes no difference here, where at most one is passed. A non-null named marks that one as a
    // named argument.
    auto invoke = [&](DISPID id, WORD flags, std::vector<VARIANT> args, VARIANT* result,
                      EXCEPINFO* excep = nullptr, UINT* argErr = nullptr, DISPID* named = nullptr) {
        DISPPARAMS params = {args.data(), named, static_cast<UINT>(args.size()), named ? 1u : 0u};
        const HRESULT hr = node->Invoke(id, IID_NULL, 0, flags, &params, result, excep, argErr);
        for (VARIANT& v : args) VariantClear(&v);
        return hr;
    };
    // The BSTR allocated here is freed by the VariantClear in invoke.
    auto text = [](const wchar_t* s) {
        VARIANT v;
        v.vt = VT_BSTR;
        v.bstrVal = SysAllocString(s);
        return v;
    };
    VARIANT result;
    VariantInit(&result);
    ASSERT_EQ(invoke(10, DISPATCH_METHOD, {text(L"<a><b/><c/></a>")}, &result), S_OK);
    EXPECT_EQ(result.vt, VT_I4);
    // The success value that a direct call returns through its last pointer arrives here as the
    // result.
    EXPECT_EQ(result.lVal, 1);
    // A numeric string for a long index is coerced; the child comes back as an object.
    ASSERT_EQ(invoke(25, DISPATCH_METHOD, {text(L"1")}, &result), S_OK);
    ASSERT_EQ(result.vt, VT_DISPATCH);
    ASSERT_NE(result.pdispVal, nullptr);
    // Releases the child object, so that result can be used again.
    VariantClear(&result);
    // A property put takes its value as the named argument DISPID_PROPERTYPUT.
    DISPID put = DISPID_PROPERTYPUT;
    EXPECT_EQ(invoke(5, DISPATCH_PROPERTYPUT, {text(L"renamed")}, nullptr, nullptr, nullptr, &put),
              S_OK);
    ASSERT_EQ(invoke(5, DISPATCH_PROPERTYGET, {}, &result), S_OK);
    ASSERT_EQ(result.vt, VT_BSTR);
    EXPECT_EQ(narrow(result.bstrVal), "renamed");
    // narrow has already freed the string. Marking the variant empty by hand keeps a later clear
    // from freeing it again.
    result.vt = VT_EMPTY;

    EXPECT_EQ(invoke(10, DISPATCH_METHOD, {}, &result), DISP_E_BADPARAMCOUNT);
    // 99 is no possible index with one argument, so an unchanged value shows that Invoke did not
    // write it.
    UINT argErr = 99;
    EXPECT_EQ(invoke(25, DISPATCH_METHOD, {text(L"not a number")}, &result, nullptr, &argErr),
              DISP_E_TYPEMISMATCH);
    if (argErr == 99) {
        // Windows names the argument; this Wine's ITypeInfo::Invoke leaves puArgErr alone.
        std::printf(
            "[ NOTE     ] this Wine's ITypeInfo::Invoke does not set puArgErr on a type "
            "mismatch\n");
    } else {
        // The only argument stands at index 0.
        EXPECT_EQ(argErr, 0u);
    }

    EXCEPINFO excep{};
    // The loaded tree has two children, so index 99 fails inside the member. Invoke then returns
    // DISP_E_EXCEPTION and puts the member's own E_FAIL into scode.
    EXPECT_EQ(invoke(25, DISPATCH_METHOD, {text(L"99")}, &result, &excep), DISP_E_EXCEPTION);
    EXPECT_EQ(excep.scode, E_FAIL);
    EXPECT_NE(narrow(excep.bstrDescription).find("No child at this index"), std::string::npos);
    EXPECT_EQ(narrow(excep.bstrSource), "OrvalexXml.OrvalexXml");
    // The caller owns all three strings of EXCEPINFO. narrow freed the other two, and a null one
    // is accepted here.
    SysFreeString(excep.bstrHelpFile);

    Ref<IXmlFactory> factory;
    ASSERT_EQ(CoCreateInstance(CLSID_XmlFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IXmlFactory,
                               reinterpret_cast<void**>(factory.out())),
              S_OK);
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    // DISPID 1 of the factory needs no arguments and gives back an object, which VariantClear
    // releases below.
    ASSERT_EQ(factory->Invoke(1, IID_NULL, 0, DISPATCH_METHOD, &none, &result, nullptr, nullptr),
              S_OK);
    EXPECT_EQ(result.vt, VT_DISPATCH);
    EXPECT_NE(result.pdispVal, nullptr);
    VariantClear(&result);
}

TEST(Registered, TheFactoryMakesNodeObjects) {
    Ref<IXmlFactory> factory;
    ASSERT_EQ(CoCreateInstance(CLSID_XmlFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IXmlFactory,
                               reinterpret_cast<void**>(factory.out())),
              S_OK);
    Ref<IOrvalexXml> root;
    EXPECT_EQ(factory->NewXml(root.out()), S_OK);
    ASSERT_NE(root.get(), nullptr);
    BSTR tag = nullptr;
    EXPECT_EQ(root->get_Tag(&tag), S_OK);
    // Nothing has been loaded into the new node, so this is the tag it starts with.
    EXPECT_EQ(narrow(tag), "unnamed");
}

TEST(Registered, RegistryEntriesAndTheRegisteredDll) {
    const std::wstring clsid = guidText(CLSID_OrvalexXml);
    // CurVer leads from the ProgID without a version to the one with it, whose key is read next.
    EXPECT_EQ(readDefault(HKEY_CLASSES_ROOT, L"OrvalexXml.OrvalexXml\\CurVer"),
              L"OrvalexXml.OrvalexXml.1");
    EXPECT_EQ(readDefault(HKEY_CLASSES_ROOT, L"OrvalexXml.OrvalexXml.1"), L"OrvalexXml Class");
    const std::wstring server = L"CLSID\\" + clsid + L"\\InprocServer32";
    // With this model COM creates the object directly in the single-threaded apartment that the
    // test environment sets up, without a proxy.
    EXPECT_EQ(readDefault(HKEY_CLASSES_ROOT, server.c_str(), L"ThreadingModel"), L"Apartment");
    // The default value is the path that COM loads. The checks below compare the other entries
    // that carry the path with it.
    const std::wstring module = readDefault(HKEY_CLASSES_ROOT, server.c_str());
    EXPECT_NE(module.find(L"OrvalexXml.dll"), std::wstring::npos);
    EXPECT_EQ(
        readDefault(HKEY_LOCAL_MACHINE, L"Software\\Orvalex Software, Inc.\\OrvalexXml.OrvalexXml",
                    L"registered_dll"),
        module);
    const std::wstring factory = L"CLSID\\" + guidText(CLSID_XmlFactory);
    // The status is stored as text, so the number is compared as a string.
    EXPECT_EQ(readDefault(HKEY_CLASSES_ROOT, (factory + L"\\MiscStatus\\1").c_str()), L"132497");
    EXPECT_TRUE(keyExists(HKEY_CLASSES_ROOT, (factory + L"\\Control").c_str()));
    // The entry is the path of the DLL, a comma and the number of the bitmap resource in it.
    EXPECT_EQ(readDefault(HKEY_CLASSES_ROOT, (factory + L"\\ToolboxBitmap32").c_str()),
              module + L", 101");
    // The XmlPool script is carried but never run.
    EXPECT_FALSE(keyExists(HKEY_CLASSES_ROOT, L"OrvalexXml.XmlPool"));
    EXPECT_FALSE(keyExists(HKEY_CLASSES_ROOT, L"OrvalexXml.XmlPool.1"));
    EXPECT_TRUE(
        keyExists(HKEY_CLASSES_ROOT, (L"TypeLib\\" + guidText(LIBID_ORVALEXXMLLib)).c_str()));
}

TEST(Registered, DllCanUnloadNowOnlyWithoutLiveObjects) {
    // The path is taken from the registry, so the module looked up below is the file that COM was
    // told to load.
    const std::wstring module = readDefault(
        HKEY_CLASSES_ROOT, (L"CLSID\\" + guidText(CLSID_OrvalexXml) + L"\\InprocServer32").c_str());
    Ref<IOrvalexXml> node;
    createNode(node);
    // This call does not load anything: it finds the DLL only because createNode made COM load it.
    // It adds no reference to the module either.
    HMODULE library = GetModuleHandleW(module.c_str());
    ASSERT_NE(library, nullptr) << "COM loaded the registered file";
    // The cast goes by way of void*, because GetProcAddress returns a pointer to an unrelated
    // function type.
    auto canUnload = reinterpret_cast<HRESULT(STDAPICALLTYPE*)()>(
        reinterpret_cast<void*>(GetProcAddress(library, "DllCanUnloadNow")));
    ASSERT_NE(canUnload, nullptr);
    EXPECT_EQ(canUnload(), S_FALSE);
    // The objects of earlier tests were released by their Refs, so this node is the last one alive
    // and its release turns the answer from S_FALSE to S_OK.
    node.reset();
    EXPECT_EQ(canUnload(), S_OK);
}

TEST(Unregistered, ClassesAreGoneAndTheRegisteredDllStays) {
    CLSID clsid;
    // Any failure will do here; the exact code is checked only for the creation below.
    EXPECT_NE(CLSIDFromProgID(L"OrvalexXml.OrvalexXml", &clsid), S_OK);
    EXPECT_FALSE(keyExists(HKEY_CLASSES_ROOT, (L"CLSID\\" + guidText(CLSID_OrvalexXml)).c_str()));
    EXPECT_FALSE(keyExists(HKEY_CLASSES_ROOT, L"OrvalexXml.XmlFactory"));
    EXPECT_TRUE(keyExists(HKEY_CLASSES_ROOT, L"CLSID")) << "the CLSID key is never removed";
    // Unregistering leaves this value in place, so only its presence is checked, not the path in
    // it.
    EXPECT_NE(
        readDefault(HKEY_LOCAL_MACHINE, L"Software\\Orvalex Software, Inc.\\OrvalexXml.OrvalexXml",
                    L"registered_dll"),
        L"<missing>");
    // A plain pointer is enough, as the creation must fail and leaves nothing to release. The
    // exact code tells a class that is not registered from a DLL that could not be loaded.
    IOrvalexXml* node = nullptr;
    EXPECT_EQ(CoCreateInstance(CLSID_OrvalexXml, nullptr, CLSCTX_INPROC_SERVER, IID_IOrvalexXml,
                               reinterpret_cast<void**>(&node)),
              REGDB_E_CLASSNOTREG);
}

}  // namespace
