// A client that has IDispatch alone, as a scripting host does: members by
// name in any letter case, arguments of the variant types scripts pass
// (coerced, by reference, named), results as variants, and the COM codes
// for every kind of bad call.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <vector>

#include "com_shell/com_shell_support.h"

using namespace com_shell;

namespace {

// A VARIANT cleared at scope end.
struct Var {
    // Public so that it can serve as an output argument. It owns what it holds: VariantClear frees
    // a string or releases an object, and a copy would do that twice, hence the deleted copies.
    VARIANT v;
    Var() { VariantInit(&v); }
    ~Var() { VariantClear(&v); }
    Var(const Var&) = delete;
    Var& operator=(const Var&) = delete;
};

// Widens byte by byte, so the text must be ASCII. The new BSTR belongs to whoever gets the
// VARIANT; passing it to invoke() hands it over.
VARIANT str(const char* s) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    v.bstrVal = SysAllocString(std::u16string(s, s + std::char_traits<char>::length(s)).c_str());
    return v;
}

VARIANT i4(LONG n) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = n;
    return v;
}

// Must not end up in a Var, whose VariantClear would release a reference that was not added here.
VARIANT obj(IDispatch* d) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_DISPATCH;
    v.pdispVal = d;  // borrowed: the caller keeps its reference
    return v;
}

DISPID idOf(IDispatch* d, const char16_t* name) {
    // A recognisable start value that shows up in later failures if the lookup doesn't write an
    // id.
    DISPID id = 12345;
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    EXPECT_EQ(d->GetIDsOfNames(IID_NULL, names, 1, 0x409, &id), S_OK) << ascii(name);
    return id;
}

// Invokes with positional arguments given first to last (rgvarg gets them
// reversed, as the protocol wants). The arguments are owned by the call
// (BSTRs freed after; interfaces in obj() are borrowed and not released).
struct Call {
    HRESULT hr;
    // An index into rgvarg, so it counts from the last argument; 999 means that Invoke left it
    // alone.
    UINT argErr;
};
// The named ids are not reversed: they label rgvarg from its start, and so the arguments from the
// last backwards. With {"a", "b"} and {0, 7}, "b" is parameter 0 and "a" is parameter 7.
Call invoke(IDispatch* d, DISPID id, WORD flags, std::vector<VARIANT> args, VARIANT* result,
            EXCEPINFO* excep = nullptr, std::vector<DISPID> named = {}) {
    // A shallow copy: both vectors hold the same BSTR pointers, so the cleanup below goes through
    // just one of them.
    std::vector<VARIANT> reversed(args.rbegin(), args.rend());
    DISPPARAMS params = {reversed.empty() ? nullptr : reversed.data(),
                         named.empty() ? nullptr : named.data(), static_cast<UINT>(reversed.size()),
                         static_cast<UINT>(named.size())};
    UINT argErr = 999;
    const HRESULT hr = d->Invoke(id, IID_NULL, 0x409, flags, &params, result, excep, &argErr);
    for (VARIANT& v : args) {
        // By-reference strings have VT_BYREF in vt and don't match, so they stay with the caller.
        if (v.vt == VT_BSTR) SysFreeString(v.bstrVal);
    }
    return {hr, argErr};
}

constexpr WORD kGet = DISPATCH_METHOD | DISPATCH_PROPERTYGET;  // what script hosts pass for a read

// Resolves the name afresh on each call, so the spelling passed in also tests the lookup. A result
// of another type fails the test and gives an empty string.
std::string textResult(IDispatch* d, const char16_t* name, std::vector<VARIANT> args = {}) {
    Var r;
    EXPECT_EQ(invoke(d, idOf(d, name), kGet, std::move(args), &r.v).hr, S_OK) << ascii(name);
    EXPECT_EQ(r.v.vt, VT_BSTR);
    return r.v.vt == VT_BSTR ? ascii(std::u16string(r.v.bstrVal, SysStringLen(r.v.bstrVal))) : "";
}

