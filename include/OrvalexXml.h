// OrvalexXml.h: the interfaces and identifiers of the OrvalexXml component,
// laid out as MIDL generates them from the type library ORVALEXXMLLib, so that
// a client written for the Windows component compiles unchanged. `long` of the
// type library is the 32-bit LONG here on every platform.
#pragma once

#include <oleauto.h>
#include <windows.h>

#ifdef __cplusplus
extern "C" {
#endif
extern const IID LIBID_ORVALEXXMLLib;
extern const IID IID_IOrvalexXml;
extern const IID DIID__IOrvalexXmlEvents;
extern const IID IID_IXmlFactory;
extern const CLSID CLSID_OrvalexXml;
extern const CLSID CLSID_XmlFactory;
#ifdef __cplusplus
}
#endif

#ifdef __cplusplus

struct IOrvalexXml;

// IOrvalexXml: the node object. Slots 0 to 6 are IUnknown and IDispatch.
struct IOrvalexXml : public IDispatch {
  public:
    // slot 7, [id(1)][propget] Version
    virtual HRESULT STDMETHODCALLTYPE get_Version(/* [retval][out] */ BSTR* pVal) = 0;
    // slot 8, [id(4)][propget] NumAttributes
    virtual HRESULT STDMETHODCALLTYPE get_NumAttributes(/* [retval][out] */ LONG* pVal) = 0;
    // slot 9, [id(5)][propget] Tag
    virtual HRESULT STDMETHODCALLTYPE get_Tag(/* [retval][out] */ BSTR* pVal) = 0;
    // slot 10, [id(5)][propput] Tag
    virtual HRESULT STDMETHODCALLTYPE put_Tag(/* [in] */ BSTR value) = 0;
    // slot 11, [id(6)][propget] Content
    virtual HRESULT STDMETHODCALLTYPE get_Content(/* [retval][out] */ BSTR* pVal) = 0;
    // slot 12, [id(6)][propput] Content
    virtual HRESULT STDMETHODCALLTYPE put_Content(/* [in] */ BSTR value) = 0;
    // slot 13, [id(7)][propget] NumChildren
    virtual HRESULT STDMETHODCALLTYPE get_NumChildren(/* [retval][out] */ LONG* pVal) = 0;
    // slot 14, [id(8)][propget] ValidatingParser
    virtual HRESULT STDMETHODCALLTYPE get_ValidatingParser(/* [retval][out] */ LONG* pVal) = 0;
    // slot 15, [id(8)][propput] ValidatingParser
    virtual HRESULT STDMETHODCALLTYPE put_ValidatingParser(/* [in] */ LONG value) = 0;
    // slot 16, [id(9)][propget] Cdata
    virtual HRESULT STDMETHODCALLTYPE get_Cdata(/* [retval][out] */ LONG* pVal) = 0;
    // slot 17, [id(9)][propput] Cdata
    virtual HRESULT STDMETHODCALLTYPE put_Cdata(/* [in] */ LONG value) = 0;
    // slot 18, [id(10)] LoadXml
    virtual HRESULT STDMETHODCALLTYPE LoadXml(/* [in] */ BSTR xmlData,
                                              /* [retval][out] */ LONG* success) = 0;
    // slot 19, [id(11)] LoadXmlFile
    virtual HRESULT STDMETHODCALLTYPE LoadXmlFile(/* [in] */ BSTR fileName,
                                                  /* [retval][out] */ LONG* success) = 0;
    // slot 20, [id(12)] SaveXml
    virtual HRESULT STDMETHODCALLTYPE SaveXml(/* [in] */ BSTR fileName) = 0;
    // slot 21, [id(13)] GetXml
    virtual HRESULT STDMETHODCALLTYPE GetXml(/* [retval][out] */ BSTR* xmlData) = 0;
    // slot 22, [id(14)] AppendToContent
    virtual HRESULT STDMETHODCALLTYPE AppendToContent(/* [in] */ BSTR str) = 0;
    // slot 23, [id(15)] AddAttribute
    virtual HRESULT STDMETHODCALLTYPE AddAttribute(/* [in] */ BSTR name, /* [in] */ BSTR value) = 0;
    // slot 24, [id(16)] RemoveAttribute
    virtual HRESULT STDMETHODCALLTYPE RemoveAttribute(/* [in] */ BSTR name) = 0;
    // slot 25, [id(17)] RemoveAllAttributes
    virtual HRESULT STDMETHODCALLTYPE RemoveAllAttributes() = 0;
    // slot 26, [id(18)] GetAttributeName
    virtual HRESULT STDMETHODCALLTYPE GetAttributeName(/* [in] */ LONG index,
                                                       /* [retval][out] */ BSTR* name) = 0;
    // slot 27, [id(19)] GetAttributeValue
    virtual HRESULT STDMETHODCALLTYPE GetAttributeValue(/* [in] */ LONG index,
                                                        /* [retval][out] */ BSTR* value) = 0;
    // slot 28, [id(20)] GetAttrValue
    virtual HRESULT STDMETHODCALLTYPE GetAttrValue(/* [in] */ BSTR name,
                                                   /* [retval][out] */ BSTR* value) = 0;
    // slot 29, [id(21)] HasAttrWithValue
    virtual HRESULT STDMETHODCALLTYPE HasAttrWithValue(/* [in] */ BSTR name, /* [in] */ BSTR value,
                                                       /* [retval][out] */ LONG* retval) = 0;
    // slot 30, [id(22)] SwapNode
    virtual HRESULT STDMETHODCALLTYPE SwapNode(/* [in] */ IOrvalexXml* node) = 0;
    // slot 31, [id(23)] SwapTree
    virtual HRESULT STDMETHODCALLTYPE SwapTree(/* [in] */ IOrvalexXml* tree) = 0;
    // slot 32, [id(24)] AddChildTree
    virtual HRESULT STDMETHODCALLTYPE AddChildTree(/* [in] */ IOrvalexXml* tree) = 0;
    // slot 33, [id(25)] GetChild
    virtual HRESULT STDMETHODCALLTYPE GetChild(/* [in] */ LONG index,
                                               /* [retval][out] */ IOrvalexXml** child) = 0;
    // slot 34, [id(26)] ExtractChildByIndex
    virtual HRESULT STDMETHODCALLTYPE
    ExtractChildByIndex(/* [in] */ LONG index, /* [retval][out] */ IOrvalexXml** child) = 0;
    // slot 35, [id(27)] ExtractChildByName
    virtual HRESULT STDMETHODCALLTYPE
    ExtractChildByName(/* [in] */ BSTR Tag, /* [in] */ BSTR attrName, /* [in] */ BSTR attrValue,
                       /* [retval][out] */ IOrvalexXml** child) = 0;
    // slot 36, [id(28)] NumChildrenHavingTag
    virtual HRESULT STDMETHODCALLTYPE NumChildrenHavingTag(/* [in] */ BSTR Tag,
                                                           /* [retval][out] */ LONG* retval) = 0;
    // slot 37, [id(29)] GetNthChildWithTag
    virtual HRESULT STDMETHODCALLTYPE GetNthChildWithTag(
        /* [in] */ BSTR Tag, /* [in] */ LONG n, /* [retval][out] */ IOrvalexXml** child) = 0;
    // slot 38, [id(30)] NewChild
    virtual HRESULT STDMETHODCALLTYPE NewChild(/* [in] */ BSTR Tag, /* [in] */ BSTR Content,
                                               /* [retval][out] */ IOrvalexXml** child) = 0;
    // slot 39, [id(31)] FindOrAddNewChild
    virtual HRESULT STDMETHODCALLTYPE
    FindOrAddNewChild(/* [in] */ BSTR Tag, /* [retval][out] */ IOrvalexXml** child) = 0;
    // slot 40, [id(32)] SearchForTag
    virtual HRESULT STDMETHODCALLTYPE SearchForTag(/* [in] */ IOrvalexXml* after,
                                                   /* [in] */ BSTR Tag,
                                                   /* [retval][out] */ IOrvalexXml** node) = 0;
    // slot 41, [id(33)] SearchForContent
    virtual HRESULT STDMETHODCALLTYPE SearchForContent(/* [in] */ IOrvalexXml* after,
                                                       /* [in] */ BSTR Tag,
                                                       /* [in] */ BSTR contentPattern,
                                                       /* [retval][out] */ IOrvalexXml** node) = 0;
    // slot 42, [id(34)] SearchAllForContent
    virtual HRESULT STDMETHODCALLTYPE
    SearchAllForContent(/* [in] */ IOrvalexXml* after, /* [in] */ BSTR contentPattern,
                        /* [retval][out] */ IOrvalexXml** node) = 0;
    // slot 43, [id(35)] SearchForAttribute
    virtual HRESULT STDMETHODCALLTYPE
    SearchForAttribute(/* [in] */ IOrvalexXml* after, /* [in] */ BSTR Tag, /* [in] */ BSTR attr,
                       /* [in] */ BSTR valuePattern, /* [retval][out] */ IOrvalexXml** node) = 0;
    // slot 44, [id(36)] GetParent
    virtual HRESULT STDMETHODCALLTYPE GetParent(/* [retval][out] */ IOrvalexXml** parent) = 0;
    // slot 45, [id(37)][propget] AutoFix
    virtual HRESULT STDMETHODCALLTYPE get_AutoFix(/* [retval][out] */ LONG* pVal) = 0;
    // slot 46, [id(37)][propput] AutoFix
    virtual HRESULT STDMETHODCALLTYPE put_AutoFix(/* [in] */ LONG value) = 0;
    // slot 47, [id(38)] Clear
    virtual HRESULT STDMETHODCALLTYPE Clear() = 0;
    // slot 48, [id(39)] FirstChild
    virtual HRESULT STDMETHODCALLTYPE FirstChild(/* [retval][out] */ IOrvalexXml** child) = 0;
    // slot 49, [id(40)] LastChild
    virtual HRESULT STDMETHODCALLTYPE LastChild(/* [retval][out] */ IOrvalexXml** child) = 0;
    // slot 50, [id(41)] NextSibling
    virtual HRESULT STDMETHODCALLTYPE NextSibling(/* [retval][out] */ IOrvalexXml** sibling) = 0;
    // slot 51, [id(42)] PreviousSibling
    virtual HRESULT STDMETHODCALLTYPE
    PreviousSibling(/* [retval][out] */ IOrvalexXml** sibling) = 0;
    // slot 52, [id(43)][propget] TreeId
    virtual HRESULT STDMETHODCALLTYPE get_TreeId(/* [retval][out] */ LONG* pVal) = 0;
    // slot 53, [id(44)] GetChildWithTag
    virtual HRESULT STDMETHODCALLTYPE GetChildWithTag(/* [in] */ BSTR Tag,
                                                      /* [retval][out] */ IOrvalexXml** child) = 0;
    // slot 54, [id(45)][propget] Standalone
    virtual HRESULT STDMETHODCALLTYPE get_Standalone(/* [retval][out] */ BSTR* pVal) = 0;
    // slot 55, [id(45)][propput] Standalone
    virtual HRESULT STDMETHODCALLTYPE put_Standalone(/* [in] */ BSTR value) = 0;
    // slot 56, [id(46)][propget] Encoding
    virtual HRESULT STDMETHODCALLTYPE get_Encoding(/* [retval][out] */ BSTR* pVal) = 0;
    // slot 57, [id(46)][propput] Encoding
    virtual HRESULT STDMETHODCALLTYPE put_Encoding(/* [in] */ BSTR value) = 0;
    // slot 58, [id(47)] GetRoot
    virtual HRESULT STDMETHODCALLTYPE GetRoot(/* [retval][out] */ IOrvalexXml** root) = 0;
    // slot 59, [id(48)] SaveXmlLog
    virtual HRESULT STDMETHODCALLTYPE SaveXmlLog(/* [in] */ BSTR fileName) = 0;
    // slot 60, [id(49)] ConvertToEncoding
    virtual HRESULT STDMETHODCALLTYPE ConvertToEncoding(/* [in] */ BSTR Encoding,
                                                        /* [retval][out] */ LONG* success) = 0;
    // slot 61, [id(50)] HttpPost
    virtual HRESULT STDMETHODCALLTYPE HttpPost(/* [in] */ BSTR url,
                                               /* [retval][out] */ IOrvalexXml** response) = 0;
    // slot 62, [id(51)] CompressSubtree
    virtual HRESULT STDMETHODCALLTYPE CompressSubtree() = 0;
    // slot 63, [id(52)] CompressNode
    virtual HRESULT STDMETHODCALLTYPE CompressNode() = 0;
    // slot 64, [id(53)] DecompressSubtree
    virtual HRESULT STDMETHODCALLTYPE DecompressSubtree() = 0;
    // slot 65, [id(54)] DecompressNode
    virtual HRESULT STDMETHODCALLTYPE DecompressNode() = 0;
    // slot 66, [id(55)] EncryptNode
    virtual HRESULT STDMETHODCALLTYPE EncryptNode(/* [in] */ BSTR password) = 0;
    // slot 67, [id(56)] DecryptNode
    virtual HRESULT STDMETHODCALLTYPE DecryptNode(/* [in] */ BSTR password) = 0;
    // slot 68, [id(59)][propget] HttpParamName
    virtual HRESULT STDMETHODCALLTYPE get_HttpParamName(/* [retval][out] */ BSTR* pVal) = 0;
    // slot 69, [id(59)][propput] HttpParamName
    virtual HRESULT STDMETHODCALLTYPE put_HttpParamName(/* [in] */ BSTR value) = 0;
    // slot 70, [id(60)][propget] ErrorLogHtml
    virtual HRESULT STDMETHODCALLTYPE get_ErrorLogHtml(/* [retval][out] */ BSTR* pVal) = 0;
    // slot 71, [id(61)][propget] ErrorLogXml
    virtual HRESULT STDMETHODCALLTYPE get_ErrorLogXml(/* [retval][out] */ BSTR* pVal) = 0;
    // slot 72, [id(62)][propget] ErrorLogText
    virtual HRESULT STDMETHODCALLTYPE get_ErrorLogText(/* [retval][out] */ BSTR* pVal) = 0;
    // slot 73, [id(63)] ErrorLogClear
    virtual HRESULT STDMETHODCALLTYPE ErrorLogClear() = 0;
    // slot 74, [id(64)] GetChild2
    virtual HRESULT STDMETHODCALLTYPE GetChild2(/* [in] */ LONG index,
                                                /* [retval][out] */ LONG* found) = 0;
    // slot 75, [id(65)] FindChild2
    virtual HRESULT STDMETHODCALLTYPE FindChild2(/* [in] */ BSTR Tag,
                                                 /* [retval][out] */ LONG* found) = 0;
    // slot 76, [id(66)] RemoveFromTree
    virtual HRESULT STDMETHODCALLTYPE RemoveFromTree() = 0;
    // slot 77, [id(67)] GetParent2
    virtual HRESULT STDMETHODCALLTYPE GetParent2(/* [retval][out] */ LONG* found) = 0;
    // slot 78, [id(68)] FirstChild2
    virtual HRESULT STDMETHODCALLTYPE FirstChild2(/* [retval][out] */ LONG* found) = 0;
    // slot 79, [id(69)] LastChild2
    virtual HRESULT STDMETHODCALLTYPE LastChild2(/* [retval][out] */ LONG* found) = 0;
    // slot 80, [id(70)] NextSibling2
    virtual HRESULT STDMETHODCALLTYPE NextSibling2(/* [retval][out] */ LONG* found) = 0;
    // slot 81, [id(71)] PreviousSibling2
    virtual HRESULT STDMETHODCALLTYPE PreviousSibling2(/* [retval][out] */ LONG* found) = 0;
    // slot 82, [id(72)] GetRoot2
    virtual HRESULT STDMETHODCALLTYPE GetRoot2() = 0;
    // slot 83, [id(73)] QEncodeContent
    virtual HRESULT STDMETHODCALLTYPE QEncodeContent(/* [in] */ BSTR charset,
                                                     /* [in] */ VARIANT Content) = 0;
    // slot 84, [id(74)] BEncodeContent
    virtual HRESULT STDMETHODCALLTYPE BEncodeContent(/* [in] */ BSTR charset,
                                                     /* [in] */ VARIANT Content) = 0;
    // slot 85, [id(75)] UpdateAttribute
    virtual HRESULT STDMETHODCALLTYPE UpdateAttribute(/* [in] */ BSTR name,
                                                      /* [in] */ BSTR value) = 0;
    // slot 86, [id(76)] DecodeContent
    virtual HRESULT STDMETHODCALLTYPE DecodeContent(/* [retval][out] */ VARIANT* Content) = 0;
    // slot 87, [id(77)] SetBinaryContent
    virtual HRESULT STDMETHODCALLTYPE SetBinaryContent(/* [in] */ LONG zipFlag,
                                                       /* [in] */ LONG encryptFlag,
                                                       /* [in] */ BSTR password,
                                                       /* [in] */ VARIANT Content) = 0;
    // slot 88, [id(78)] GetBinaryContent
    virtual HRESULT STDMETHODCALLTYPE GetBinaryContent(/* [in] */ LONG unzipFlag,
                                                       /* [in] */ LONG decryptFlag,
                                                       /* [in] */ BSTR password,
                                                       /* [retval][out] */ VARIANT* Content) = 0;
    // slot 89, [id(79)] FindChild
    virtual HRESULT STDMETHODCALLTYPE FindChild(/* [in] */ BSTR Tag,
                                                /* [retval][out] */ IOrvalexXml** child) = 0;
    // slot 90, [id(80)] NewChild2
    virtual HRESULT STDMETHODCALLTYPE NewChild2(/* [in] */ BSTR Tag, /* [in] */ BSTR Content) = 0;
    // slot 91, [id(81)] SortByTag
    virtual HRESULT STDMETHODCALLTYPE SortByTag(/* [in] */ LONG ascending) = 0;
    // slot 92, [id(82)] SortByContent
    virtual HRESULT STDMETHODCALLTYPE SortByContent(/* [in] */ LONG ascending) = 0;
    // slot 93, [id(83)] SortByAttribute
    virtual HRESULT STDMETHODCALLTYPE SortByAttribute(/* [in] */ BSTR attrName,
                                                      /* [in] */ LONG ascending) = 0;
    // slot 94, [id(84)] SortRecordsByContent
    virtual HRESULT STDMETHODCALLTYPE SortRecordsByContent(/* [in] */ BSTR sortTag,
                                                           /* [in] */ LONG ascending) = 0;
    // slot 95, [id(85)] SortRecordsByAttribute
    virtual HRESULT STDMETHODCALLTYPE SortRecordsByAttribute(/* [in] */ BSTR sortTag,
                                                             /* [in] */ BSTR attrName,
                                                             /* [in] */ LONG ascending) = 0;
    // slot 96, [id(86)] FindNextRecord
    virtual HRESULT STDMETHODCALLTYPE FindNextRecord(/* [in] */ BSTR Tag,
                                                     /* [in] */ BSTR contentPattern,
                                                     /* [retval][out] */ IOrvalexXml** node) = 0;
};

