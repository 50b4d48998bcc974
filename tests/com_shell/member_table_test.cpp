// The member table against the C++ interface: every entry, invoked through
// the table-driven dispatcher, reaches the vtable method of its name with its
// arguments in their places and gives back its result; and the rules the
// table must keep (slot order, DispIDs, help strings, retval placement).
#include "com/member_table.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "com/type_info_dispatch.h"

namespace {

using member_table::kOrvalexXmlMembers;
using member_table::MemberInfo;
using member_table::MemberKind;
using member_table::ParamType;

// The dump overloads turn an argument into text with a type tag, so the string "4" (s:4) and the
// number 4 (l:4) stay distinct. Characters are narrowed one by one, so strings used here have to
// be ASCII.
std::string dump(BSTR b) {
    return b ? "s:" + std::string(b, b + SysStringLen(b)) : "s:<null>";
}
std::string dump(LONG n) {
    return "l:" + std::to_string(n);
}
// Only VT_I4 shows its value. Another type shows its number, for example v:vt8 for a VT_BSTR,
// which makes a wrong conversion visible in the failure message.
std::string dump(VARIANT v) {
    return "v:" + (v.vt == VT_I4 ? std::to_string(v.lVal) : "vt" + std::to_string(v.vt));
}
// Tells only null from non-null. Which node arrived is not recorded.
std::string dump(IOrvalexXml* node) {
    return node ? "node" : "node:<null>";
}
// Takes the out-pointers, whose addresses can't be predicted, hence the fixed word. BSTR and
// IOrvalexXml* are pointers too, but on an equal match the plain overloads win over a template, so
// they keep their own text.
template <class T>
std::string dump(T*) {
    return "out";
}

// Results each kind of out-parameter receives.
constexpr LONG kLongResult = 4711;
// The new string belongs to whoever receives it. In the test it ends up in the result variant, and
// VariantClear frees it.
void fill(BSTR* out) {
    *out = SysAllocString(u"result");
}
void fill(LONG* out) {
    *out = kLongResult;
}
// Yields 4712 where a LONG result yields 4711, so the two kinds of result can't be mistaken for
// each other.
void fill(VARIANT* out) {
    out->vt = VT_I4;
    out->lVal = kLongResult + 1;
}
// Catches every input argument and does nothing, which lets note() run fill over the whole
// argument list without sorting inputs from outputs.
template <class T>
void fill(T) {}

// An IOrvalexXml whose every method records its name and arguments.
class Recorder final : public IOrvalexXml {
  public:
    // Gains one entry per recorded call, in call order. The test compares the newest entry after
    // each invocation and the total at the end.
    std::vector<std::string> calls;
    // Starts at 1 for the test's local object and is only counted, never acted on, so the test can
    // compare it before and after a call.
    ULONG refs = 1;
    IOrvalexXml** lastNodeOut = nullptr;

