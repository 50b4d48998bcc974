// IOrvalexXml2 and IOrvalexXmlNodeList as clients reach them: QueryInterface
// on a node object, the vtable, and IDispatch by name as a script host calls
// (including Item as the default member and _NewEnum for For Each).
#include <gtest/gtest.h>
#include <olectl.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "com_shell/com_shell_support.h"
#include "support/temp_dir.h"

using namespace com_shell;

namespace {

// Runs XPath expressions against small documents and checks the results in the form a client
// receives them. Elements arrive as VT_DISPATCH, attributes and text as VT_BSTR, numbers as VT_R8
// and raw content as an array of bytes. Tests mostly begin with loaded, which turns XML text into
// an IOrvalexXml2 reference, and keep returned values in Var, which clears them at the end of the
// scope. The conversion helpers return marker strings such as "<not a node>" for an unexpected
// type, so a wrong result shows up as a failed comparison. Later tests reach the same members by
// name and through type information.
struct Var {
    VARIANT v;
    Var() { VariantInit(&v); }
    ~Var() { VariantClear(&v); }
    // A copy would share the string or interface pointer, and the two destructors would release it
    // twice.
    Var(const Var&) = delete;
    Var& operator=(const Var&) = delete;
};

std::string text(const VARIANT& v) {
    // The length comes from the BSTR's prefix, so the conversion does not depend on a terminating
    // zero.
    return v.vt == VT_BSTR ? ascii(std::u16string(v.bstrVal, SysStringLen(v.bstrVal)))
                           : "<not a string>";
}

std::string tagOf(const VARIANT& v) {
    // The null check matters because a selection without a match comes back as VT_DISPATCH with a
    // null pointer.
    if (v.vt != VT_DISPATCH || !v.pdispVal) return "<not a node>";
    Ref<IOrvalexXml> node;
    if (FAILED(v.pdispVal->QueryInterface(IID_IOrvalexXml, node.outVoid()))) return "<not a node>";
    BSTR tag = nullptr;
    node->get_Tag(&tag);
    return take(tag);
}

class XPathMembers : public RegisteredServer {
  protected:
    // The caller receives a counted reference and takes it over by wrapping it in a Ref. The local
    // node is released on return, after which that reference alone keeps the object alive.
    IOrvalexXml2* loaded(const char* xml) {
        Ref<IOrvalexXml> node(newNode());
        LONG ok = 0;
        EXPECT_EQ(node->LoadXml(Text(xml), &ok), S_OK);
        EXPECT_EQ(ok, 1);
        IOrvalexXml2* second = nullptr;
        EXPECT_EQ(node->QueryInterface(IID_IOrvalexXml2, reinterpret_cast<void**>(&second)), S_OK);
        return second;
    }
};

// The expectations below are derived from this text: two items with prices 3 and 5, one sku each,
// and a note that carries neither.
const char kDoc[] =
    "<shop><item sku='a1' price='3'>pen</item><item sku='b2' price='5'>ink</item><note/></shop>";

TEST_F(XPathMembers, SelectNodesGivesANodeList) {
    Ref<IOrvalexXml2> root(loaded(kDoc));
    Ref<IOrvalexXmlNodeList> list;
    // A union comes back in document order, whatever the order of its parts. For each of the two
    // items that means the element, its sku and its text, so 2 * 3 = 6 entries.
    ASSERT_EQ(root->SelectNodes(Text("//item | //@sku | //item/text()"), list.out()), S_OK);
    LONG count = 0;
    ASSERT_EQ(list->get_Count(&count), S_OK);
    ASSERT_EQ(count, 6);
    const char* names[] = {"item", "sku", "#text", "item", "sku", "#text"};
    std::vector<std::string> items;
    for (LONG i = 0; i < count; ++i) {
        BSTR name = nullptr;
        ASSERT_EQ(list->ItemName(i, &name), S_OK);
        EXPECT_EQ(take(name), names[i]);
        Var item;
        ASSERT_EQ(list->Item(i, &item.v), S_OK);
        // Elements come as objects and are read by their tag, while attributes and text come as
        // plain strings.
        items.push_back(item.v.vt == VT_DISPATCH ? tagOf(item.v) : text(item.v));
    }
    EXPECT_EQ(items, (std::vector<std::string>{"item", "a1", "pen", "item", "b2", "ink"}));
    Var none;
    // Valid indexes are 0 to 5, so both the count itself and -1 have to be refused.
    EXPECT_EQ(list->Item(6, &none.v), E_INVALIDARG);
    EXPECT_EQ(list->Item(-1, &none.v), E_INVALIDARG);

    // The enumerator, as For Each uses it.
    Ref<IUnknown> unknown;
    ASSERT_EQ(list->get__NewEnum(unknown.out()), S_OK);
    Ref<IEnumVARIANT> e;
    ASSERT_EQ(unknown->QueryInterface(IID_IEnumVARIANT, e.outVoid()), S_OK);
    // Next fills these slots without reading them, so they need no initialization. Whatever it
    // delivers belongs to the caller and has to be cleared.
    VARIANT batch[4];
    ULONG fetched = 0;
    EXPECT_EQ(e->Next(4, batch, &fetched), S_OK);
    EXPECT_EQ(fetched, 4u);
    EXPECT_EQ(tagOf(batch[3]), "item");
    for (VARIANT& v : batch) VariantClear(&v);
    // Four of the six entries are consumed, so two remain. A short batch is reported as S_FALSE
    // together with the number delivered, and only that many slots are cleared below.
    EXPECT_EQ(e->Next(4, batch, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 2u);
    EXPECT_EQ(text(batch[1]), "ink");
    for (ULONG i = 0; i < fetched; ++i) VariantClear(&batch[i]);
    EXPECT_EQ(e->Reset(), S_OK);
    // From the start, skipping 5 of 6 succeeds and leaves one entry; skipping 5 more runs past the
    // end and gives S_FALSE.
    EXPECT_EQ(e->Skip(5), S_OK);
    EXPECT_EQ(e->Skip(5), S_FALSE);
}

TEST_F(XPathMembers, SingleNodeAndEvaluate) {
    Ref<IOrvalexXml2> root(loaded(kDoc));
    Var node;
    // The context is the shop element, so a relative path begins at its children. The prices are 3
    // and 5, which leaves the second item.
    ASSERT_EQ(root->SelectSingleNode(Text("item[@price > 4]"), &node.v), S_OK);
    EXPECT_EQ(tagOf(node.v), "item");
    Var attr;
    ASSERT_EQ(root->SelectSingleNode(Text("item[2]/@sku"), &attr.v), S_OK);
    EXPECT_EQ(text(attr.v), "b2");
    Var nothing;
    // Finding nothing is a success with a null object, which a script can test for, and not an
    // error.
    ASSERT_EQ(root->SelectSingleNode(Text("//missing"), &nothing.v), S_OK);
    EXPECT_EQ(nothing.v.vt, VT_DISPATCH);
    EXPECT_EQ(nothing.v.pdispVal, nullptr);

    Var number, string, boolean, set;
    // (3 + 5) / 2 = 4. The value has an exact floating-point form, so it can be compared for
    // equality.
    ASSERT_EQ(root->EvaluateXPath(Text("sum(item/@price) div 2"), &number.v), S_OK);
    EXPECT_EQ(number.v.vt, VT_R8);
    EXPECT_EQ(number.v.dblVal, 4.0);
    // name() gives the context element's name, shop, and item[1] contributes its text, pen.
    ASSERT_EQ(root->EvaluateXPath(Text("concat(name(), '/', item[1])"), &string.v), S_OK);
    EXPECT_EQ(text(string.v), "shop/pen");
    ASSERT_EQ(root->EvaluateXPath(Text("boolean(note)"), &boolean.v), S_OK);
    EXPECT_EQ(boolean.v.vt, VT_BOOL);
    EXPECT_EQ(boolean.v.boolVal, VARIANT_TRUE);
    // An expression that yields a node-set is returned as a list object, the same interface
    // SelectNodes gives.
    ASSERT_EQ(root->EvaluateXPath(Text("item"), &set.v), S_OK);
    ASSERT_EQ(set.v.vt, VT_DISPATCH);
    Ref<IOrvalexXmlNodeList> list;
    ASSERT_EQ(set.v.pdispVal->QueryInterface(IID_IOrvalexXmlNodeList, list.outVoid()), S_OK);
    LONG count = 0;
    list->get_Count(&count);
    EXPECT_EQ(count, 2);

    // The context is the node the member is called on.
    Var child;
    ASSERT_EQ(root->SelectSingleNode(Text("item[2]"), &child.v), S_OK);
    Ref<IOrvalexXml2> second;
    ASSERT_EQ(child.v.pdispVal->QueryInterface(IID_IOrvalexXml2, second.outVoid()), S_OK);
    Var position;
    // The second item has one element before it under the same parent. Evaluated from the root the
    // count would be 0, so the result shows which node served as context.
    ASSERT_EQ(second->EvaluateXPath(Text("count(preceding-sibling::*)"), &position.v), S_OK);
    EXPECT_EQ(position.v.dblVal, 1.0);
}

TEST_F(XPathMembers, SyntaxErrorsFailWithTheirPosition) {
    Ref<IOrvalexXml2> root(loaded(kDoc));
    Ref<IOrvalexXmlNodeList> list;
    // The predicate's closing bracket is missing. The failed call must also leave list empty.
    EXPECT_EQ(root->SelectNodes(Text("//item[@sku = 'a1'"), list.out()), E_FAIL);
    EXPECT_EQ(list.get(), nullptr);
    IErrorInfo* info = nullptr;
    ASSERT_EQ(GetErrorInfo(0, &info), S_OK);
    BSTR description = nullptr;
    info->GetDescription(&description);
    info->Release();
    const std::string published = take(description);
    EXPECT_NE(published.find("XPath syntax error"), std::string::npos) << published;
    // The failure is reported in two places: the thread's COM error object carries the
    // description, and the node's own log adds the position and the expression.
    BSTR log = nullptr;
    ASSERT_EQ(root->get_ErrorLogText(&log), S_OK);
    const std::string logText = take(log);
    EXPECT_NE(logText.find("XPath syntax error"), std::string::npos) << logText;
    EXPECT_NE(logText.find("position: 7"), std::string::npos) << logText;
    EXPECT_NE(logText.find("expression: //item[@sku = 'a1'"), std::string::npos) << logText;

    Var v;
    EXPECT_EQ(root->EvaluateXPath(Text("nosuch(1)"), &v.v), E_FAIL);
    EXPECT_EQ(root->SelectNodes(Text("count(item)"), list.out()), E_FAIL);  // not a node-set
    // A null result pointer gives E_FAIL here, whereas ItemBytes answers E_POINTER for the same
    // mistake.
    EXPECT_EQ(root->SelectNodes(Text("item"), nullptr), E_FAIL);
}

TEST_F(XPathMembers, TheListKeepsItsNodesAlive) {
    Ref<IOrvalexXmlNodeList> list;
    {
        // root goes away with this block, so from then on the list holds the one reference that
        // keeps the document in memory.
        Ref<IOrvalexXml2> root(loaded(kDoc));
        ASSERT_EQ(root->SelectNodes(Text("//item/@price"), list.out()), S_OK);
    }
    Var price;
    // The second price in document order is 5; reading it needs the tree to be alive still.
    ASSERT_EQ(list->Item(1, &price.v), S_OK);
    EXPECT_EQ(text(price.v), "5");
}

// The list is a snapshot: once the tree's shape changes its nodes may be
// gone, and it says so instead of reaching them.
TEST_F(XPathMembers, AListOfAChangedTreeRefusesItsItems) {
    Ref<IOrvalexXml2> root(loaded(kDoc));
    Ref<IOrvalexXmlNodeList> list;
    ASSERT_EQ(root->SelectNodes(Text("//item"), list.out()), S_OK);
    Var first;
    ASSERT_EQ(list->Item(0, &first.v), S_OK);
    // Edits that keep the shape keep the list.
    ASSERT_EQ(root->AddAttribute(Text("seen"), Text("1")), S_OK);
    Var again;
    ASSERT_EQ(list->Item(1, &again.v), S_OK);
    // Extracting a child changes the shape; once no handle holds it, it is freed.
    Ref<IOrvalexXml> child;
    // Takes out the second item, which is entry 1 of the list. Resetting child then drops the last
    // hold on that node.
    ASSERT_EQ(root->ExtractChildByIndex(1, child.out()), S_OK);
    child.reset();
    Var gone;
    EXPECT_EQ(list->Item(1, &gone.v), E_FAIL);
    IErrorInfo* info = nullptr;
    ASSERT_EQ(GetErrorInfo(0, &info), S_OK);
    BSTR description = nullptr;
    info->GetDescription(&description);
    info->Release();
    EXPECT_EQ(take(description), "The tree changed since the nodes were selected");
    BSTR name = nullptr;
    // Entry 0 is still in the tree, yet it is refused as well: the change invalidates the whole
    // list and not just the entry that was removed.
    EXPECT_EQ(list->ItemName(0, &name), E_FAIL);
    Var bytes;
    EXPECT_EQ(list->ItemBytes(0, &bytes.v), E_FAIL);
    EXPECT_EQ(bytes.v.vt, VT_EMPTY);
    LONG count = 0;
    // The count describes the selection as it was made and touches no node, so it stays available.
    EXPECT_EQ(list->get_Count(&count), S_OK);
    EXPECT_EQ(count, 2);
    Ref<IUnknown> unknown;
    // Creating the enumerator still succeeds; the refusal comes when Next has to deliver an entry.
    ASSERT_EQ(list->get__NewEnum(unknown.out()), S_OK);
    Ref<IEnumVARIANT> e;
    ASSERT_EQ(unknown->QueryInterface(IID_IEnumVARIANT, e.outVoid()), S_OK);
    VARIANT v;
    // Preset to 7 so that the final check proves the failing call wrote 0.
    ULONG fetched = 7;
    EXPECT_EQ(e->Next(1, &v, &fetched), E_FAIL);
    EXPECT_EQ(fetched, 0u);
}

std::string bytesOf(const VARIANT& v) {
    if (v.vt != (VT_ARRAY | VT_UI1) || !v.parray) return "<not bytes>";
    void* data = nullptr;
    if (FAILED(SafeArrayAccessData(v.parray, &data))) return "<not bytes>";
    // The size is taken from the array's single dimension, so zero bytes inside the data survive.
    std::string bytes(static_cast<const char*>(data), v.parray->rgsabound[0].cElements);
    SafeArrayUnaccessData(v.parray);
    return bytes;
}

// The bytes SaveXml writes for a node.
std::string savedBytes(IOrvalexXml* node, const TempDir& dir) {
    // Successive calls overwrite the same file, which works because the content has been returned
    // as a string by then.
    const std::string path = dir.file("saved.xml");
    if (FAILED(node->SaveXml(Text(path.c_str())))) return "<not saved>";
    // Binary mode prevents newline translation, which would spoil a comparison byte by byte.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A document in windows-1252: Item's strings go through the ANSI code page,
// ItemBytes gives the document's own bytes for every kind of item (an
// attribute as its start tag holds it).
TEST_F(XPathMembers, ItemBytesAreTheDocumentsOwnBytes) {
    TempDir dir;
    // Bytes above 0x7F on their own are not valid UTF-8, and 0x80 and 0x9F differ between
    // windows-1252 and ISO-8859-1, so a wrong decoding or a change of encoding would show. When
    // editing the literal, keep in mind that a \x escape swallows all hexadecimal digits that
    // follow it.
    const std::string file =
        dir.write("latin.xml",
                  "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n"
                  "<r a=\"caf\xE9 &amp; &lt;b&gt;\" b=\"\">d\xE9j\xE0 vu<e>\x80\x9F\xFF</e></r>\n");
    Ref<IOrvalexXml> node(newNode());
    LONG ok = 0;
    ASSERT_EQ(node->LoadXmlFile(Text(file.c_str()), &ok), S_OK);
    ASSERT_EQ(ok, 1);
    Ref<IOrvalexXml2> root;
    ASSERT_EQ(node->QueryInterface(IID_IOrvalexXml2, root.outVoid()), S_OK);
    Ref<IOrvalexXmlNodeList> list;
    // Document order gives the document, attributes a and b, the text directly in r, the element e
    // and the text within e: six entries, with e at index 4.
    ASSERT_EQ(root->SelectNodes(Text("/ | //@* | //text() | //e"), list.out()), S_OK);
    LONG count = 0;
    ASSERT_EQ(list->get_Count(&count), S_OK);
    ASSERT_EQ(count, 6);
    Var e;
    ASSERT_EQ(list->Item(4, &e.v), S_OK);
    Ref<IOrvalexXml> element;
    ASSERT_EQ(e.v.pdispVal->QueryInterface(IID_IOrvalexXml, element.outVoid()), S_OK);
    // Nodes are compared with what SaveXml writes for them. Attributes keep their name, quotes and
    // entity references; text is given as the bare bytes.
    const std::string expected[] = {savedBytes(node.get(), dir),
                                    "a=\"caf\xE9 &amp; &lt;b&gt;\"",
                                    "b=\"\"",
                                    "d\xE9j\xE0 vu",
                                    savedBytes(element.get(), dir),
                                    "\x80\x9F\xFF"};
    // This line and the next pin down the reference values themselves, so a failed save cannot
    // slip through unnoticed. A saved document opens with the XML declaration; a saved element has
    // none and ends in a newline.
    EXPECT_EQ(expected[0].find("<?xml"), 0u);
    EXPECT_EQ(expected[4], "<e>\x80\x9F\xFF</e>\n");
    for (LONG i = 0; i < count; ++i) {
        Var bytes;
        ASSERT_EQ(list->ItemBytes(i, &bytes.v), S_OK) << i;
        EXPECT_EQ(bytesOf(bytes.v), expected[i]) << i;
    }
    Var bytes;
    EXPECT_EQ(list->ItemBytes(6, &bytes.v), E_INVALIDARG);
    EXPECT_EQ(list->ItemBytes(-1, &bytes.v), E_INVALIDARG);
    EXPECT_EQ(list->ItemBytes(0, nullptr), E_POINTER);

    // Late bound, as a script calls it.
    DISPID id = 0;
    LPOLESTR name[] = {const_cast<LPOLESTR>(u"ItemBytes")};
    ASSERT_EQ(list->GetIDsOfNames(IID_NULL, name, 1, 0x409, &id), S_OK);
    EXPECT_EQ(id, 3);
    VARIANT index;
    VariantInit(&index);
    index.vt = VT_I4;
    index.lVal = 5;
    // One positional argument and no named ones. The integer VARIANT owns no memory, so nothing
    // has to be cleared afterwards.
    DISPPARAMS one = {&index, nullptr, 1, 0};
    Var late;
    ASSERT_EQ(list->Invoke(id, IID_NULL, 0x409, DISPATCH_METHOD, &one, &late.v, nullptr, nullptr),
              S_OK);
    EXPECT_EQ(bytesOf(late.v), "\x80\x9F\xFF");
}

// A script host: the node object's IDispatch resolves the new names, the
// list's Item is its default member and _NewEnum is DISPID_NEWENUM.
TEST_F(XPathMembers, ReachedThroughIDispatch) {
    Ref<IOrvalexXml2> root(loaded(kDoc));
    // This borrows the pointer without adding a reference, so d is usable only as long as root is.
    IDispatch* d = root.get();
    DISPID id = 0;
    // Lower case on purpose: member names resolve without regard to case, as script languages
    // expect.
    LPOLESTR name[] = {const_cast<LPOLESTR>(u"selectnodes")};
    ASSERT_EQ(d->GetIDsOfNames(IID_NULL, name, 1, 0x409, &id), S_OK);
    EXPECT_EQ(id, 87);
    VARIANT arg;
    VariantInit(&arg);
    arg.vt = VT_BSTR;
    arg.bstrVal = SysAllocString(u"//item");
    // params points at arg and does not copy it, so the syntax error case below can refill arg and
    // pass the same params again.
    DISPPARAMS params = {&arg, nullptr, 1, 0};
    Var result;
    ASSERT_EQ(d->Invoke(id, IID_NULL, 0x409, DISPATCH_METHOD, &params, &result.v, nullptr, nullptr),
              S_OK);
    // Arguments remain the caller's property during Invoke, so the string is freed here, after the
    // call.
    SysFreeString(arg.bstrVal);
    ASSERT_EQ(result.v.vt, VT_DISPATCH);
    // Borrowed from result, which has to stay in scope while list is used.
    IDispatch* list = result.v.pdispVal;

    VARIANT index;
    VariantInit(&index);
    index.vt = VT_I4;
    index.lVal = 1;
    DISPPARAMS one = {&index, nullptr, 1, 0};
    Var item;
    // Script hosts pass both flags when the syntax does not tell a method call from a property
    // read, so Item must accept the combination.
    ASSERT_EQ(list->Invoke(DISPID_VALUE, IID_NULL, 0x409, DISPATCH_METHOD | DISPATCH_PROPERTYGET,
                           &one, &item.v, nullptr, nullptr),
              S_OK);
    EXPECT_EQ(tagOf(item.v), "item");
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    Var enumerator;
    ASSERT_EQ(list->Invoke(DISPID_NEWENUM, IID_NULL, 0x409, DISPATCH_METHOD | DISPATCH_PROPERTYGET,
                           &none, &enumerator.v, nullptr, nullptr),
              S_OK);
    EXPECT_EQ(enumerator.v.vt, VT_UNKNOWN);
    LPOLESTR count[] = {const_cast<LPOLESTR>(u"Count")};
    ASSERT_EQ(list->GetIDsOfNames(IID_NULL, count, 1, 0x409, &id), S_OK);
    Var n;
    ASSERT_EQ(
        list->Invoke(id, IID_NULL, 0x409, DISPATCH_PROPERTYGET, &none, &n.v, nullptr, nullptr),
        S_OK);
    EXPECT_EQ(n.v.lVal, 2);
    // The old members are still there, with their DispIDs.
    LPOLESTR tag[] = {const_cast<LPOLESTR>(u"Tag")};
    ASSERT_EQ(d->GetIDsOfNames(IID_NULL, tag, 1, 0x409, &id), S_OK);
    EXPECT_EQ(id, 5);
    // A syntax error as a script sees it.
    VariantInit(&arg);
    arg.vt = VT_BSTR;
    arg.bstrVal = SysAllocString(u"((");
    EXCEPINFO excep{};
    Var failed;
    // Invoke wraps the member's failure: it returns DISP_E_EXCEPTION, and the original E_FAIL is
    // found in excep.scode.
    EXPECT_EQ(d->Invoke(87, IID_NULL, 0x409, DISPATCH_METHOD, &params, &failed.v, &excep, nullptr),
              DISP_E_EXCEPTION);
    SysFreeString(arg.bstrVal);
    EXPECT_EQ(excep.scode, E_FAIL);
    EXPECT_NE(take(excep.bstrDescription).find("XPath syntax error"), std::string::npos);
    // The strings in EXCEPINFO belong to the caller. SysFreeString accepts null, so a field the
    // server left empty does no harm.
    SysFreeString(excep.bstrSource);
    SysFreeString(excep.bstrHelpFile);
}

// A client that knows only the object's class information (an early-binding
// tool, a type library browser) finds IOrvalexXml2 among the interfaces the
// coclass lists, and calls it through the type information it found.
TEST_F(XPathMembers, FoundThroughTheCoclassTypeInformation) {
    Ref<IOrvalexXml2> root(loaded(kDoc));
    Ref<IProvideClassInfo> provider;
    ASSERT_EQ(root->QueryInterface(IID_IProvideClassInfo, provider.outVoid()), S_OK);
    Ref<ITypeInfo> coclass;
    ASSERT_EQ(provider->GetClassInfo(coclass.out()), S_OK);
    TYPEATTR* attr = nullptr;
    ASSERT_EQ(coclass->GetTypeAttr(&attr), S_OK);
    ASSERT_EQ(attr->typekind, TKIND_COCLASS);
    // Copied out because attr must not be read after ReleaseTypeAttr; the comparison in the loop
    // is finished before its release for the same reason.
    const UINT listed = attr->cImplTypes;
    coclass->ReleaseTypeAttr(attr);

    Ref<ITypeInfo> second;
    for (UINT i = 0; i < listed; ++i) {
        INT flags = 0;
        ASSERT_EQ(coclass->GetImplTypeFlags(i, &flags), S_OK);
        HREFTYPE ref = 0;
        ASSERT_EQ(coclass->GetRefTypeOfImplType(i, &ref), S_OK);
        Ref<ITypeInfo> implemented;
        ASSERT_EQ(coclass->GetRefTypeInfo(ref, implemented.out()), S_OK);
        ASSERT_EQ(implemented->GetTypeAttr(&attr), S_OK);
        const bool isSecond = IsEqualGUID(attr->guid, IID_IOrvalexXml2);
        implemented->ReleaseTypeAttr(attr);
        if (!isSecond) continue;
        EXPECT_EQ(flags, 0);  // neither the default interface nor a source
        ASSERT_EQ(coclass->GetRefTypeInfo(ref, second.out()), S_OK);
    }
    // If the loop met no match, second is still empty, and the test stops here before using it.
    ASSERT_NE(second.get(), nullptr) << "the coclass does not list IOrvalexXml2";

    // The interface the type information names: QueryInterface for its GUID,
    // then a member by name through that type information's Invoke.
    ASSERT_EQ(second->GetTypeAttr(&attr), S_OK);
    // Copies the GUID by value, since the structure is given back on the next line.
    const GUID iid = attr->guid;
    second->ReleaseTypeAttr(attr);
    Ref<IUnknown> object;
    // ITypeInfo::Invoke calls through the vtable it describes, so it needs the pointer for exactly
    // this interface. Ref<IUnknown> is just the holder's type; the pointer inside is the one
    // returned for iid.
    ASSERT_EQ(root->QueryInterface(iid, object.outVoid()), S_OK);
    LPOLESTR name[] = {const_cast<LPOLESTR>(u"EvaluateXPath")};
    MEMBERID id = 0;
    ASSERT_EQ(second->GetIDsOfNames(name, 1, &id), S_OK);
    EXPECT_EQ(id, 89);
    VARIANT arg;
    VariantInit(&arg);
    arg.vt = VT_BSTR;
    arg.bstrVal = SysAllocString(u"count(//item)");
    DISPPARAMS params = {&arg, nullptr, 1, 0};
    Var result;
    ASSERT_EQ(
        second->Invoke(object.get(), id, DISPATCH_METHOD, &params, &result.v, nullptr, nullptr),
        S_OK);
    SysFreeString(arg.bstrVal);
    // XPath's count gives a number, and numbers arrive as doubles, hence VT_R8 and 2.0 for the two
    // items.
    ASSERT_EQ(result.v.vt, VT_R8);
    EXPECT_EQ(result.v.dblVal, 2.0);
}

}  // namespace