// A node object made by CoCreateInstance and used through IDispatch only.
IDispatch* newDispatchNode() {
    IDispatch* d = nullptr;
    EXPECT_EQ(CoCreateInstance(CLSID_OrvalexXml, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                               reinterpret_cast<void**>(&d)),
              S_OK);
    return d;
}

// Returns an owned node filled from xml. LoadXml reports success as the integer 1 in its result,
// so an S_OK from Invoke alone isn't enough.
IDispatch* loaded(const char* xml) {
    IDispatch* d = newDispatchNode();
    Var r;
    EXPECT_EQ(invoke(d, idOf(d, u"LOADXML"), DISPATCH_METHOD, {str(xml)}, &r.v).hr, S_OK);
    EXPECT_EQ(r.v.vt, VT_I4);
    EXPECT_EQ(r.v.lVal, 1);
    return d;
}

}  // namespace

TEST_F(RegisteredServer, AScriptSessionThroughIDispatchAlone) {
    Ref<IDispatch> root(loaded("<list><item k=\"a\">one</item><item k=\"b\">two</item></list>"));
    EXPECT_EQ(textResult(root.get(), u"tag"), "list");
    Var count;
    ASSERT_EQ(
        invoke(root.get(), idOf(root.get(), u"numchildren"), DISPATCH_PROPERTYGET, {}, &count.v).hr,
        S_OK);
    EXPECT_EQ(count.v.vt, VT_I4);
    EXPECT_EQ(count.v.lVal, 2);

    // GetChild(1) with the index as a script's double; the child comes back as an object.
    VARIANT index;
    VariantInit(&index);
    index.vt = VT_R8;
    index.dblVal = 1.0;
    Var child;
    ASSERT_EQ(invoke(root.get(), idOf(root.get(), u"GetChild"), kGet, {index}, &child.v).hr, S_OK);
    ASSERT_EQ(child.v.vt, VT_DISPATCH);
    // Borrowed from child, which releases it at scope end, so item must not be used beyond that or
    // released here.
    IDispatch* item = child.v.pdispVal;
    EXPECT_EQ(textResult(item, u"CONTENT"), "two");
    EXPECT_EQ(textResult(item, u"getattrvalue", {str("k")}), "b");

    // A property put, the value named DISPID_PROPERTYPUT as hosts send it.
    DISPID put = DISPID_PROPERTYPUT;
    ASSERT_EQ(invoke(item, idOf(item, u"Content"), DISPATCH_PROPERTYPUT, {str("zwei")}, nullptr,
                     nullptr, {put})
                  .hr,
              S_OK);
    // A method whose arguments arrive by reference, one of them a variant holding a string.
    Var valueHolder;
    // The Var was empty, so the assignment loses nothing, and it now owns the string. The call
    // gets just a pointer to it.
    valueHolder.v = str("new");
    BSTR name = SysAllocString(u"k2");
    VARIANT byRefName, byRefValue;
    VariantInit(&byRefName);
    VariantInit(&byRefValue);
    byRefName.vt = VT_BSTR | VT_BYREF;
    // Points at the local BSTR variable, which must outlive the call.
    byRefName.pbstrVal = &name;
    byRefValue.vt = VT_VARIANT | VT_BYREF;
    byRefValue.pvarVal = &valueHolder.v;
    EXPECT_EQ(
        invoke(item, idOf(item, u"addattribute"), DISPATCH_METHOD, {byRefName, byRefValue}, nullptr)
            .hr,
        S_OK);
    // Freed here because invoke() skips by-reference arguments.
    SysFreeString(name);

    // Read back through a fresh object.
    const std::string xml = textResult(root.get(), u"GETXML");
    // Parsing the output again shows that both changes reached the tree behind root and not just
    // the child object.
    Ref<IDispatch> again(loaded(xml.c_str()));
    Var second;
    ASSERT_EQ(invoke(again.get(), idOf(again.get(), u"getchild"), kGet, {i4(1)}, &second.v).hr,
              S_OK);
    ASSERT_EQ(second.v.vt, VT_DISPATCH);
    EXPECT_EQ(textResult(second.v.pdispVal, u"content"), "zwei");
    EXPECT_EQ(textResult(second.v.pdispVal, u"GetAttrValue", {str("k2")}), "new");
    EXPECT_EQ(textResult(second.v.pdispVal, u"Version"), "3.0.0");
}