    // One pointer serves all three interfaces, because IOrvalexXml derives from IDispatch and that
    // from IUnknown.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
        *ppv = nullptr;
        if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_IDispatch) &&
            !IsEqualIID(riid, IID_IOrvalexXml))
            return E_NOINTERFACE;
        *ppv = static_cast<IOrvalexXml*>(this);
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
    ULONG STDMETHODCALLTYPE Release() override { return --refs; }
    // The IDispatch members are stubs that record nothing. The test hands the recorder to
    // TypeInfoDispatch::invoke as the target, so a dispatcher that came back through these members
    // would get E_NOTIMPL instead of a recorded call.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                     UINT*) override {
        return E_NOTIMPL;
    }

    // Each override passes its own name as a literal, which has to match what methodName() builds
    // from the table, prefix included. The order of the overrides here does not matter: the base
    // interface fixes the vtable slots.
    HRESULT STDMETHODCALLTYPE get_Version(BSTR* pVal) override { return note("get_Version", pVal); }
    HRESULT STDMETHODCALLTYPE get_NumAttributes(LONG* pVal) override {
        return note("get_NumAttributes", pVal);
    }
    HRESULT STDMETHODCALLTYPE get_Tag(BSTR* pVal) override { return note("get_Tag", pVal); }
    HRESULT STDMETHODCALLTYPE put_Tag(BSTR value) override { return note("put_Tag", value); }
    HRESULT STDMETHODCALLTYPE get_Content(BSTR* pVal) override { return note("get_Content", pVal); }
    HRESULT STDMETHODCALLTYPE put_Content(BSTR value) override {
        return note("put_Content", value);
    }
    HRESULT STDMETHODCALLTYPE get_NumChildren(LONG* pVal) override {
        return note("get_NumChildren", pVal);
    }
    HRESULT STDMETHODCALLTYPE get_ValidatingParser(LONG* pVal) override {
        return note("get_ValidatingParser", pVal);
    }
    HRESULT STDMETHODCALLTYPE put_ValidatingParser(LONG value) override {
        return note("put_ValidatingParser", value);
    }
    HRESULT STDMETHODCALLTYPE get_Cdata(LONG* pVal) override { return note("get_Cdata", pVal); }
    HRESULT STDMETHODCALLTYPE put_Cdata(LONG value) override { return note("put_Cdata", value); }
    // The usual shape, inputs first and the result pointer last. It is recorded as
    // LoadXml(s:p0,out), and the success value receives 4711.
    HRESULT STDMETHODCALLTYPE LoadXml(BSTR xmlData, LONG* success) override {
        return note("LoadXml", xmlData, success);
    }
    HRESULT STDMETHODCALLTYPE LoadXmlFile(BSTR fileName, LONG* success) override {
        return note("LoadXmlFile", fileName, success);
    }
    HRESULT STDMETHODCALLTYPE SaveXml(BSTR fileName) override { return note("SaveXml", fileName); }
    HRESULT STDMETHODCALLTYPE GetXml(BSTR* xmlData) override { return note("GetXml", xmlData); }
    HRESULT STDMETHODCALLTYPE AppendToContent(BSTR str) override {
        return note("AppendToContent", str);
    }
    HRESULT STDMETHODCALLTYPE AddAttribute(BSTR name, BSTR value) override {
        return note("AddAttribute", name, value);
    }
    HRESULT STDMETHODCALLTYPE RemoveAttribute(BSTR name) override {
        return note("RemoveAttribute", name);
    }
    // With no arguments both folds in note() expand to nothing, which leaves
    // RemoveAllAttributes().
    HRESULT STDMETHODCALLTYPE RemoveAllAttributes() override { return note("RemoveAllAttributes"); }
    HRESULT STDMETHODCALLTYPE GetAttributeName(LONG index, BSTR* name) override {
        return note("GetAttributeName", index, name);
    }
    HRESULT STDMETHODCALLTYPE GetAttributeValue(LONG index, BSTR* value) override {
        return note("GetAttributeValue", index, value);
    }
    HRESULT STDMETHODCALLTYPE GetAttrValue(BSTR name, BSTR* value) override {
        return note("GetAttrValue", name, value);
    }
    // Two inputs of the same type: the text HasAttrWithValue(s:p0,s:p1,out) would show p1 before
    // p0 if the dispatcher swapped them.
    HRESULT STDMETHODCALLTYPE HasAttrWithValue(BSTR name, BSTR value, LONG* retval) override {
        return note("HasAttrWithValue", name, value, retval);
    }
    // An input node is an IOrvalexXml*, not an IOrvalexXml**, so fill leaves it alone and takes no
    // reference.
    HRESULT STDMETHODCALLTYPE SwapNode(IOrvalexXml* node) override {
        return note("SwapNode", node);
    }
    HRESULT STDMETHODCALLTYPE SwapTree(IOrvalexXml* tree) override {
        return note("SwapTree", tree);
    }
    HRESULT STDMETHODCALLTYPE AddChildTree(IOrvalexXml* tree) override {
        return note("AddChildTree", tree);
    }
    HRESULT STDMETHODCALLTYPE GetChild(LONG index, IOrvalexXml** child) override {
        return note("GetChild", index, child);
    }
    HRESULT STDMETHODCALLTYPE ExtractChildByIndex(LONG index, IOrvalexXml** child) override {
        return note("ExtractChildByIndex", index, child);
    }
    HRESULT STDMETHODCALLTYPE ExtractChildByName(BSTR Tag, BSTR attrName, BSTR attrValue,
                                                 IOrvalexXml** child) override {
        return note("ExtractChildByName", Tag, attrName, attrValue, child);
    }
    HRESULT STDMETHODCALLTYPE NumChildrenHavingTag(BSTR Tag, LONG* retval) override {
        return note("NumChildrenHavingTag", Tag, retval);
    }
    HRESULT STDMETHODCALLTYPE GetNthChildWithTag(BSTR Tag, LONG n, IOrvalexXml** child) override {
        return note("GetNthChildWithTag", Tag, n, child);
    }
    HRESULT STDMETHODCALLTYPE NewChild(BSTR Tag, BSTR Content, IOrvalexXml** child) override {
        return note("NewChild", Tag, Content, child);
    }
    HRESULT STDMETHODCALLTYPE FindOrAddNewChild(BSTR Tag, IOrvalexXml** child) override {
        return note("FindOrAddNewChild", Tag, child);
    }
    // The numbers follow the position in the whole list, not the count per type, so the string
    // after the node is p1: SearchForTag(node,s:p1,out).
    HRESULT STDMETHODCALLTYPE SearchForTag(IOrvalexXml* after, BSTR Tag,
                                           IOrvalexXml** node) override {
        return note("SearchForTag", after, Tag, node);
    }
    HRESULT STDMETHODCALLTYPE SearchForContent(IOrvalexXml* after, BSTR Tag, BSTR contentPattern,
                                               IOrvalexXml** node) override {
        return note("SearchForContent", after, Tag, contentPattern, node);
    }
    HRESULT STDMETHODCALLTYPE SearchAllForContent(IOrvalexXml* after, BSTR contentPattern,
                                                  IOrvalexXml** node) override {
        return note("SearchAllForContent", after, contentPattern, node);
    }
    // The longest parameter list in the interface, with five entries. It is recorded as
    // SearchForAttribute(node,s:p1,s:p2,s:p3,out).
    HRESULT STDMETHODCALLTYPE SearchForAttribute(IOrvalexXml* after, BSTR Tag, BSTR attr,
                                                 BSTR valuePattern, IOrvalexXml** node) override {
        return note("SearchForAttribute", after, Tag, attr, valuePattern, node);
    }
    HRESULT STDMETHODCALLTYPE GetParent(IOrvalexXml** parent) override {
        return note("GetParent", parent);
    }
    HRESULT STDMETHODCALLTYPE get_AutoFix(LONG* pVal) override { return note("get_AutoFix", pVal); }
    HRESULT STDMETHODCALLTYPE put_AutoFix(LONG value) override {
        return note("put_AutoFix", value);
    }
    HRESULT STDMETHODCALLTYPE Clear() override { return note("Clear"); }
    HRESULT STDMETHODCALLTYPE FirstChild(IOrvalexXml** child) override {
        return note("FirstChild", child);
    }
    HRESULT STDMETHODCALLTYPE LastChild(IOrvalexXml** child) override {
        return note("LastChild", child);
    }
    HRESULT STDMETHODCALLTYPE NextSibling(IOrvalexXml** sibling) override {
        return note("NextSibling", sibling);
    }
    HRESULT STDMETHODCALLTYPE PreviousSibling(IOrvalexXml** sibling) override {
        return note("PreviousSibling", sibling);
    }
    HRESULT STDMETHODCALLTYPE get_TreeId(LONG* pVal) override { return note("get_TreeId", pVal); }
    HRESULT STDMETHODCALLTYPE GetChildWithTag(BSTR Tag, IOrvalexXml** child) override {
        return note("GetChildWithTag", Tag, child);
    }
    HRESULT STDMETHODCALLTYPE get_Standalone(BSTR* pVal) override {
        return note("get_Standalone", pVal);
    }
    HRESULT STDMETHODCALLTYPE put_Standalone(BSTR value) override {
        return note("put_Standalone", value);
    }
    HRESULT STDMETHODCALLTYPE get_Encoding(BSTR* pVal) override {
        return note("get_Encoding", pVal);
    }
    HRESULT STDMETHODCALLTYPE put_Encoding(BSTR value) override {
        return note("put_Encoding", value);
    }
    HRESULT STDMETHODCALLTYPE GetRoot(IOrvalexXml** root) override { return note("GetRoot", root); }
    HRESULT STDMETHODCALLTYPE SaveXmlLog(BSTR fileName) override {
        return note("SaveXmlLog", fileName);
    }
    HRESULT STDMETHODCALLTYPE ConvertToEncoding(BSTR Encoding, LONG* success) override {
        return note("ConvertToEncoding", Encoding, success);
    }
    HRESULT STDMETHODCALLTYPE HttpPost(BSTR url, IOrvalexXml** response) override {
        return note("HttpPost", url, response);
    }
    HRESULT STDMETHODCALLTYPE CompressSubtree() override { return note("CompressSubtree"); }
    HRESULT STDMETHODCALLTYPE CompressNode() override { return note("CompressNode"); }
    HRESULT STDMETHODCALLTYPE DecompressSubtree() override { return note("DecompressSubtree"); }
    HRESULT STDMETHODCALLTYPE DecompressNode() override { return note("DecompressNode"); }
    HRESULT STDMETHODCALLTYPE EncryptNode(BSTR password) override {
        return note("EncryptNode", password);
    }
    HRESULT STDMETHODCALLTYPE DecryptNode(BSTR password) override {
        return note("DecryptNode", password);
    }
    HRESULT STDMETHODCALLTYPE get_HttpParamName(BSTR* pVal) override {
        return note("get_HttpParamName", pVal);
    }
    HRESULT STDMETHODCALLTYPE put_HttpParamName(BSTR value) override {
        return note("put_HttpParamName", value);
    }
    HRESULT STDMETHODCALLTYPE get_ErrorLogHtml(BSTR* pVal) override {
        return note("get_ErrorLogHtml", pVal);
    }
    HRESULT STDMETHODCALLTYPE get_ErrorLogXml(BSTR* pVal) override {
        return note("get_ErrorLogXml", pVal);
    }
    HRESULT STDMETHODCALLTYPE get_ErrorLogText(BSTR* pVal) override {
        return note("get_ErrorLogText", pVal);
    }
    HRESULT STDMETHODCALLTYPE ErrorLogClear() override { return note("ErrorLogClear"); }
    HRESULT STDMETHODCALLTYPE GetChild2(LONG index, LONG* found) override {
        return note("GetChild2", index, found);
    }
    HRESULT STDMETHODCALLTYPE FindChild2(BSTR Tag, LONG* found) override {
        return note("FindChild2", Tag, found);
    }
    HRESULT STDMETHODCALLTYPE RemoveFromTree() override { return note("RemoveFromTree"); }
    HRESULT STDMETHODCALLTYPE GetParent2(LONG* found) override { return note("GetParent2", found); }
    HRESULT STDMETHODCALLTYPE FirstChild2(LONG* found) override {
        return note("FirstChild2", found);
    }
    HRESULT STDMETHODCALLTYPE LastChild2(LONG* found) override { return note("LastChild2", found); }
    HRESULT STDMETHODCALLTYPE NextSibling2(LONG* found) override {
        return note("NextSibling2", found);
    }
    HRESULT STDMETHODCALLTYPE PreviousSibling2(LONG* found) override {
        return note("PreviousSibling2", found);
    }
    HRESULT STDMETHODCALLTYPE GetRoot2() override { return note("GetRoot2"); }
    // A VARIANT taken by value is an input and shows its number, as in QEncodeContent(s:p0,v:201).
    HRESULT STDMETHODCALLTYPE QEncodeContent(BSTR charset, VARIANT Content) override {
        return note("QEncodeContent", charset, Content);
    }
    HRESULT STDMETHODCALLTYPE BEncodeContent(BSTR charset, VARIANT Content) override {
        return note("BEncodeContent", charset, Content);
    }
    HRESULT STDMETHODCALLTYPE UpdateAttribute(BSTR name, BSTR value) override {
        return note("UpdateAttribute", name, value);
    }
    // Here the VARIANT is a pointer and so a result: it is recorded as out and filled with 4712 as
    // a VT_I4.
    HRESULT STDMETHODCALLTYPE DecodeContent(VARIANT* Content) override {
        return note("DecodeContent", Content);
    }
    // Mixes three input types and has no result: SetBinaryContent(l:100,l:101,s:p2,v:203), after
    // which the caller's result variant must still be VT_EMPTY.
    HRESULT STDMETHODCALLTYPE SetBinaryContent(LONG zipFlag, LONG encryptFlag, BSTR password,
                                               VARIANT Content) override {
        return note("SetBinaryContent", zipFlag, encryptFlag, password, Content);
    }
    // Differs from the setter in its last parameter, which is a pointer here and therefore dumped
    // as out and filled.
    HRESULT STDMETHODCALLTYPE GetBinaryContent(LONG unzipFlag, LONG decryptFlag, BSTR password,
                                               VARIANT* Content) override {
        return note("GetBinaryContent", unzipFlag, decryptFlag, password, Content);
    }
    HRESULT STDMETHODCALLTYPE FindChild(BSTR Tag, IOrvalexXml** child) override {
        return note("FindChild", Tag, child);
    }
    HRESULT STDMETHODCALLTYPE NewChild2(BSTR Tag, BSTR Content) override {
        return note("NewChild2", Tag, Content);
    }
    HRESULT STDMETHODCALLTYPE SortByTag(LONG ascending) override {
        return note("SortByTag", ascending);
    }
    HRESULT STDMETHODCALLTYPE SortByContent(LONG ascending) override {
        return note("SortByContent", ascending);
    }
    HRESULT STDMETHODCALLTYPE SortByAttribute(BSTR attrName, LONG ascending) override {
        return note("SortByAttribute", attrName, ascending);
    }
    HRESULT STDMETHODCALLTYPE SortRecordsByContent(BSTR sortTag, LONG ascending) override {
        return note("SortRecordsByContent", sortTag, ascending);
    }
    HRESULT STDMETHODCALLTYPE SortRecordsByAttribute(BSTR sortTag, BSTR attrName,
                                                     LONG ascending) override {
        return note("SortRecordsByAttribute", sortTag, attrName, ascending);
    }
    HRESULT STDMETHODCALLTYPE FindNextRecord(BSTR Tag, BSTR contentPattern,
                                             IOrvalexXml** node) override {
        return note("FindNextRecord", Tag, contentPattern, node);
    }

  private:
    // Hands out the recorder itself, with a reference added as COM requires for a returned
    // interface pointer. The test's VariantClear gives it back. This has to be a member, since the
    // free overloads have no object to return.
    void fill(IOrvalexXml** out) {
        AddRef();
        *out = this;
    }
    // A member named fill hides the free functions of that name, so this one forwards to them with
    // the :: prefix. For an IOrvalexXml** the plain overload above is preferred.
    template <class T>
    void fill(T a) {
        ::fill(a);
    }
    // Both folds use the comma operator, which runs left to right, so the text lists the arguments
    // in declaration order. The call is journalled first, and only then are the out-parameters
    // written.
    template <class... A>
    HRESULT note(const char* name, A... args) {
        std::string s = std::string(name) + "(";
        // Cleared after the first argument, so commas appear only between arguments, as in
        // AddAttribute(s:p0,s:p1).
        bool first = true;
        ((s += first ? "" : ",", s += dump(args), first = false), ...);
        calls.push_back(s + ")");
        (fill(args), ...);
        return S_OK;
    }
};