// _IOrvalexXmlEvents: the event dispinterface (DispID 1: ParsePercentDone(long percentDone)).
struct _IOrvalexXmlEvents : public IDispatch {};

// IXmlFactory: slot 7, DispID 1.
struct IXmlFactory : public IDispatch {
  public:
    virtual HRESULT STDMETHODCALLTYPE NewXml(/* [retval][out] */ IOrvalexXml** root) = 0;
};

#endif  // __cplusplus

// --- XPath selection ----------------------------------------------------------
// IOrvalexXml2 derives from IOrvalexXml and adds XPath 1.0 selection over the
// node's tree; the node object answers QueryInterface for it, and its
// IDispatch reaches the new members by name. IOrvalexXmlNodeList holds the
// selected nodes in document order: an element as a node object, an
// attribute as its value, a text node as its text.
#ifdef __cplusplus
extern "C" {
#endif
extern const IID IID_IOrvalexXml2;
extern const IID IID_IOrvalexXmlNodeList;
#ifdef __cplusplus
}
#endif

#ifdef __cplusplus

// IOrvalexXmlNodeList: slots 0 to 6 are IUnknown and IDispatch.
struct IOrvalexXmlNodeList : public IDispatch {
  public:
    // slot 7, [id(0)] Item: the node at index (0-based): VT_DISPATCH for an
    // element (an IOrvalexXml), VT_BSTR for an attribute's value or a text.
    virtual HRESULT STDMETHODCALLTYPE Item(/* [in] */ LONG index,
                                           /* [retval][out] */ VARIANT* result) = 0;
    // slot 8, [id(1)][propget] Count
    virtual HRESULT STDMETHODCALLTYPE get_Count(/* [retval][out] */ LONG* pVal) = 0;
    // slot 9, [id(2)] ItemName: an element's tag, an attribute's name,
    // "#text" for a text node.
    virtual HRESULT STDMETHODCALLTYPE ItemName(/* [in] */ LONG index,
                                               /* [retval][out] */ BSTR* name) = 0;
    // slot 10, [id(-4)][propget] _NewEnum: an IEnumVARIANT over the items.
    virtual HRESULT STDMETHODCALLTYPE get__NewEnum(/* [retval][out] */ IUnknown** pVal) = 0;
};

// IOrvalexXml2: slots 0 to 96 are IOrvalexXml's.
struct IOrvalexXml2 : public IOrvalexXml {
  public:
    // slot 97, [id(87)] SelectNodes
    virtual HRESULT STDMETHODCALLTYPE
    SelectNodes(/* [in] */ BSTR xpath,
                /* [retval][out] */ IOrvalexXmlNodeList** nodes) = 0;
    // slot 98, [id(88)] SelectSingleNode: the first selected node as Item
    // gives it; a null VT_DISPATCH (Nothing) when none.
    virtual HRESULT STDMETHODCALLTYPE SelectSingleNode(/* [in] */ BSTR xpath,
                                                       /* [retval][out] */ VARIANT* node) = 0;
    // slot 99, [id(89)] EvaluateXPath: VT_R8, VT_BSTR, VT_BOOL, or VT_DISPATCH
    // (an IOrvalexXmlNodeList) for a node-set.
    virtual HRESULT STDMETHODCALLTYPE EvaluateXPath(/* [in] */ BSTR xpath,
                                                    /* [retval][out] */ VARIANT* value) = 0;
};

#endif  // __cplusplus