TEST_F(RegisteredServer, NamedArgumentsGoByParameterName) {
    Ref<IDispatch> node(newDispatchNode());
    // The first name is the member and the others are its parameters, in an order different from
    // their declaration.
    LPOLESTR names[] = {const_cast<LPOLESTR>(u"addAttribute"), const_cast<LPOLESTR>(u"VALUE"),
                        const_cast<LPOLESTR>(u"name")};
    DISPID ids[3] = {};
    ASSERT_EQ(node->GetIDsOfNames(IID_NULL, names, 3, 0x409, ids), S_OK);
    EXPECT_EQ(ids[0], 15);
    EXPECT_EQ(ids[1], 1);  // parameters are numbered by position
    EXPECT_EQ(ids[2], 0);
    // Named arguments in the order value, name (rgvarg[0] is the first named one).
    std::vector<VARIANT> args = {str("the value"), str("the-name")};
    // Calls Invoke directly because args is already in rgvarg order. The ids from &ids[1] are {1,
    // 0}, so "the value" goes to parameter 1 and "the-name" to parameter 0.
    DISPPARAMS params = {args.data(), &ids[1], 2, 2};
    ASSERT_EQ(
        node->Invoke(ids[0], IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr),
        S_OK);
    // invoke() wasn't used, so the strings have to be freed here.
    for (VARIANT& v : args) VariantClear(&v);
    EXPECT_EQ(textResult(node.get(), u"GetAttrValue", {str("the-name")}), "the value");

    // Names resolve in any case; unknown ones say so, slot by slot.
    struct Case {
        const char16_t* name;
        DISPID id;
    };
    for (const Case& c :
         {Case{u"version", 1}, Case{u"NUMATTRIBUTES", 4}, Case{u"httpParamName", 59},
          Case{u"findnextrecord", 86}, Case{u"ErrorLogClear", 63}}) {
        EXPECT_EQ(idOf(node.get(), c.name), c.id) << ascii(c.name);
    }
    LPOLESTR unknown[] = {const_cast<LPOLESTR>(u"NoSuchMember")};
    DISPID id = 0;
    EXPECT_EQ(node->GetIDsOfNames(IID_NULL, unknown, 1, 0, &id), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(id, DISPID_UNKNOWN);
    LPOLESTR badParam[] = {const_cast<LPOLESTR>(u"LoadXml"), const_cast<LPOLESTR>(u"nope")};
    DISPID two[2] = {};
    EXPECT_EQ(node->GetIDsOfNames(IID_NULL, badParam, 2, 0, two), DISP_E_UNKNOWNNAME);
    // The member's id is filled in even though the call as a whole fails; the parameter that
    // wasn't found gets DISPID_UNKNOWN.
    EXPECT_EQ(two[0], 10);
    EXPECT_EQ(two[1], DISPID_UNKNOWN);
    // The interface id argument is reserved and must be IID_NULL; another value is refused with
    // its own code, although the name is unknown as well.
    EXPECT_EQ(node->GetIDsOfNames(IID_IOrvalexXml, unknown, 1, 0, &id), DISP_E_UNKNOWNINTERFACE);
}

TEST_F(RegisteredServer, ArgumentsAreCoercedAsScriptHostsExpect) {
    // The tag names carry their index, so the returned tag tells which index the argument was
    // turned into.
    Ref<IDispatch> root(loaded("<r><c0/><c1/><c2/><c3/><c4/><c5/></r>"));
    const DISPID getChild = idOf(root.get(), u"GetChild");
    Var holder;
    holder.v.vt = VT_UI1;
    holder.v.bVal = 1;
    // Pointed to by a case below, as is holder, so both must live until the loop has run.
    LONG four = 4;
    // Sets the type first and lets the lambda fill the matching union member; a mismatch between
    // them would not be caught by the compiler.
    auto make = [](VARTYPE vt, auto set) {
        VARIANT v;
        VariantInit(&v);
        v.vt = vt;
        set(v);
        return v;
    };
    struct Case {
        VARIANT index;
        const char* tag;
    };
    // The halves tell the rounding rules apart: 2.5 must give 2 and 4.5 must give 4, while
    // rounding halves up would give 3 and 5. An empty variant and a false boolean both count as 0.
    std::vector<Case> cases = {
        {make(VT_I2, [](VARIANT& v) { v.iVal = 3; }), "c3"},
        {make(VT_R8, [](VARIANT& v) { v.dblVal = 2.5; }), "c2"},  // halves round to even
        {make(VT_R4, [](VARIANT& v) { v.fltVal = 4.5f; }), "c4"},
        {make(VT_BOOL, [](VARIANT& v) { v.boolVal = VARIANT_FALSE; }), "c0"},
        {str("5"), "c5"},
        {make(VT_EMPTY, [](VARIANT&) {}), "c0"},
        {make(VT_I4 | VT_BYREF, [&](VARIANT& v) { v.plVal = &four; }), "c4"},
        {make(VT_VARIANT | VT_BYREF, [&](VARIANT& v) { v.pvarVal = &holder.v; }), "c1"},
    };
    for (Case& c : cases) {
        // A fresh result per case, so the child from the previous one is released. invoke() frees
        // the string index, which is fine because a case runs once.
        Var child;
        ASSERT_EQ(invoke(root.get(), getChild, kGet, {c.index}, &child.v).hr, S_OK) << c.tag;
        ASSERT_EQ(child.v.vt, VT_DISPATCH);
        EXPECT_EQ(textResult(child.v.pdispVal, u"Tag"), c.tag);
    }
    // Strings from numbers.
    const DISPID tag = idOf(root.get(), u"Tag");
    DISPID put = DISPID_PROPERTYPUT;
    // The integer 42 must arrive as the text "42" in a string property.
    ASSERT_EQ(invoke(root.get(), tag, DISPATCH_PROPERTYPUT, {i4(42)}, nullptr, nullptr, {put}).hr,
              S_OK);
    EXPECT_EQ(textResult(root.get(), u"Tag"), "42");
}

// Script hosts have no null object of interface type: JScript passes null as
// VT_NULL, VBScript an unset variable as VT_EMPTY. Both mean "no node".
TEST_F(RegisteredServer, ScriptNullsReachNodeParametersAsNoNode) {
    // Just the second a element has the attribute i, which tells the two matches apart.
    Ref<IDispatch> root(loaded("<r><a/><b/><a i=\"2\"/></r>"));
    const DISPID search = idOf(root.get(), u"SearchForTag");
    for (VARTYPE vt : {VT_NULL, VT_EMPTY}) {
        VARIANT none;
        VariantInit(&none);
        none.vt = vt;
        Var first;
        ASSERT_EQ(invoke(root.get(), search, kGet, {none, str("a")}, &first.v).hr, S_OK) << vt;
        ASSERT_EQ(first.v.vt, VT_DISPATCH);
        Var second;
        // Starting from the first match has to move on to the next one. obj() lends the pointer,
        // so first stays its owner.
        ASSERT_EQ(invoke(root.get(), search, kGet, {obj(first.v.pdispVal), str("a")}, &second.v).hr,
                  S_OK);
        ASSERT_EQ(second.v.vt, VT_DISPATCH);
        EXPECT_EQ(textResult(second.v.pdispVal, u"GetAttrValue", {str("i")}), "2");
    }
}

TEST_F(RegisteredServer, BadCallsGiveTheDispatchCodes) {
    Ref<IDispatch> node(loaded("<r><c/></r>"));
    Ref<IDispatch> factory;
    ASSERT_EQ(CoCreateInstance(CLSID_XmlFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                               factory.outVoid()),
              S_OK);
    // An omitted argument as automation clients send it: an error variant with this code. Here the
    // parameter is required, so the call must fail.
    VARIANT missing;
    VariantInit(&missing);
    missing.vt = VT_ERROR;
    missing.scode = DISP_E_PARAMNOTFOUND;
    VARIANT huge;
    VariantInit(&huge);
    huge.vt = VT_R8;
    // Far beyond what a 32-bit integer can hold.
    huge.dblVal = 1e20;
    struct Case {
        const char* what;
        DISPID id;
        WORD flags;
        std::vector<VARIANT> args;
        std::vector<DISPID> named;
        HRESULT expected;
        UINT argErr;  // 999: not set
    };
    std::vector<Case> cases = {
        {"unused 2", 2, kGet, {}, {}, DISP_E_MEMBERNOTFOUND, 999},
        {"unused 3", 3, kGet, {}, {}, DISP_E_MEMBERNOTFOUND, 999},
        {"unused 57", 57, kGet, {}, {}, DISP_E_MEMBERNOTFOUND, 999},
        {"unused 58", 58, kGet, {}, {}, DISP_E_MEMBERNOTFOUND, 999},
        {"put read-only",
         1,
         DISPATCH_PROPERTYPUT,
         {str("x")},
         {DISPID_PROPERTYPUT},
         DISP_E_MEMBERNOTFOUND,
         999},
        {"no arguments", 10, DISPATCH_METHOD, {}, {}, DISP_E_BADPARAMCOUNT, 999},
        {"too many", 10, DISPATCH_METHOD, {str("<a/>"), i4(1)}, {}, DISP_E_BADPARAMCOUNT, 999},
        {"text for a number", 25, kGet, {str("abc")}, {}, DISP_E_TYPEMISMATCH, 0},
        {"number too large", 25, kGet, {huge}, {}, DISP_E_OVERFLOW, 0},
        {"text for a node", 24, DISPATCH_METHOD, {str("abc")}, {}, DISP_E_TYPEMISMATCH, 0},
        {"foreign object for a node",
         24,
         DISPATCH_METHOD,
         {obj(factory.get())},
         {},
         DISP_E_TYPEMISMATCH,
         0},
        {"second of two bad",
         15,
         DISPATCH_METHOD,
         {str("n"), obj(factory.get())},
         {},
         DISP_E_TYPEMISMATCH,
         0},
        {"missing argument", 25, kGet, {missing}, {}, DISP_E_PARAMNOTOPTIONAL, 999},
        {"unknown named",
         15,
         DISPATCH_METHOD,
         {str("a"), str("b")},
         {0, 7},
         DISP_E_PARAMNOTFOUND,
         1},
        {"named twice", 15, DISPATCH_METHOD, {str("a"), str("b")}, {1, 1}, DISP_E_PARAMNOTFOUND, 1},
    };
    // An index in argErr refers to the reversed array. In "second of two bad" the factory object
    // is the last argument, so it sits in rgvarg[0] and the index is 0; in "unknown named" the id
    // 7 labels rgvarg[1], which gives 1.
    for (Case& c : cases) {
        Var result;
        const Call call = invoke(node.get(), c.id, c.flags, c.args, &result.v, nullptr, c.named);
        EXPECT_EQ(call.hr, c.expected) << c.what;
        // With 999 in the table the index isn't compared.
        if (c.argErr != 999) {
            EXPECT_EQ(call.argErr, c.argErr) << c.what;
        }
        // A failing call must leave the result empty, so a client has nothing to free.
        EXPECT_EQ(result.v.vt, VT_EMPTY) << c.what;
    }
    Var result;
    // The parameters are null as well, yet the interface id decides the code. The next call
    // corrects the id and then gets the error for the null parameters.
    EXPECT_EQ(node->Invoke(1, IID_IOrvalexXml, 0, kGet, nullptr, &result.v, nullptr, nullptr),
              DISP_E_UNKNOWNINTERFACE);
    EXPECT_EQ(node->Invoke(1, IID_NULL, 0, kGet, nullptr, &result.v, nullptr, nullptr),
              E_INVALIDARG);
    UINT count = 0;
    EXPECT_EQ(node->GetTypeInfoCount(&count), S_OK);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(node->GetTypeInfoCount(nullptr), E_POINTER);
    // Non-null, so that the null below proves the failing call cleared it. With a count of 1,
    // index 0 is the only valid one, and 1 is just past the end.
    ITypeInfo* info = reinterpret_cast<ITypeInfo*>(1);
    EXPECT_EQ(node->GetTypeInfo(1, 0, &info), DISP_E_BADINDEX);
    EXPECT_EQ(info, nullptr);
}

TEST_F(RegisteredServer, AFailingMemberRaisesAnExceptionWithItsDescription) {
    // The same failure through the vtable is the oracle for the description.
    Ref<IOrvalexXml> direct(newNode());
    BSTR ignored = nullptr;
    ASSERT_EQ(direct->GetAttributeName(3, &ignored), E_FAIL);
    Ref<IErrorInfo> info;
    // GetErrorInfo takes the error object off the thread, so this one can't be mistaken for the
    // error of the later calls.
    ASSERT_EQ(GetErrorInfo(0, info.out()), S_OK);
    BSTR expected = nullptr;
    info->GetDescription(&expected);
    const std::string description = take(expected);
    // With an empty description the comparisons below could pass without proving anything.
    ASSERT_FALSE(description.empty());

    Ref<IDispatch> node(newDispatchNode());
    EXCEPINFO excep;
    Var result;
    const DISPID id = idOf(node.get(), u"getattributename");
    EXPECT_EQ(invoke(node.get(), id, kGet, {i4(3)}, &result.v, &excep).hr, DISP_E_EXCEPTION);
    EXPECT_EQ(excep.scode, E_FAIL);
    // The strings in an EXCEPINFO belong to the caller: take() frees the two that are compared,
    // and the help file is freed separately.
    EXPECT_EQ(take(excep.bstrDescription), description);
    EXPECT_EQ(take(excep.bstrSource), "OrvalexXml.OrvalexXml");
    SysFreeString(excep.bstrHelpFile);
    EXPECT_EQ(result.v.vt, VT_EMPTY);

    // Without an EXCEPINFO the error information stays for the caller to take.
    EXPECT_EQ(invoke(node.get(), id, kGet, {i4(3)}, &result.v).hr, DISP_E_EXCEPTION);
    // out() releases the earlier error object before the new one is stored.
    ASSERT_EQ(GetErrorInfo(0, info.out()), S_OK);
    BSTR again = nullptr;
    info->GetDescription(&again);
    EXPECT_EQ(take(again), description);
}

TEST_F(RegisteredServer, XmlFactoryThroughIDispatch) {
    Ref<IDispatch> factory;
    ASSERT_EQ(CoCreateInstance(CLSID_XmlFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                               factory.outVoid()),
              S_OK);
    Var made;
    ASSERT_EQ(invoke(factory.get(), idOf(factory.get(), u"newxml"), kGet, {}, &made.v).hr, S_OK);
    ASSERT_EQ(made.v.vt, VT_DISPATCH);
    ASSERT_NE(made.v.pdispVal, nullptr);
    EXPECT_EQ(textResult(made.v.pdispVal, u"tag"), "unnamed");
    // Ids are per class: 1 is NewXml here but Version on a node, so an id looked up on one object
    // must not be used on the other.
    EXPECT_EQ(idOf(factory.get(), u"NewXml"), 1);
    LPOLESTR nodeMember[] = {const_cast<LPOLESTR>(u"LoadXml")};
    DISPID id = 0;
    // The factory must not answer for members of the nodes it makes.
    EXPECT_EQ(factory->GetIDsOfNames(IID_NULL, nodeMember, 1, 0, &id), DISP_E_UNKNOWNNAME);
}