// The C++ method an entry stands for.
std::string methodName(const MemberInfo& m) {
    // A get and a put carry the same name in the table, so the kind has to tell them apart: Tag
    // becomes get_Tag or put_Tag, while a method such as Clear keeps its bare name.
    const char* prefix = m.kind == MemberKind::PropGet   ? "get_"
                         : m.kind == MemberKind::PropPut ? "put_"
                                                         : "";
    return prefix + std::string(m.name);
}

}  // namespace

// For each entry the expected text is built from the table's parameter list, while the recorded
// text comes from the C++ signature that was really called. They agree only if the DispID and
// flags led to the right slot and each argument arrived with the right type and position.
TEST(MemberTable, EveryEntryReachesItsVtableMethodWithItsArguments) {
    Recorder recorder;
    const auto& type = member_table::kTypes[member_table::kIOrvalexXml];
    for (const MemberInfo& m : kOrvalexXmlMembers) {
        // Distinct arguments per position: "p<k>" strings, 100+k numbers, 200+k variants.
        std::vector<VARIANT> args;
        std::string expected = methodName(m) + "(";
        for (int k = 0; k < m.paramCount; ++k) {
            VARIANT v;
            VariantInit(&v);
            std::string shown;
            switch (m.params[k].type) {
                case ParamType::Bstr:
                    v.vt = VT_BSTR;
                    // Adding k to the character 0 gives a single digit only up to k = 9, which is
                    // enough for lists of at most five parameters.
                    v.bstrVal = SysAllocString((u"p" + std::u16string(1, u'0' + k)).c_str());
                    shown = "s:p" + std::to_string(k);
                    break;
                case ParamType::Long:
                    v.vt = VT_I4;
                    v.lVal = 100 + k;
                    shown = "l:" + std::to_string(100 + k);
                    break;
                case ParamType::Variant:
                    v.vt = VT_I4;
                    v.lVal = 200 + k;
                    shown = "v:" + std::to_string(200 + k);
                    break;
                case ParamType::Node:
                    v.vt = VT_DISPATCH;
                    // The recorder doubles as the node argument. No reference is added, so this
                    // variant only borrows it and must not be cleared later.
                    v.pdispVal = &recorder;
                    shown = "node";
                    break;
                // An out-parameter gets no argument of its own, because its value comes back
                // through the result variant. Only its placeholder text joins the expected call.
                default:
                    shown = "out";
                    break;
            }
            expected += (k ? "," : "") + shown;
            // DISPPARAMS lists arguments last to first, so each goes in at the front: for
            // AddAttribute the array is p1, p0. The variant is copied bit for bit, which leaves
            // the string with args, where it is freed after the call.
            if (!member_table::isOut(m.params[k].type)) args.insert(args.begin(), v);  // reversed
        }
        expected += ")";
        // Automation passes the new value of a property as an argument named DISPID_PROPERTYPUT,
        // so a put needs this one named argument while gets and methods have none.
        DISPID put = DISPID_PROPERTYPUT;
        const bool isPut = m.kind == MemberKind::PropPut;
        DISPPARAMS params = {args.empty() ? nullptr : args.data(), isPut ? &put : nullptr,
                             static_cast<UINT>(args.size()), isPut ? 1u : 0u};
        // A get and a put share one DispID, so only the flag selects which of the two entries is
        // invoked.
        const WORD flags = m.kind == MemberKind::PropGet ? DISPATCH_PROPERTYGET
                           : isPut                       ? DISPATCH_PROPERTYPUT
                                                         : DISPATCH_METHOD;
        VARIANT result;
        VariantInit(&result);
        // Taken anew for each entry, so a leaked reference is reported under the member that
        // caused it.
        const ULONG refsBefore = recorder.refs;
        ASSERT_EQ(TypeInfoDispatch::invoke(type, static_cast<IOrvalexXml*>(&recorder), m.dispid,
                                           flags, &params, &result, nullptr, nullptr),
                  S_OK)
            << m.name;
        ASSERT_FALSE(recorder.calls.empty());
        EXPECT_EQ(recorder.calls.back(), expected) << "slot " << m.slot;
        // The result type follows from the last parameter. An entry without parameters has none,
        // and Bstr stands in because it is an input type.
        const ParamType last = m.paramCount ? m.params[m.paramCount - 1].type : ParamType::Bstr;
        // Anything that is not an out type is folded into Bstr and so reaches the default branch.
        // Clear() and put_Tag both land there and must leave the result VT_EMPTY, while get_Tag
        // ends in BstrOut and must yield a string.
        switch (m.paramCount && member_table::isOut(last) ? last : ParamType::Bstr) {
            case ParamType::BstrOut:
                EXPECT_EQ(result.vt, VT_BSTR) << m.name;
                EXPECT_EQ(std::u16string(result.bstrVal), u"result") << m.name;
                break;
            case ParamType::LongOut:
                EXPECT_EQ(result.vt, VT_I4) << m.name;
                EXPECT_EQ(result.lVal, kLongResult) << m.name;
                break;
            case ParamType::VariantOut:
                EXPECT_EQ(result.vt, VT_I4) << m.name;
                EXPECT_EQ(result.lVal, kLongResult + 1) << m.name;
                break;
            case ParamType::NodeOut:
                EXPECT_EQ(result.vt, VT_DISPATCH) << m.name;
                // Compared as an IDispatch*, the type the variant stores, to confirm that the very
                // object handed out by the recorder came back.
                EXPECT_EQ(result.pdispVal, static_cast<IDispatch*>(&recorder)) << m.name;
                break;
            default:
                EXPECT_EQ(result.vt, VT_EMPTY) << m.name;
        }
        // Frees the string or releases the node that the call returned. It must run before the
        // reference count is compared, or each node result would look like a leak.
        VariantClear(&result);
        for (VARIANT& v : args) {
            // Only the strings belong to args. Clearing a VT_DISPATCH entry would release a
            // reference that was never added and upset the count checked next.
            if (v.vt == VT_BSTR) VariantClear(&v);
        }
        EXPECT_EQ(recorder.refs, refsBefore)
            << m.name;  // node arguments and results are given back
    }
    // One call per entry, for the slots 7 to 96: 97 - 7 = 90. A member added to the table changes
    // this number.
    EXPECT_EQ(recorder.calls.size(), 90u);
}

