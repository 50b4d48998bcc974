// COrvalexXml: the node object behind IOrvalexXml. Each object is a handle on
// one node of an in-memory tree (its held node, never null). Handles are
// counted on the node and on its tree's root; the tree is deleted when its
// last handle lets go. Every member that logs follows the same call protocol
// (MemberCall): trim the log, open a context named after the member, check
// arguments ("Parameter is NULL"), work, close the context, and on failure
// publish the context's error summary as the caller's error information and
// return E_FAIL.
#pragma once

#include <atomic>
#include <memory>

#include "OrvalexXml.h"
#include "com/class_factory.h"
#include "com/event_sinks.h"
#include "com/member_call.h"
#include "log/logger.h"
#include "log/rich_error_info.h"
#include "sys/fire_com_event.h"
#include "text/string_buffer.h"

class TreeNode;
class ConnectionPointContainer;
namespace xpath {
struct Value;
}
class ControlObject;

class COrvalexXml : public IOrvalexXml2, public ISupportErrorInfo, public FireComEvent {
  public:
    static constexpr const char* kVersion = "3.0.0";
    static constexpr const char* kProgId = "OrvalexXml.OrvalexXml";

    // A new node object on a fresh one-node tree tagged "unnamed", with one
    // reference; null when it cannot be created.
    static COrvalexXml* create();
    // A new node object holding node (or its own fresh tree when node is null).
    static IOrvalexXml* CreateNodeObject(TreeNode* node);
    // A new node object whose own node becomes the new last child of parent.
    static IOrvalexXml* CreateChildObject(TreeNode* parent, const char* tag, const char* content);
    // The node object behind an interface pointer; null for a foreign object.
    static COrvalexXml* AsNodeObject(IUnknown* pointer);