// Calls nothing: it walks the table in order and checks each entry against its position, its
// neighbour and the DispIDs collected so far.
TEST(MemberTable, KeepsTheRulesOfTheInterface) {
    // Slots 0 to 6 are taken by the three methods of IUnknown and the four of IDispatch, so the
    // interface's own members begin at 7.
    int expectedSlot = 7;
    std::set<DISPID> dispids;
    const size_t count = sizeof kOrvalexXmlMembers / sizeof kOrvalexXmlMembers[0];
    for (size_t i = 0; i < count; ++i) {
        const MemberInfo& m = kOrvalexXmlMembers[i];
        EXPECT_EQ(m.slot, expectedSlot++) << m.name;  // vtable order, no gaps
        // Both halves of a property use the same word, so get_Tag and put_Tag both carry "property
        // Tag", while LoadXml carries "method LoadXml".
        const std::string word = m.kind == MemberKind::Method ? "method " : "property ";
        EXPECT_EQ(m.helpString, word + m.name);
        // Stops before the last parameter, the only place where an out type may stand. Writing k +
        // 1 on the left also keeps the loop from running when there are no parameters.
        for (int k = 0; k + 1 < m.paramCount; ++k)
            EXPECT_FALSE(member_table::isOut(m.params[k].type)) << m.name;
        if (m.kind == MemberKind::PropPut) {
            // A put follows the get of the same property, under the same DispID.
            ASSERT_GT(i, 0u) << m.name;
            // Reading entry i - 1 relies on the assertion above, which ends the test if a put
            // comes first in the table.
            const MemberInfo& get = kOrvalexXmlMembers[i - 1];
            EXPECT_EQ(get.kind, MemberKind::PropGet) << m.name;
            EXPECT_STREQ(get.name, m.name);
            EXPECT_EQ(get.dispid, m.dispid);
            EXPECT_EQ(m.paramCount, 1);
        } else {
            // insert reports false for a value already present, so this catches a DispID used
            // twice. Puts are left out because they repeat the DispID of their get.
            EXPECT_TRUE(dispids.insert(m.dispid).second) << m.name;
        }
    }
    // The counter ends one past the last slot: 7 + 90 entries = 97.
    EXPECT_EQ(expectedSlot, 97);
    for (DISPID unused : {2, 3, 57, 58}) EXPECT_EQ(dispids.count(unused), 0u);
    // 90 entries less the 8 puts leave 82 distinct DispIDs, which equals 86 - 4.
    EXPECT_EQ(dispids.size(), 86u - 4u);  // DispIDs 1 to 86 less the four unused
    // With the smallest at 1, the largest at 86, four values known to be absent and 82 present,
    // the set has to hold every other number in the range, so none needs to be listed.
    EXPECT_EQ(*dispids.begin(), 1);
    EXPECT_EQ(*dispids.rbegin(), 86);
}