    // COM shell: creation through the class factory (outer non-null
    // aggregates the object), the inner unknown an aggregator holds, and the
    // object's own interface table behind it.
    static HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv);
    void aggregateInto(IUnknown* outer);
    HRESULT innerQueryInterface(REFIID riid, void** ppv);
    ULONG innerAddRef();
    ULONG innerRelease();

    void HoldNode(TreeNode* node);
    void ReleaseHeldNode();
    // Moves this handle to another node of the same tree.
    void MoveTo(TreeNode* node);
    TreeNode* heldNode() const { return m_node; }
    Logger& log() { return m_log; }
    EventSinks& percentDoneSinks() { return m_percentDoneSinks; }
    // The target the parser reports progress to while this object loads.
    FireComEvent* eventTarget() { return m_eventTarget; }

    // FireComEvent: fires ParsePercentDone(percent).
    void progress(int32_t context1, int32_t context2, int32_t percent) override;

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    // IDispatch
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* pctinfo) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo) override;
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID lcid,
                                            DISPID* dispids) override;
    HRESULT STDMETHODCALLTYPE Invoke(DISPID dispid, REFIID riid, LCID lcid, WORD flags,
                                     DISPPARAMS* params, VARIANT* result, EXCEPINFO* excepInfo,
                                     UINT* argErr) override;

    // ISupportErrorInfo
    HRESULT STDMETHODCALLTYPE InterfaceSupportsErrorInfo(REFIID riid) override;

    // IOrvalexXml
    HRESULT STDMETHODCALLTYPE get_Version(BSTR* pVal) override;
    HRESULT STDMETHODCALLTYPE get_NumAttributes(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE get_Tag(BSTR* pVal) override;
    HRESULT STDMETHODCALLTYPE put_Tag(BSTR value) override;
    HRESULT STDMETHODCALLTYPE get_Content(BSTR* pVal) override;
    HRESULT STDMETHODCALLTYPE put_Content(BSTR value) override;
    HRESULT STDMETHODCALLTYPE get_NumChildren(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE get_ValidatingParser(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE put_ValidatingParser(LONG value) override;
    HRESULT STDMETHODCALLTYPE get_Cdata(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE put_Cdata(LONG value) override;
    HRESULT STDMETHODCALLTYPE LoadXml(BSTR xmlData, LONG* success) override;
    HRESULT STDMETHODCALLTYPE LoadXmlFile(BSTR fileName, LONG* success) override;
    HRESULT STDMETHODCALLTYPE SaveXml(BSTR fileName) override;
    HRESULT STDMETHODCALLTYPE GetXml(BSTR* xmlData) override;
    HRESULT STDMETHODCALLTYPE AppendToContent(BSTR str) override;
    HRESULT STDMETHODCALLTYPE AddAttribute(BSTR name, BSTR value) override;
    HRESULT STDMETHODCALLTYPE RemoveAttribute(BSTR name) override;
    HRESULT STDMETHODCALLTYPE RemoveAllAttributes() override;
    HRESULT STDMETHODCALLTYPE GetAttributeName(LONG index, BSTR* name) override;
    HRESULT STDMETHODCALLTYPE GetAttributeValue(LONG index, BSTR* value) override;
    HRESULT STDMETHODCALLTYPE GetAttrValue(BSTR name, BSTR* value) override;
    HRESULT STDMETHODCALLTYPE HasAttrWithValue(BSTR name, BSTR value, LONG* retval) override;
    HRESULT STDMETHODCALLTYPE SwapNode(IOrvalexXml* node) override;
    HRESULT STDMETHODCALLTYPE SwapTree(IOrvalexXml* tree) override;
    HRESULT STDMETHODCALLTYPE AddChildTree(IOrvalexXml* tree) override;
    HRESULT STDMETHODCALLTYPE GetChild(LONG index, IOrvalexXml** child) override;
    HRESULT STDMETHODCALLTYPE ExtractChildByIndex(LONG index, IOrvalexXml** child) override;
    HRESULT STDMETHODCALLTYPE ExtractChildByName(BSTR Tag, BSTR attrName, BSTR attrValue,
                                                 IOrvalexXml** child) override;
    HRESULT STDMETHODCALLTYPE NumChildrenHavingTag(BSTR Tag, LONG* retval) override;
    HRESULT STDMETHODCALLTYPE GetNthChildWithTag(BSTR Tag, LONG n, IOrvalexXml** child) override;
    HRESULT STDMETHODCALLTYPE NewChild(BSTR Tag, BSTR Content, IOrvalexXml** child) override;
    HRESULT STDMETHODCALLTYPE FindOrAddNewChild(BSTR Tag, IOrvalexXml** child) override;
    HRESULT STDMETHODCALLTYPE SearchForTag(IOrvalexXml* after, BSTR Tag,
                                           IOrvalexXml** node) override;
    HRESULT STDMETHODCALLTYPE SearchForContent(IOrvalexXml* after, BSTR Tag, BSTR contentPattern,
                                               IOrvalexXml** node) override;
    HRESULT STDMETHODCALLTYPE SearchAllForContent(IOrvalexXml* after, BSTR contentPattern,
                                                  IOrvalexXml** node) override;
    HRESULT STDMETHODCALLTYPE SearchForAttribute(IOrvalexXml* after, BSTR Tag, BSTR attr,
                                                 BSTR valuePattern, IOrvalexXml** node) override;
    HRESULT STDMETHODCALLTYPE GetParent(IOrvalexXml** parent) override;
    HRESULT STDMETHODCALLTYPE get_AutoFix(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE put_AutoFix(LONG value) override;
    HRESULT STDMETHODCALLTYPE Clear() override;
    HRESULT STDMETHODCALLTYPE FirstChild(IOrvalexXml** child) override;
    HRESULT STDMETHODCALLTYPE LastChild(IOrvalexXml** child) override;
    HRESULT STDMETHODCALLTYPE NextSibling(IOrvalexXml** sibling) override;
    HRESULT STDMETHODCALLTYPE PreviousSibling(IOrvalexXml** sibling) override;
    HRESULT STDMETHODCALLTYPE get_TreeId(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE GetChildWithTag(BSTR Tag, IOrvalexXml** child) override;
    HRESULT STDMETHODCALLTYPE get_Standalone(BSTR* pVal) override;
    HRESULT STDMETHODCALLTYPE put_Standalone(BSTR value) override;
    HRESULT STDMETHODCALLTYPE get_Encoding(BSTR* pVal) override;
    HRESULT STDMETHODCALLTYPE put_Encoding(BSTR value) override;
    HRESULT STDMETHODCALLTYPE GetRoot(IOrvalexXml** root) override;
    HRESULT STDMETHODCALLTYPE SaveXmlLog(BSTR fileName) override;
    HRESULT STDMETHODCALLTYPE ConvertToEncoding(BSTR Encoding, LONG* success) override;
    HRESULT STDMETHODCALLTYPE HttpPost(BSTR url, IOrvalexXml** response) override;
    HRESULT STDMETHODCALLTYPE CompressSubtree() override;
    HRESULT STDMETHODCALLTYPE CompressNode() override;
    HRESULT STDMETHODCALLTYPE DecompressSubtree() override;
    HRESULT STDMETHODCALLTYPE DecompressNode() override;
    HRESULT STDMETHODCALLTYPE EncryptNode(BSTR password) override;
    HRESULT STDMETHODCALLTYPE DecryptNode(BSTR password) override;
    HRESULT STDMETHODCALLTYPE get_HttpParamName(BSTR* pVal) override;
    HRESULT STDMETHODCALLTYPE put_HttpParamName(BSTR value) override;
    HRESULT STDMETHODCALLTYPE get_ErrorLogHtml(BSTR* pVal) override;
    HRESULT STDMETHODCALLTYPE get_ErrorLogXml(BSTR* pVal) override;
    HRESULT STDMETHODCALLTYPE get_ErrorLogText(BSTR* pVal) override;
    HRESULT STDMETHODCALLTYPE ErrorLogClear() override;
    HRESULT STDMETHODCALLTYPE GetChild2(LONG index, LONG* found) override;
    HRESULT STDMETHODCALLTYPE FindChild2(BSTR Tag, LONG* found) override;
    HRESULT STDMETHODCALLTYPE RemoveFromTree() override;
    HRESULT STDMETHODCALLTYPE GetParent2(LONG* found) override;
    HRESULT STDMETHODCALLTYPE FirstChild2(LONG* found) override;
    HRESULT STDMETHODCALLTYPE LastChild2(LONG* found) override;
    HRESULT STDMETHODCALLTYPE NextSibling2(LONG* found) override;
    HRESULT STDMETHODCALLTYPE PreviousSibling2(LONG* found) override;
    HRESULT STDMETHODCALLTYPE GetRoot2() override;
    HRESULT STDMETHODCALLTYPE QEncodeContent(BSTR charset, VARIANT Content) override;
    HRESULT STDMETHODCALLTYPE BEncodeContent(BSTR charset, VARIANT Content) override;
    HRESULT STDMETHODCALLTYPE UpdateAttribute(BSTR name, BSTR value) override;
    HRESULT STDMETHODCALLTYPE DecodeContent(VARIANT* Content) override;
    HRESULT STDMETHODCALLTYPE SetBinaryContent(LONG zipFlag, LONG encryptFlag, BSTR password,
                                               VARIANT Content) override;
    HRESULT STDMETHODCALLTYPE GetBinaryContent(LONG unzipFlag, LONG decryptFlag, BSTR password,
                                               VARIANT* Content) override;
    HRESULT STDMETHODCALLTYPE FindChild(BSTR Tag, IOrvalexXml** child) override;
    HRESULT STDMETHODCALLTYPE NewChild2(BSTR Tag, BSTR Content) override;
    HRESULT STDMETHODCALLTYPE SortByTag(LONG ascending) override;
    HRESULT STDMETHODCALLTYPE SortByContent(LONG ascending) override;
    HRESULT STDMETHODCALLTYPE SortByAttribute(BSTR attrName, LONG ascending) override;
    HRESULT STDMETHODCALLTYPE SortRecordsByContent(BSTR sortTag, LONG ascending) override;
    HRESULT STDMETHODCALLTYPE SortRecordsByAttribute(BSTR sortTag, BSTR attrName,
                                                     LONG ascending) override;
    HRESULT STDMETHODCALLTYPE FindNextRecord(BSTR Tag, BSTR contentPattern,
                                             IOrvalexXml** node) override;

    // IOrvalexXml2 (xpath_members.cpp)
    HRESULT STDMETHODCALLTYPE SelectNodes(BSTR xpath, IOrvalexXmlNodeList** nodes) override;
    HRESULT STDMETHODCALLTYPE SelectSingleNode(BSTR xpath, VARIANT* node) override;
    HRESULT STDMETHODCALLTYPE EvaluateXPath(BSTR xpath, VARIANT* value) override;

  private:
    COrvalexXml();
    // An object that holds node (not null) from the start.
    explicit COrvalexXml(TreeNode* node);
    ~COrvalexXml() override;

    // The call protocol of one member call, whose context is named after the
    // member (com/member_call.h).
    MemberCall memberCall(const char* context) { return MemberCall(m_log, m_errorInfo, context); }

    // Navigation, structure and search: the failure of an out-of-range child
    // index (error "No child at this index" with data "index"), and the end
    // of a search that found node (or nothing).
    HRESULT failNoChildAtIndex(MemberCall& call, LONG index);
    HRESULT finishSearch(MemberCall& call, TreeNode* found, IOrvalexXml** node);
    // Compiles and evaluates an expression with the held node as context;
    // false after logging why not into the call's open context.
    bool runXPath(MemberCall& call, BSTR text, xpath::Value& out);

    std::atomic<ULONG> m_refCount{1};
    EventSinks m_percentDoneSinks;
    FireComEvent* m_eventTarget;
    Logger m_log;
    RichErrorInfo m_errorInfo;
    bool m_validatingParser = false;
    bool m_autoFix = false;
    TreeNode* m_node = nullptr;
    // The form field HttpPost sends the document in: "xml" until set.
    std::unique_ptr<StringBuffer> m_httpParamName;
    const char* httpParamName() const {
        return m_httpParamName ? m_httpParamName->getString() : "xml";
    }

    // COM shell: the controlling unknown when aggregated, the inner unknown,
    // and the connection points and control interfaces, made on first use.
    IUnknown* controllingUnknown();
    IUnknown* m_outer = nullptr;
    InnerUnknown<COrvalexXml> m_inner{this};
    std::unique_ptr<ConnectionPointContainer> m_connectionPoints;
    std::unique_ptr<ControlObject> m_control;
};
