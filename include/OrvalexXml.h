// OrvalexXml.h: the interfaces and identifiers of the OrvalexXml component,
// laid out as MIDL generates them from the type library ORVALEXXMLLib, so that
// a client written for the Windows component compiles unchanged, in C++ or in
// C (C11; or C++ with CINTERFACE defined), where each interface is a struct
// holding lpVtbl and every member has its call macro:
//     IOrvalexXml_LoadXml(node, text, &success);
// `long` of the type library is the 32-bit LONG here on every platform. The C
// forms are written by scripts/c_interfaces.py from the C++ declarations.
#pragma once

// windows.h first: on Windows, oleauto.h needs the base types it declares.
// clang-format off
#include <windows.h>
#include <oleauto.h>
// clang-format on

#ifdef __cplusplus
extern "C" {
#endif
// In C++ a const object at file scope has internal linkage unless it is declared extern, and
// extern "C" lets C and C++ sources share the same objects. These are declarations only, so a
// program that uses one must also link its single definition. IID and CLSID are both typedef names
// for the GUID structure, which is why a library identifier can be typed as IID here, and why the
// compiler does not notice when one identifier is passed in place of another.
extern const IID LIBID_ORVALEXXMLLib;
// This goes with an IOrvalexXml pointer in QueryInterface. The result comes back through a void**,
// so nothing checks that the identifier and the pointer type belong together. A wrong pair
// compiles, and its calls then go through the wrong slots.
extern const IID IID_IOrvalexXml;
// DIID marks the identifier of a dispinterface. Its events have no table slots of their own, so
// this identifier serves to look up the connection point and to answer the sink's QueryInterface,
// while the events themselves arrive through Invoke.
extern const IID DIID__IOrvalexXmlEvents;
extern const IID IID_IXmlFactory;
// The two CLSID values name classes and the IID values above name interfaces. CoCreateInstance
// takes one of each, the class to create first and the interface wanted from it later in the list.
// Because both have the same underlying type, swapping them is found only when the call fails at
// run time.
extern const CLSID CLSID_OrvalexXml;
extern const CLSID CLSID_XmlFactory;
#ifdef __cplusplus
}
#endif

// The names are declared before any interface body because the bodies use them as pointers:
// members of IOrvalexXml take and return IOrvalexXml, and the factory returns it too. A pointer to
// an incomplete struct is enough for a declaration. In C the typedef also lets the name be written
// without the word struct.
typedef struct IOrvalexXml IOrvalexXml;
typedef struct _IOrvalexXmlEvents _IOrvalexXmlEvents;
typedef struct IXmlFactory IXmlFactory;

// IOrvalexXml: the node object. Slots 0 to 6 are IUnknown and IDispatch.
#if defined(__cplusplus) && !defined(CINTERFACE)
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
#else
// This repeats the typedef near the top of the header. C++ accepts an identical typedef twice, and
// C does so since C11, while C99 rejects it. That is why the C form needs a C11 compiler.
typedef struct IOrvalexXml IOrvalexXml;
// The order of these pointers is the binary contract. The table has 97 entries, slots 0 to 96, in
// the order in which the C++ form declares its virtual methods, with the seven from IUnknown and
// IDispatch in front. Adding, removing or moving an entry shifts the ones after it, and a client
// would then call a different method without any compile error. The two forms must therefore be
// changed together, and a published interface is extended by deriving a new one.
typedef struct IOrvalexXmlVtbl {
    /* IUnknown */
    HRESULT(STDMETHODCALLTYPE* QueryInterface)(IOrvalexXml* This, REFIID riid, void** ppvObject);
    // AddRef and Release return a ULONG count, not an HRESULT, so SUCCEEDED and FAILED mean
    // nothing on their result. The count is meant for diagnostics, and program logic should not
    // depend on it.
    ULONG(STDMETHODCALLTYPE* AddRef)(IOrvalexXml* This);
    // Each reference obtained from QueryInterface, AddRef or an interface out parameter is
    // balanced by one Release. The pointer must not be used after the caller's last Release, since
    // the object may have been destroyed by it.
    ULONG(STDMETHODCALLTYPE* Release)(IOrvalexXml* This);
    /* IDispatch */
    HRESULT(STDMETHODCALLTYPE* GetTypeInfoCount)(IOrvalexXml* This, UINT* pctinfo);
    // The return type and name stand on one line and the parameter list on the next, but it is one
    // member declaration. The same split is used below where a declaration is too long for the
    // line. The ITypeInfo handed back carries a reference that the caller releases.
    HRESULT(STDMETHODCALLTYPE* GetTypeInfo)
    (IOrvalexXml* This, UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo);
    // Late-bound callers turn a member name into its DISPID here and pass that to Invoke. For
    // example, the name "AddAttribute" with cNames 1 stands for DISPID 15 in this interface,
    // although the method sits in slot 23. DISPIDs and slot numbers are separate numberings and
    // cannot stand in for one another.
    HRESULT(STDMETHODCALLTYPE* GetIDsOfNames)
    (IOrvalexXml* This, REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid, DISPID* rgDispId);
    // The arguments in pDispParams are stored last to first. For AddAttribute(name, value),
    // rgvarg[0] holds the value and rgvarg[1] the name, with cArgs 2. A [retval] parameter is not
    // among them and comes back through pVarResult. A property's getter and setter share one
    // DISPID, so wFlags has to tell them apart: DISPID 5 is get_Tag for a property get and put_Tag
    // for a property put.
    HRESULT(STDMETHODCALLTYPE* Invoke)
    (IOrvalexXml* This, DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags,
     DISPPARAMS* pDispParams, VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr);
    /* IOrvalexXml */
    HRESULT(STDMETHODCALLTYPE* get_Version)(IOrvalexXml* This, BSTR* pVal);
    // This is slot 8 but DISPID 4, as DISPIDs 2 and 3 belong to no member here. The 90 members in
    // slots 7 to 96 use 82 DISPIDs: eight properties have a getter and a setter under one number,
    // and 2, 3, 57 and 58 are left out of the range 1 to 86. So a DISPID cannot be computed from a
    // slot by a fixed offset.
    HRESULT(STDMETHODCALLTYPE* get_NumAttributes)(IOrvalexXml* This, LONG* pVal);
    // By COM's rules a BSTR that comes back through an out parameter belongs to the caller, who
    // releases it with SysFreeString. Reusing the same variable for a second call without freeing
    // it first leaks the first string.
    HRESULT(STDMETHODCALLTYPE* get_Tag)(IOrvalexXml* This, BSTR* pVal);
    // An [in] BSTR stays the property of the caller, who frees it after the call. BSTR is a plain
    // wide character pointer to the compiler, so an L"..." literal may be accepted, but it lacks
    // the length stored in front of a real BSTR. Allocate the argument with SysAllocString or
    // SysAllocStringLen.
    HRESULT(STDMETHODCALLTYPE* put_Tag)(IOrvalexXml* This, BSTR value);
    HRESULT(STDMETHODCALLTYPE* get_Content)(IOrvalexXml* This, BSTR* pVal);
    // The getter and the setter of a property occupy neighbouring slots, here 11 and 12, and
    // differ only in whether they take a BSTR or a pointer to one.
    HRESULT(STDMETHODCALLTYPE* put_Content)(IOrvalexXml* This, BSTR value);
    HRESULT(STDMETHODCALLTYPE* get_NumChildren)(IOrvalexXml* This, LONG* pVal);
    // Flags in this interface are LONG, 32 bits wide, and not VARIANT_BOOL, which has 16. Passing
    // the address of a VARIANT_BOOL through a cast would let the method write two bytes past the
    // variable. The same holds for Cdata, AutoFix and the success, retval and found results below.
    HRESULT(STDMETHODCALLTYPE* get_ValidatingParser)(IOrvalexXml* This, LONG* pVal);
    HRESULT(STDMETHODCALLTYPE* put_ValidatingParser)(IOrvalexXml* This, LONG value);
    HRESULT(STDMETHODCALLTYPE* get_Cdata)(IOrvalexXml* This, LONG* pVal);
    HRESULT(STDMETHODCALLTYPE* put_Cdata)(IOrvalexXml* This, LONG value);
    // There are two results to look at: the HRESULT of the call and the LONG behind success. Test
    // the HRESULT first, since out values are meaningful only when the call succeeded, and then
    // the flag. A caller that tests only the HRESULT ignores what the flag reports.
    HRESULT(STDMETHODCALLTYPE* LoadXml)(IOrvalexXml* This, BSTR xmlData, LONG* success);
    HRESULT(STDMETHODCALLTYPE* LoadXmlFile)(IOrvalexXml* This, BSTR fileName, LONG* success);
    // Unlike the two load methods this one has no success parameter, so the HRESULT is the only
    // report of a failed save and should not be dropped.
    HRESULT(STDMETHODCALLTYPE* SaveXml)(IOrvalexXml* This, BSTR fileName);
    // The document comes back as a BSTR, that is, as UTF-16 text owned by the caller. A BSTR
    // carries its own length, so SysStringLen gives the size without scanning for the terminator.
    HRESULT(STDMETHODCALLTYPE* GetXml)(IOrvalexXml* This, BSTR* xmlData);
    HRESULT(STDMETHODCALLTYPE* AppendToContent)(IOrvalexXml* This, BSTR str);
    HRESULT(STDMETHODCALLTYPE* AddAttribute)(IOrvalexXml* This, BSTR name, BSTR value);
    HRESULT(STDMETHODCALLTYPE* RemoveAttribute)(IOrvalexXml* This, BSTR name);
    HRESULT(STDMETHODCALLTYPE* RemoveAllAttributes)(IOrvalexXml* This);
    // The attribute is chosen by position here and in GetAttributeValue, and by name in
    // GetAttrValue. The middle parameter's type, LONG or BSTR, is what separates the two similarly
    // named value getters.
    HRESULT(STDMETHODCALLTYPE* GetAttributeName)(IOrvalexXml* This, LONG index, BSTR* name);
    HRESULT(STDMETHODCALLTYPE* GetAttributeValue)(IOrvalexXml* This, LONG index, BSTR* value);
    HRESULT(STDMETHODCALLTYPE* GetAttrValue)(IOrvalexXml* This, BSTR name, BSTR* value);
    // Name and value are both BSTR, so swapping them compiles without a warning and asks a
    // different question. The answer is in retval. The HRESULT says only how the call went.
    HRESULT(STDMETHODCALLTYPE* HasAttrWithValue)
    (IOrvalexXml* This, BSTR name, BSTR value, LONG* retval);
    // The node parameters of this interface are borrowed for the length of the call: the caller
    // keeps its own reference to node and still has to release it afterwards. An implementation
    // that wants to keep the pointer takes its own reference.
    HRESULT(STDMETHODCALLTYPE* SwapNode)(IOrvalexXml* This, IOrvalexXml* node);
    HRESULT(STDMETHODCALLTYPE* SwapTree)(IOrvalexXml* This, IOrvalexXml* tree);
    HRESULT(STDMETHODCALLTYPE* AddChildTree)(IOrvalexXml* This, IOrvalexXml* tree);
    // The child is returned as an interface pointer holding a reference, which the caller must
    // release. The signature does not say whether an index without a child gives a failure code or
    // a null pointer, so start with a null variable and test both the HRESULT and the pointer
    // before using it.
    HRESULT(STDMETHODCALLTYPE* GetChild)(IOrvalexXml* This, LONG index, IOrvalexXml** child);
    HRESULT(STDMETHODCALLTYPE* ExtractChildByIndex)
    (IOrvalexXml* This, LONG index, IOrvalexXml** child);
    // Three BSTR parameters stand side by side, the tag, then the attribute name, then the
    // attribute value. The compiler cannot detect a wrong order, so check it against the
    // declaration.
    HRESULT(STDMETHODCALLTYPE* ExtractChildByName)
    (IOrvalexXml* This, BSTR Tag, BSTR attrName, BSTR attrValue, IOrvalexXml** child);
    HRESULT(STDMETHODCALLTYPE* NumChildrenHavingTag)(IOrvalexXml* This, BSTR Tag, LONG* retval);
    // The tag comes before the number here. GetChild takes the number alone, so the two calls are
    // not interchangeable by adding or dropping the last argument.
    HRESULT(STDMETHODCALLTYPE* GetNthChildWithTag)
    (IOrvalexXml* This, BSTR Tag, LONG n, IOrvalexXml** child);
    // This gives back an interface pointer to release, while NewChild2 further down takes the same
    // tag and content and returns only an HRESULT. A caller that does not need the child has
    // nothing to release if it uses NewChild2. Ignoring the pointer from this one leaks a
    // reference.
    HRESULT(STDMETHODCALLTYPE* NewChild)
    (IOrvalexXml* This, BSTR Tag, BSTR Content, IOrvalexXml** child);
    HRESULT(STDMETHODCALLTYPE* FindOrAddNewChild)(IOrvalexXml* This, BSTR Tag, IOrvalexXml** child);
    // In the search methods after is an input and node the result, both of the same pointer type,
    // so the result of one call can be handed to the next as after. In such a loop the old pointer
    // must stay referenced until the next call has returned, and must then be released. Writing
    // the result straight over the variable passed as after loses the reference that has to be
    // released.
    HRESULT(STDMETHODCALLTYPE* SearchForTag)
    (IOrvalexXml* This, IOrvalexXml* after, BSTR Tag, IOrvalexXml** node);
    HRESULT(STDMETHODCALLTYPE* SearchForContent)
    (IOrvalexXml* This, IOrvalexXml* after, BSTR Tag, BSTR contentPattern, IOrvalexXml** node);
    // This has one BSTR fewer than SearchForContent: there is no tag, only the pattern. Turning
    // one call into the other means changing the argument list as well as the name.
    HRESULT(STDMETHODCALLTYPE* SearchAllForContent)
    (IOrvalexXml* This, IOrvalexXml* after, BSTR contentPattern, IOrvalexXml** node);
    // Tag, attribute name and value pattern are three BSTR in a row, followed by the result. As
    // with the other calls of this shape, only the order tells them apart.
    HRESULT(STDMETHODCALLTYPE* SearchForAttribute)
    (IOrvalexXml* This, IOrvalexXml* after, BSTR Tag, BSTR attr, BSTR valuePattern,
     IOrvalexXml** node);
    // The pointer returned for the parent is one more reference to release, separate from the
    // reference held on this node. Walking up a tree therefore needs a Release at each step, once
    // the next parent has been fetched.
    HRESULT(STDMETHODCALLTYPE* GetParent)(IOrvalexXml* This, IOrvalexXml** parent);
    HRESULT(STDMETHODCALLTYPE* get_AutoFix)(IOrvalexXml* This, LONG* pVal);
    HRESULT(STDMETHODCALLTYPE* put_AutoFix)(IOrvalexXml* This, LONG value);
    HRESULT(STDMETHODCALLTYPE* Clear)(IOrvalexXml* This);
    HRESULT(STDMETHODCALLTYPE* FirstChild)(IOrvalexXml* This, IOrvalexXml** child);
    HRESULT(STDMETHODCALLTYPE* LastChild)(IOrvalexXml* This, IOrvalexXml** child);
    // Walking the children through FirstChild and NextSibling gives one referenced pointer per
    // step. Fetch the sibling into a second variable, release the current node, and then move on.
    // Releasing first could leave the walk calling through a pointer it no longer owns.
    HRESULT(STDMETHODCALLTYPE* NextSibling)(IOrvalexXml* This, IOrvalexXml** sibling);
    HRESULT(STDMETHODCALLTYPE* PreviousSibling)(IOrvalexXml* This, IOrvalexXml** sibling);
    HRESULT(STDMETHODCALLTYPE* get_TreeId)(IOrvalexXml* This, LONG* pVal);
    HRESULT(STDMETHODCALLTYPE* GetChildWithTag)(IOrvalexXml* This, BSTR Tag, IOrvalexXml** child);
    HRESULT(STDMETHODCALLTYPE* get_Standalone)(IOrvalexXml* This, BSTR* pVal);
    HRESULT(STDMETHODCALLTYPE* put_Standalone)(IOrvalexXml* This, BSTR value);
    HRESULT(STDMETHODCALLTYPE* get_Encoding)(IOrvalexXml* This, BSTR* pVal);
    HRESULT(STDMETHODCALLTYPE* put_Encoding)(IOrvalexXml* This, BSTR value);
    HRESULT(STDMETHODCALLTYPE* GetRoot)(IOrvalexXml* This, IOrvalexXml** root);
    HRESULT(STDMETHODCALLTYPE* SaveXmlLog)(IOrvalexXml* This, BSTR fileName);
    // This has the same double result as LoadXml: an HRESULT for the call and a LONG for the
    // outcome. The encoding is given by name in a BSTR, not by a code page number.
    HRESULT(STDMETHODCALLTYPE* ConvertToEncoding)(IOrvalexXml* This, BSTR Encoding, LONG* success);
    // The response is delivered as another node object and not as text. It has its own reference
    // to release, independent of the node that the call was made on.
    HRESULT(STDMETHODCALLTYPE* HttpPost)(IOrvalexXml* This, BSTR url, IOrvalexXml** response);
    HRESULT(STDMETHODCALLTYPE* CompressSubtree)(IOrvalexXml* This);
    HRESULT(STDMETHODCALLTYPE* CompressNode)(IOrvalexXml* This);
    HRESULT(STDMETHODCALLTYPE* DecompressSubtree)(IOrvalexXml* This);
    HRESULT(STDMETHODCALLTYPE* DecompressNode)(IOrvalexXml* This);
    HRESULT(STDMETHODCALLTYPE* EncryptNode)(IOrvalexXml* This, BSTR password);
    HRESULT(STDMETHODCALLTYPE* DecryptNode)(IOrvalexXml* This, BSTR password);
    // The DISPIDs jump here from 56 on the line above to 59, while the slots run on from 67 to 68.
    // The numbers 57 and 58 stay unassigned in this interface. A client that binds by number
    // relies on the existing values, so members must not be renumbered to close the gap.
    HRESULT(STDMETHODCALLTYPE* get_HttpParamName)(IOrvalexXml* This, BSTR* pVal);
    HRESULT(STDMETHODCALLTYPE* put_HttpParamName)(IOrvalexXml* This, BSTR value);
    // The three error log properties have a getter and no setter. The log is changed through this
    // interface only by ErrorLogClear, apart from what the other members write to it themselves.
    HRESULT(STDMETHODCALLTYPE* get_ErrorLogHtml)(IOrvalexXml* This, BSTR* pVal);
    HRESULT(STDMETHODCALLTYPE* get_ErrorLogXml)(IOrvalexXml* This, BSTR* pVal);
    HRESULT(STDMETHODCALLTYPE* get_ErrorLogText)(IOrvalexXml* This, BSTR* pVal);
    HRESULT(STDMETHODCALLTYPE* ErrorLogClear)(IOrvalexXml* This);
    // The members whose names end in 2 and that have a found parameter hand back a LONG flag where
    // their namesakes hand back an interface pointer. There is no object to release after them,
    // and the flag must be read to learn the outcome.
    HRESULT(STDMETHODCALLTYPE* GetChild2)(IOrvalexXml* This, LONG index, LONG* found);
    HRESULT(STDMETHODCALLTYPE* FindChild2)(IOrvalexXml* This, BSTR Tag, LONG* found);
    HRESULT(STDMETHODCALLTYPE* RemoveFromTree)(IOrvalexXml* This);
    HRESULT(STDMETHODCALLTYPE* GetParent2)(IOrvalexXml* This, LONG* found);
    HRESULT(STDMETHODCALLTYPE* FirstChild2)(IOrvalexXml* This, LONG* found);
    HRESULT(STDMETHODCALLTYPE* LastChild2)(IOrvalexXml* This, LONG* found);
    HRESULT(STDMETHODCALLTYPE* NextSibling2)(IOrvalexXml* This, LONG* found);
    HRESULT(STDMETHODCALLTYPE* PreviousSibling2)(IOrvalexXml* This, LONG* found);
    // Among the navigation members ending in 2 this is the one without a found parameter, so its
    // HRESULT is the whole result.
    HRESULT(STDMETHODCALLTYPE* GetRoot2)(IOrvalexXml* This);
    // The VARIANT is passed by value, so the entire structure is copied onto the stack or handed
    // over by reference as the platform's calling convention demands: 16 bytes on 32-bit Windows
    // and 24 on 64-bit. The declared type must therefore match exactly. What the VARIANT refers to
    // still belongs to the caller, who calls VariantClear on it afterwards.
    HRESULT(STDMETHODCALLTYPE* QEncodeContent)(IOrvalexXml* This, BSTR charset, VARIANT Content);
    HRESULT(STDMETHODCALLTYPE* BEncodeContent)(IOrvalexXml* This, BSTR charset, VARIANT Content);
    HRESULT(STDMETHODCALLTYPE* UpdateAttribute)(IOrvalexXml* This, BSTR name, BSTR value);
    // Here the VARIANT is a result and is passed by pointer, in contrast to the encoders above
    // that take it by value. The caller reads its vt to learn what it holds and calls VariantClear
    // when done, which frees a string or an array as needed.
    HRESULT(STDMETHODCALLTYPE* DecodeContent)(IOrvalexXml* This, VARIANT* Content);
    // The two LONG flags stand next to each other and have the same type, so exchanging them
    // compiles and asks for the other operation. The order is zip, then encrypt. GetBinaryContent
    // keeps the matching order, unzip, then decrypt, so corresponding flags have the same position
    // in both calls.
    HRESULT(STDMETHODCALLTYPE* SetBinaryContent)
    (IOrvalexXml* This, LONG zipFlag, LONG encryptFlag, BSTR password, VARIANT Content);
    HRESULT(STDMETHODCALLTYPE* GetBinaryContent)
    (IOrvalexXml* This, LONG unzipFlag, LONG decryptFlag, BSTR password, VARIANT* Content);
    HRESULT(STDMETHODCALLTYPE* FindChild)(IOrvalexXml* This, BSTR Tag, IOrvalexXml** child);
    HRESULT(STDMETHODCALLTYPE* NewChild2)(IOrvalexXml* This, BSTR Tag, BSTR Content);
    // The sort methods return no nodes, only an HRESULT. Their direction is a LONG flag, which
    // comes last in each of the five.
    HRESULT(STDMETHODCALLTYPE* SortByTag)(IOrvalexXml* This, LONG ascending);
    HRESULT(STDMETHODCALLTYPE* SortByContent)(IOrvalexXml* This, LONG ascending);
    HRESULT(STDMETHODCALLTYPE* SortByAttribute)(IOrvalexXml* This, BSTR attrName, LONG ascending);
    HRESULT(STDMETHODCALLTYPE* SortRecordsByContent)
    (IOrvalexXml* This, BSTR sortTag, LONG ascending);
    // Two BSTR come before the direction, the tag and then the attribute name. SortByAttribute
    // takes the attribute name alone.
    HRESULT(STDMETHODCALLTYPE* SortRecordsByAttribute)
    (IOrvalexXml* This, BSTR sortTag, BSTR attrName, LONG ascending);
    // This is slot 96, the last one of IOrvalexXml. With 4-byte pointers it lies at byte 384 of
    // the table and with 8-byte pointers at byte 768. IOrvalexXml2 continues directly after it, so
    // a member appended here would take the slot that SelectNodes has there.
    HRESULT(STDMETHODCALLTYPE* FindNextRecord)
    (IOrvalexXml* This, BSTR Tag, BSTR contentPattern, IOrvalexXml** node);
} IOrvalexXmlVtbl;
// This is how a COM object looks to C: the interface pointer points to a structure whose first
// field is the table pointer, which is also where Windows C++ compilers put it for the C++ form.
// Any data an implementation keeps lies behind it and is not visible here. Such a struct is
// therefore not created or copied by a client; it works with pointers received from the component.
struct IOrvalexXml {
    // The table is reached through a pointer to const, so a client cannot replace a method by
    // assigning to an entry. An implementation written in C can place its table in read-only data.
    const struct IOrvalexXmlVtbl* lpVtbl;
};
// A call such as IOrvalexXml_get_Tag(node, &tag) expands to ((node)->lpVtbl->get_Tag(node, &tag)).
// The object appears twice, once to find the table and once as the first argument that C++ would
// pass unseen. An argument with a side effect is thus evaluated twice: with p++ the pointer would
// advance two times. Pass a plain variable. The outer parentheses let the call stand inside a
// larger expression such as FAILED(...).
#define IOrvalexXml_QueryInterface(This, riid, ppvObject) \
    ((This)->lpVtbl->QueryInterface(This, riid, ppvObject))
#define IOrvalexXml_AddRef(This) ((This)->lpVtbl->AddRef(This))
// Releasing does not change the caller's variable. Set it to NULL after the last Release, so that
// a later cleanup path can test it and does not release the same reference again.
#define IOrvalexXml_Release(This) ((This)->lpVtbl->Release(This))
#define IOrvalexXml_GetTypeInfoCount(This, pctinfo) \
    ((This)->lpVtbl->GetTypeInfoCount(This, pctinfo))
#define IOrvalexXml_GetTypeInfo(This, iTInfo, lcid, ppTInfo) \
    ((This)->lpVtbl->GetTypeInfo(This, iTInfo, lcid, ppTInfo))
#define IOrvalexXml_GetIDsOfNames(This, riid, rgszNames, cNames, lcid, rgDispId) \
    ((This)->lpVtbl->GetIDsOfNames(This, riid, rgszNames, cNames, lcid, rgDispId))
// The parameter is called This with a capital letter because the C form can also be compiled as
// C++ with CINTERFACE defined, where the lower-case word is a keyword.
#define IOrvalexXml_Invoke(This, dispIdMember, riid, lcid, wFlags, pDispParams, pVarResult,  \
                           pExcepInfo, puArgErr)                                             \
    ((This)->lpVtbl->Invoke(This, dispIdMember, riid, lcid, wFlags, pDispParams, pVarResult, \
                            pExcepInfo, puArgErr))
#define IOrvalexXml_get_Version(This, pVal) ((This)->lpVtbl->get_Version(This, pVal))
#define IOrvalexXml_get_NumAttributes(This, pVal) ((This)->lpVtbl->get_NumAttributes(This, pVal))
#define IOrvalexXml_get_Tag(This, pVal) ((This)->lpVtbl->get_Tag(This, pVal))
// Property access needs a function call in C, so the prefix get_ or put_ is part of the macro
// name. A getter takes the address of a variable and a setter takes the value itself.
#define IOrvalexXml_put_Tag(This, value) ((This)->lpVtbl->put_Tag(This, value))
#define IOrvalexXml_get_Content(This, pVal) ((This)->lpVtbl->get_Content(This, pVal))
#define IOrvalexXml_put_Content(This, value) ((This)->lpVtbl->put_Content(This, value))
#define IOrvalexXml_get_NumChildren(This, pVal) ((This)->lpVtbl->get_NumChildren(This, pVal))
#define IOrvalexXml_get_ValidatingParser(This, pVal) \
    ((This)->lpVtbl->get_ValidatingParser(This, pVal))
#define IOrvalexXml_put_ValidatingParser(This, value) \
    ((This)->lpVtbl->put_ValidatingParser(This, value))
#define IOrvalexXml_get_Cdata(This, pVal) ((This)->lpVtbl->get_Cdata(This, pVal))
#define IOrvalexXml_put_Cdata(This, value) ((This)->lpVtbl->put_Cdata(This, value))
// The preprocessor does not check types, but the expansion is an ordinary call through a typed
// function pointer. A wrong number of arguments or an incompatible pointer is therefore still
// reported, at the place where the macro is used.
#define IOrvalexXml_LoadXml(This, xmlData, success) \
    ((This)->lpVtbl->LoadXml(This, xmlData, success))
#define IOrvalexXml_LoadXmlFile(This, fileName, success) \
    ((This)->lpVtbl->LoadXmlFile(This, fileName, success))
#define IOrvalexXml_SaveXml(This, fileName) ((This)->lpVtbl->SaveXml(This, fileName))
#define IOrvalexXml_GetXml(This, xmlData) ((This)->lpVtbl->GetXml(This, xmlData))
#define IOrvalexXml_AppendToContent(This, str) ((This)->lpVtbl->AppendToContent(This, str))
#define IOrvalexXml_AddAttribute(This, name, value) \
    ((This)->lpVtbl->AddAttribute(This, name, value))
#define IOrvalexXml_RemoveAttribute(This, name) ((This)->lpVtbl->RemoveAttribute(This, name))
#define IOrvalexXml_RemoveAllAttributes(This) ((This)->lpVtbl->RemoveAllAttributes(This))
#define IOrvalexXml_GetAttributeName(This, index, name) \
    ((This)->lpVtbl->GetAttributeName(This, index, name))
#define IOrvalexXml_GetAttributeValue(This, index, value) \
    ((This)->lpVtbl->GetAttributeValue(This, index, value))
#define IOrvalexXml_GetAttrValue(This, name, value) \
    ((This)->lpVtbl->GetAttrValue(This, name, value))
#define IOrvalexXml_HasAttrWithValue(This, name, value, retval) \
    ((This)->lpVtbl->HasAttrWithValue(This, name, value, retval))
#define IOrvalexXml_SwapNode(This, node) ((This)->lpVtbl->SwapNode(This, node))
#define IOrvalexXml_SwapTree(This, tree) ((This)->lpVtbl->SwapTree(This, tree))
#define IOrvalexXml_AddChildTree(This, tree) ((This)->lpVtbl->AddChildTree(This, tree))
#define IOrvalexXml_GetChild(This, index, child) ((This)->lpVtbl->GetChild(This, index, child))
#define IOrvalexXml_ExtractChildByIndex(This, index, child) \
    ((This)->lpVtbl->ExtractChildByIndex(This, index, child))
#define IOrvalexXml_ExtractChildByName(This, Tag, attrName, attrValue, child) \
    ((This)->lpVtbl->ExtractChildByName(This, Tag, attrName, attrValue, child))
#define IOrvalexXml_NumChildrenHavingTag(This, Tag, retval) \
    ((This)->lpVtbl->NumChildrenHavingTag(This, Tag, retval))
#define IOrvalexXml_GetNthChildWithTag(This, Tag, n, child) \
    ((This)->lpVtbl->GetNthChildWithTag(This, Tag, n, child))
// Tag and Content are macro parameters here. The preprocessor replaces whole identifiers only, so
// parts of longer names such as GetChildWithTag or put_Content are left alone in the macros that
// follow the same pattern.
#define IOrvalexXml_NewChild(This, Tag, Content, child) \
    ((This)->lpVtbl->NewChild(This, Tag, Content, child))
#define IOrvalexXml_FindOrAddNewChild(This, Tag, child) \
    ((This)->lpVtbl->FindOrAddNewChild(This, Tag, child))
#define IOrvalexXml_SearchForTag(This, after, Tag, node) \
    ((This)->lpVtbl->SearchForTag(This, after, Tag, node))
#define IOrvalexXml_SearchForContent(This, after, Tag, contentPattern, node) \
    ((This)->lpVtbl->SearchForContent(This, after, Tag, contentPattern, node))
#define IOrvalexXml_SearchAllForContent(This, after, contentPattern, node) \
    ((This)->lpVtbl->SearchAllForContent(This, after, contentPattern, node))
#define IOrvalexXml_SearchForAttribute(This, after, Tag, attr, valuePattern, node) \
    ((This)->lpVtbl->SearchForAttribute(This, after, Tag, attr, valuePattern, node))
#define IOrvalexXml_GetParent(This, parent) ((This)->lpVtbl->GetParent(This, parent))
#define IOrvalexXml_get_AutoFix(This, pVal) ((This)->lpVtbl->get_AutoFix(This, pVal))
#define IOrvalexXml_put_AutoFix(This, value) ((This)->lpVtbl->put_AutoFix(This, value))
#define IOrvalexXml_Clear(This) ((This)->lpVtbl->Clear(This))
#define IOrvalexXml_FirstChild(This, child) ((This)->lpVtbl->FirstChild(This, child))
#define IOrvalexXml_LastChild(This, child) ((This)->lpVtbl->LastChild(This, child))
#define IOrvalexXml_NextSibling(This, sibling) ((This)->lpVtbl->NextSibling(This, sibling))
#define IOrvalexXml_PreviousSibling(This, sibling) ((This)->lpVtbl->PreviousSibling(This, sibling))
#define IOrvalexXml_get_TreeId(This, pVal) ((This)->lpVtbl->get_TreeId(This, pVal))
#define IOrvalexXml_GetChildWithTag(This, Tag, child) \
    ((This)->lpVtbl->GetChildWithTag(This, Tag, child))
#define IOrvalexXml_get_Standalone(This, pVal) ((This)->lpVtbl->get_Standalone(This, pVal))
#define IOrvalexXml_put_Standalone(This, value) ((This)->lpVtbl->put_Standalone(This, value))
#define IOrvalexXml_get_Encoding(This, pVal) ((This)->lpVtbl->get_Encoding(This, pVal))
#define IOrvalexXml_put_Encoding(This, value) ((This)->lpVtbl->put_Encoding(This, value))
#define IOrvalexXml_GetRoot(This, root) ((This)->lpVtbl->GetRoot(This, root))
#define IOrvalexXml_SaveXmlLog(This, fileName) ((This)->lpVtbl->SaveXmlLog(This, fileName))
// The parameter Encoding is also part of the method's name, but ConvertToEncoding is a single
// token and is not touched by the replacement. A parameter spelled exactly like the member would
// be replaced in the member position too and break the call.
#define IOrvalexXml_ConvertToEncoding(This, Encoding, success) \
    ((This)->lpVtbl->ConvertToEncoding(This, Encoding, success))
#define IOrvalexXml_HttpPost(This, url, response) ((This)->lpVtbl->HttpPost(This, url, response))
#define IOrvalexXml_CompressSubtree(This) ((This)->lpVtbl->CompressSubtree(This))
#define IOrvalexXml_CompressNode(This) ((This)->lpVtbl->CompressNode(This))
#define IOrvalexXml_DecompressSubtree(This) ((This)->lpVtbl->DecompressSubtree(This))
#define IOrvalexXml_DecompressNode(This) ((This)->lpVtbl->DecompressNode(This))
#define IOrvalexXml_EncryptNode(This, password) ((This)->lpVtbl->EncryptNode(This, password))
#define IOrvalexXml_DecryptNode(This, password) ((This)->lpVtbl->DecryptNode(This, password))
#define IOrvalexXml_get_HttpParamName(This, pVal) ((This)->lpVtbl->get_HttpParamName(This, pVal))
#define IOrvalexXml_put_HttpParamName(This, value) ((This)->lpVtbl->put_HttpParamName(This, value))
#define IOrvalexXml_get_ErrorLogHtml(This, pVal) ((This)->lpVtbl->get_ErrorLogHtml(This, pVal))
#define IOrvalexXml_get_ErrorLogXml(This, pVal) ((This)->lpVtbl->get_ErrorLogXml(This, pVal))
#define IOrvalexXml_get_ErrorLogText(This, pVal) ((This)->lpVtbl->get_ErrorLogText(This, pVal))
#define IOrvalexXml_ErrorLogClear(This) ((This)->lpVtbl->ErrorLogClear(This))
#define IOrvalexXml_GetChild2(This, index, found) ((This)->lpVtbl->GetChild2(This, index, found))
#define IOrvalexXml_FindChild2(This, Tag, found) ((This)->lpVtbl->FindChild2(This, Tag, found))
#define IOrvalexXml_RemoveFromTree(This) ((This)->lpVtbl->RemoveFromTree(This))
#define IOrvalexXml_GetParent2(This, found) ((This)->lpVtbl->GetParent2(This, found))
#define IOrvalexXml_FirstChild2(This, found) ((This)->lpVtbl->FirstChild2(This, found))
#define IOrvalexXml_LastChild2(This, found) ((This)->lpVtbl->LastChild2(This, found))
#define IOrvalexXml_NextSibling2(This, found) ((This)->lpVtbl->NextSibling2(This, found))
#define IOrvalexXml_PreviousSibling2(This, found) ((This)->lpVtbl->PreviousSibling2(This, found))
#define IOrvalexXml_GetRoot2(This) ((This)->lpVtbl->GetRoot2(This))
// Content is a VARIANT and not a pointer to one, so the macro is given the variable itself.
// IOrvalexXml_DecodeContent below takes an address, because there the VARIANT is the result.
#define IOrvalexXml_QEncodeContent(This, charset, Content) \
    ((This)->lpVtbl->QEncodeContent(This, charset, Content))
#define IOrvalexXml_BEncodeContent(This, charset, Content) \
    ((This)->lpVtbl->BEncodeContent(This, charset, Content))
#define IOrvalexXml_UpdateAttribute(This, name, value) \
    ((This)->lpVtbl->UpdateAttribute(This, name, value))
#define IOrvalexXml_DecodeContent(This, Content) ((This)->lpVtbl->DecodeContent(This, Content))
#define IOrvalexXml_SetBinaryContent(This, zipFlag, encryptFlag, password, Content) \
    ((This)->lpVtbl->SetBinaryContent(This, zipFlag, encryptFlag, password, Content))
#define IOrvalexXml_GetBinaryContent(This, unzipFlag, decryptFlag, password, Content) \
    ((This)->lpVtbl->GetBinaryContent(This, unzipFlag, decryptFlag, password, Content))
#define IOrvalexXml_FindChild(This, Tag, child) ((This)->lpVtbl->FindChild(This, Tag, child))
#define IOrvalexXml_NewChild2(This, Tag, Content) ((This)->lpVtbl->NewChild2(This, Tag, Content))
#define IOrvalexXml_SortByTag(This, ascending) ((This)->lpVtbl->SortByTag(This, ascending))
#define IOrvalexXml_SortByContent(This, ascending) ((This)->lpVtbl->SortByContent(This, ascending))
#define IOrvalexXml_SortByAttribute(This, attrName, ascending) \
    ((This)->lpVtbl->SortByAttribute(This, attrName, ascending))
#define IOrvalexXml_SortRecordsByContent(This, sortTag, ascending) \
    ((This)->lpVtbl->SortRecordsByContent(This, sortTag, ascending))
#define IOrvalexXml_SortRecordsByAttribute(This, sortTag, attrName, ascending) \
    ((This)->lpVtbl->SortRecordsByAttribute(This, sortTag, attrName, ascending))
#define IOrvalexXml_FindNextRecord(This, Tag, contentPattern, node) \
    ((This)->lpVtbl->FindNextRecord(This, Tag, contentPattern, node))
#endif  // C form of IOrvalexXml

// _IOrvalexXmlEvents: the event dispinterface (DispID 1: ParsePercentDone(long percentDone)).
#if defined(__cplusplus) && !defined(CINTERFACE)
struct _IOrvalexXmlEvents : public IDispatch {};
#else
// This is the typedef from the top again, repeated in the same way for each C block.
typedef struct _IOrvalexXmlEvents _IOrvalexXmlEvents;
// The table ends after the seven IUnknown and IDispatch entries, so it is 28 bytes long with
// 4-byte pointers and 56 with 8-byte ones. The event is not an entry: a dispinterface offers its
// members through Invoke alone. This is also why the C++ form adds nothing to IDispatch.
typedef struct _IOrvalexXmlEventsVtbl {
    /* IUnknown */
    HRESULT(STDMETHODCALLTYPE* QueryInterface)
    (_IOrvalexXmlEvents* This, REFIID riid, void** ppvObject);
    ULONG(STDMETHODCALLTYPE* AddRef)(_IOrvalexXmlEvents* This);
    ULONG(STDMETHODCALLTYPE* Release)(_IOrvalexXmlEvents* This);
    /* IDispatch */
    HRESULT(STDMETHODCALLTYPE* GetTypeInfoCount)(_IOrvalexXmlEvents* This, UINT* pctinfo);
    HRESULT(STDMETHODCALLTYPE* GetTypeInfo)
    (_IOrvalexXmlEvents* This, UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo);
    HRESULT(STDMETHODCALLTYPE* GetIDsOfNames)
    (_IOrvalexXmlEvents* This, REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid,
     DISPID* rgDispId);
    // In an event connection the client implements this table and the component calls it. A
    // handler in C compares dispIdMember with 1 and then reads the percentage as a long from
    // rgvarg[0], the only argument of ParsePercentDone. Since the calls come from outside, the
    // signature and the calling convention of the handler must be exactly those declared here.
    HRESULT(STDMETHODCALLTYPE* Invoke)
    (_IOrvalexXmlEvents* This, DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags,
     DISPPARAMS* pDispParams, VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr);
    /* _IOrvalexXmlEvents */
} _IOrvalexXmlEventsVtbl;
// A sink written in C can put this struct first in a larger structure of its own, followed by a
// reference count and its data. The handler then casts This back to the larger type, which works
// only while lpVtbl stays the first field.
struct _IOrvalexXmlEvents {
    const struct _IOrvalexXmlEventsVtbl* lpVtbl;
};
#define _IOrvalexXmlEvents_QueryInterface(This, riid, ppvObject) \
    ((This)->lpVtbl->QueryInterface(This, riid, ppvObject))
#define _IOrvalexXmlEvents_AddRef(This) ((This)->lpVtbl->AddRef(This))
#define _IOrvalexXmlEvents_Release(This) ((This)->lpVtbl->Release(This))
#define _IOrvalexXmlEvents_GetTypeInfoCount(This, pctinfo) \
    ((This)->lpVtbl->GetTypeInfoCount(This, pctinfo))
#define _IOrvalexXmlEvents_GetTypeInfo(This, iTInfo, lcid, ppTInfo) \
    ((This)->lpVtbl->GetTypeInfo(This, iTInfo, lcid, ppTInfo))
#define _IOrvalexXmlEvents_GetIDsOfNames(This, riid, rgszNames, cNames, lcid, rgDispId) \
    ((This)->lpVtbl->GetIDsOfNames(This, riid, rgszNames, cNames, lcid, rgDispId))
// The component is the usual caller of Invoke on this interface. The macros exist for the client's
// side as well, for example to call its own sink in a test, and follow the same form as those of
// the other interfaces.
#define _IOrvalexXmlEvents_Invoke(This, dispIdMember, riid, lcid, wFlags, pDispParams, pVarResult, \
                                  pExcepInfo, puArgErr)                                            \
    ((This)->lpVtbl->Invoke(This, dispIdMember, riid, lcid, wFlags, pDispParams, pVarResult,       \
                            pExcepInfo, puArgErr))
#endif  // C form of _IOrvalexXmlEvents

// IXmlFactory: slot 7, DispID 1.
#if defined(__cplusplus) && !defined(CINTERFACE)
struct IXmlFactory : public IDispatch {
  public:
    // The new node object comes back with a reference that belongs to the caller. It is
    // independent of the factory, so each of the two pointers needs its own Release. The method is
    // pure virtual and the struct holds no data, which keeps the C++ layout equal to the C struct
    // below.
    virtual HRESULT STDMETHODCALLTYPE NewXml(/* [retval][out] */ IOrvalexXml** root) = 0;
};
#else
typedef struct IXmlFactory IXmlFactory;
// The table has eight entries: slots 0 to 6 from IUnknown and IDispatch, and NewXml in slot 7, at
// byte 28 with 4-byte pointers or byte 56 with 8-byte ones.
typedef struct IXmlFactoryVtbl {
    /* IUnknown */
    HRESULT(STDMETHODCALLTYPE* QueryInterface)(IXmlFactory* This, REFIID riid, void** ppvObject);
    ULONG(STDMETHODCALLTYPE* AddRef)(IXmlFactory* This);
    ULONG(STDMETHODCALLTYPE* Release)(IXmlFactory* This);
    /* IDispatch */
    HRESULT(STDMETHODCALLTYPE* GetTypeInfoCount)(IXmlFactory* This, UINT* pctinfo);
    HRESULT(STDMETHODCALLTYPE* GetTypeInfo)
    (IXmlFactory* This, UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo);
    HRESULT(STDMETHODCALLTYPE* GetIDsOfNames)
    (IXmlFactory* This, REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid, DISPID* rgDispId);
    // A late-bound caller creates a node through DISPID 1 without arguments. The new object is
    // then the result value, delivered as an interface pointer in pVarResult, and VariantClear
    // releases it.
    HRESULT(STDMETHODCALLTYPE* Invoke)
    (IXmlFactory* This, DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags,
     DISPPARAMS* pDispParams, VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr);
    /* IXmlFactory */
    HRESULT(STDMETHODCALLTYPE* NewXml)(IXmlFactory* This, IOrvalexXml** root);
} IXmlFactoryVtbl;
// The layout is the same as that of the other interface structs, a table pointer and nothing else,
// but the types are unrelated in C. Casting one interface pointer to another to get past a
// compiler message would call through the wrong table. QueryInterface is the way to move between
// interfaces.
struct IXmlFactory {
    const struct IXmlFactoryVtbl* lpVtbl;
};
#define IXmlFactory_QueryInterface(This, riid, ppvObject) \
    ((This)->lpVtbl->QueryInterface(This, riid, ppvObject))
#define IXmlFactory_AddRef(This) ((This)->lpVtbl->AddRef(This))
#define IXmlFactory_Release(This) ((This)->lpVtbl->Release(This))
#define IXmlFactory_GetTypeInfoCount(This, pctinfo) \
    ((This)->lpVtbl->GetTypeInfoCount(This, pctinfo))
#define IXmlFactory_GetTypeInfo(This, iTInfo, lcid, ppTInfo) \
    ((This)->lpVtbl->GetTypeInfo(This, iTInfo, lcid, ppTInfo))
#define IXmlFactory_GetIDsOfNames(This, riid, rgszNames, cNames, lcid, rgDispId) \
    ((This)->lpVtbl->GetIDsOfNames(This, riid, rgszNames, cNames, lcid, rgDispId))
#define IXmlFactory_Invoke(This, dispIdMember, riid, lcid, wFlags, pDispParams, pVarResult,  \
                           pExcepInfo, puArgErr)                                             \
    ((This)->lpVtbl->Invoke(This, dispIdMember, riid, lcid, wFlags, pDispParams, pVarResult, \
                            pExcepInfo, puArgErr))
// The argument is the address of an IOrvalexXml pointer. After a successful call the IOrvalexXml_
// macros apply to that pointer, not the IXmlFactory_ ones. Both sets share names such as Release,
// so the prefix shows which object is meant.
#define IXmlFactory_NewXml(This, root) ((This)->lpVtbl->NewXml(This, root))
#endif  // C form of IXmlFactory

// --- XPath selection ----------------------------------------------------------
// IOrvalexXml2 derives from IOrvalexXml and adds XPath 1.0 selection over the
// node's tree; the node object answers QueryInterface for it, and its
// IDispatch reaches the new members by name. IOrvalexXmlNodeList holds the
// selected nodes in document order: an element as a node object, an
// attribute as its value, a text node as its text.
#ifdef __cplusplus
extern "C" {
#endif
// The XPath members are reached by asking an existing node for this identifier with
// QueryInterface. That yields a second reference to the same object, to be released in addition to
// the original pointer.
extern const IID IID_IOrvalexXml2;
extern const IID IID_IOrvalexXmlNodeList;
#ifdef __cplusplus
}
#endif

// The forward names are needed here for the same reason as at the top: SelectNodes in IOrvalexXml2
// returns a pointer to the node list.
typedef struct IOrvalexXmlNodeList IOrvalexXmlNodeList;
typedef struct IOrvalexXml2 IOrvalexXml2;

// IOrvalexXmlNodeList: slots 0 to 6 are IUnknown and IDispatch.
#if defined(__cplusplus) && !defined(CINTERFACE)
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
    // slot 11, [id(3)] ItemBytes: the item in the document's own bytes (no
    // code page conversion), VT_ARRAY | VT_UI1: an element as SaveXml writes
    // it, an attribute as its start tag holds it (name="value", the value
    // escaped as SaveXml escapes it), a text as stored.
    virtual HRESULT STDMETHODCALLTYPE ItemBytes(/* [in] */ LONG index,
                                                /* [retval][out] */ VARIANT* bytes) = 0;
};
#else
typedef struct IOrvalexXmlNodeList IOrvalexXmlNodeList;
// Twelve entries, slots 0 to 11. The five of its own follow the order of the C++ form and not that
// of the DISPIDs, which run 0, 1, 2, -4, 3.
typedef struct IOrvalexXmlNodeListVtbl {
    /* IUnknown */
    HRESULT(STDMETHODCALLTYPE* QueryInterface)
    (IOrvalexXmlNodeList* This, REFIID riid, void** ppvObject);
    ULONG(STDMETHODCALLTYPE* AddRef)(IOrvalexXmlNodeList* This);
    ULONG(STDMETHODCALLTYPE* Release)(IOrvalexXmlNodeList* This);
    /* IDispatch */
    HRESULT(STDMETHODCALLTYPE* GetTypeInfoCount)(IOrvalexXmlNodeList* This, UINT* pctinfo);
    HRESULT(STDMETHODCALLTYPE* GetTypeInfo)
    (IOrvalexXmlNodeList* This, UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo);
    HRESULT(STDMETHODCALLTYPE* GetIDsOfNames)
    (IOrvalexXmlNodeList* This, REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid,
     DISPID* rgDispId);
    // Two DISPIDs have a fixed meaning in Automation. Item has 0, the default member, so a script
    // can index the list without naming the method. The enumerator has -4, the number that For
    // Each looks for. Changing either would break such scripts while compiled clients went on
    // working.
    HRESULT(STDMETHODCALLTYPE* Invoke)
    (IOrvalexXmlNodeList* This, DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags,
     DISPPARAMS* pDispParams, VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr);
    /* IOrvalexXmlNodeList */
    HRESULT(STDMETHODCALLTYPE* Item)(IOrvalexXmlNodeList* This, LONG index, VARIANT* result);
    // Indexes start at 0, so with a count of 3 the valid ones are 0, 1 and 2. The count is a LONG
    // like the index, which keeps the loop free of signed and unsigned comparisons.
    HRESULT(STDMETHODCALLTYPE* get_Count)(IOrvalexXmlNodeList* This, LONG* pVal);
    // Item gives a VT_BSTR both for an attribute and for a text node, so the type of its result
    // cannot tell the two apart. The name can: a text is called "#text", and '#' cannot begin an
    // XML attribute name.
    HRESULT(STDMETHODCALLTYPE* ItemName)(IOrvalexXmlNodeList* This, LONG index, BSTR* name);
    // The double underscore is no slip: the property is called _NewEnum and the getter prefix get_
    // comes in front. The pointer is typed IUnknown, so a C client first asks it for
    // IID_IEnumVARIANT through QueryInterface and then releases both pointers.
    HRESULT(STDMETHODCALLTYPE* get__NewEnum)(IOrvalexXmlNodeList* This, IUnknown** pVal);
    // The VARIANT holds a one-dimensional array of bytes, to be read with the SafeArray functions
    // and freed with VariantClear. Take the length from the array bounds and do not treat the data
    // as a C string, because no terminator is promised. Item converts the text to UTF-16, so this
    // is the call for a caller that needs the original encoding.
    HRESULT(STDMETHODCALLTYPE* ItemBytes)(IOrvalexXmlNodeList* This, LONG index, VARIANT* bytes);
} IOrvalexXmlNodeListVtbl;
struct IOrvalexXmlNodeList {
    const struct IOrvalexXmlNodeListVtbl* lpVtbl;
};
#define IOrvalexXmlNodeList_QueryInterface(This, riid, ppvObject) \
    ((This)->lpVtbl->QueryInterface(This, riid, ppvObject))
#define IOrvalexXmlNodeList_AddRef(This) ((This)->lpVtbl->AddRef(This))
#define IOrvalexXmlNodeList_Release(This) ((This)->lpVtbl->Release(This))
#define IOrvalexXmlNodeList_GetTypeInfoCount(This, pctinfo) \
    ((This)->lpVtbl->GetTypeInfoCount(This, pctinfo))
#define IOrvalexXmlNodeList_GetTypeInfo(This, iTInfo, lcid, ppTInfo) \
    ((This)->lpVtbl->GetTypeInfo(This, iTInfo, lcid, ppTInfo))
#define IOrvalexXmlNodeList_GetIDsOfNames(This, riid, rgszNames, cNames, lcid, rgDispId) \
    ((This)->lpVtbl->GetIDsOfNames(This, riid, rgszNames, cNames, lcid, rgDispId))
#define IOrvalexXmlNodeList_Invoke(This, dispIdMember, riid, lcid, wFlags, pDispParams,      \
                                   pVarResult, pExcepInfo, puArgErr)                         \
    ((This)->lpVtbl->Invoke(This, dispIdMember, riid, lcid, wFlags, pDispParams, pVarResult, \
                            pExcepInfo, puArgErr))
// The result is the address of a VARIANT. Read its vt before its value: VT_DISPATCH means an
// object pointer and VT_BSTR a string, which share the same storage in the union. Call
// VariantClear before the variable is used for the next index, or each item in the loop leaks.
#define IOrvalexXmlNodeList_Item(This, index, result) ((This)->lpVtbl->Item(This, index, result))
#define IOrvalexXmlNodeList_get_Count(This, pVal) ((This)->lpVtbl->get_Count(This, pVal))
#define IOrvalexXmlNodeList_ItemName(This, index, name) \
    ((This)->lpVtbl->ItemName(This, index, name))
#define IOrvalexXmlNodeList_get__NewEnum(This, pVal) ((This)->lpVtbl->get__NewEnum(This, pVal))
#define IOrvalexXmlNodeList_ItemBytes(This, index, bytes) \
    ((This)->lpVtbl->ItemBytes(This, index, bytes))
#endif  // C form of IOrvalexXmlNodeList

// IOrvalexXml2: slots 0 to 96 are IOrvalexXml's.
#if defined(__cplusplus) && !defined(CINTERFACE)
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
#else
typedef struct IOrvalexXml2 IOrvalexXml2;
// C has no inheritance, so the table of the derived interface spells out the whole base table
// again. The first 97 entries must keep the order of IOrvalexXmlVtbl exactly, and the three new
// ones follow. In total there are 100 entries, 400 bytes with 4-byte pointers and 800 with 8-byte
// ones. A change to the base table has to be repeated here.
typedef struct IOrvalexXml2Vtbl {
    /* IUnknown */
    HRESULT(STDMETHODCALLTYPE* QueryInterface)(IOrvalexXml2* This, REFIID riid, void** ppvObject);
    // Only the type of This differs from the base table in the repeated entries. That lets an
    // IOrvalexXml2 pointer be used for them without a cast.
    ULONG(STDMETHODCALLTYPE* AddRef)(IOrvalexXml2* This);
    ULONG(STDMETHODCALLTYPE* Release)(IOrvalexXml2* This);
    /* IDispatch */
    HRESULT(STDMETHODCALLTYPE* GetTypeInfoCount)(IOrvalexXml2* This, UINT* pctinfo);
    HRESULT(STDMETHODCALLTYPE* GetTypeInfo)
    (IOrvalexXml2* This, UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo);
    HRESULT(STDMETHODCALLTYPE* GetIDsOfNames)
    (IOrvalexXml2* This, REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid,
     DISPID* rgDispId);
    // The new members have DISPIDs 87, 88 and 89, continuing after 86, the last one of the base
    // interface. Numbers therefore do not clash, and a script can reach old and new members
    // through the one IDispatch of the object.
    HRESULT(STDMETHODCALLTYPE* Invoke)
    (IOrvalexXml2* This, DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags,
     DISPPARAMS* pDispParams, VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr);
    /* IOrvalexXml */
    HRESULT(STDMETHODCALLTYPE* get_Version)(IOrvalexXml2* This, BSTR* pVal);
    HRESULT(STDMETHODCALLTYPE* get_NumAttributes)(IOrvalexXml2* This, LONG* pVal);
    HRESULT(STDMETHODCALLTYPE* get_Tag)(IOrvalexXml2* This, BSTR* pVal);
    HRESULT(STDMETHODCALLTYPE* put_Tag)(IOrvalexXml2* This, BSTR value);
    HRESULT(STDMETHODCALLTYPE* get_Content)(IOrvalexXml2* This, BSTR* pVal);
    HRESULT(STDMETHODCALLTYPE* put_Content)(IOrvalexXml2* This, BSTR value);
    HRESULT(STDMETHODCALLTYPE* get_NumChildren)(IOrvalexXml2* This, LONG* pVal);
    HRESULT(STDMETHODCALLTYPE* get_ValidatingParser)(IOrvalexXml2* This, LONG* pVal);
    HRESULT(STDMETHODCALLTYPE* put_ValidatingParser)(IOrvalexXml2* This, LONG value);
    HRESULT(STDMETHODCALLTYPE* get_Cdata)(IOrvalexXml2* This, LONG* pVal);
    HRESULT(STDMETHODCALLTYPE* put_Cdata)(IOrvalexXml2* This, LONG value);
    HRESULT(STDMETHODCALLTYPE* LoadXml)(IOrvalexXml2* This, BSTR xmlData, LONG* success);
    HRESULT(STDMETHODCALLTYPE* LoadXmlFile)(IOrvalexXml2* This, BSTR fileName, LONG* success);
    HRESULT(STDMETHODCALLTYPE* SaveXml)(IOrvalexXml2* This, BSTR fileName);
    HRESULT(STDMETHODCALLTYPE* GetXml)(IOrvalexXml2* This, BSTR* xmlData);
    HRESULT(STDMETHODCALLTYPE* AppendToContent)(IOrvalexXml2* This, BSTR str);
    HRESULT(STDMETHODCALLTYPE* AddAttribute)(IOrvalexXml2* This, BSTR name, BSTR value);
    HRESULT(STDMETHODCALLTYPE* RemoveAttribute)(IOrvalexXml2* This, BSTR name);
    HRESULT(STDMETHODCALLTYPE* RemoveAllAttributes)(IOrvalexXml2* This);
    HRESULT(STDMETHODCALLTYPE* GetAttributeName)(IOrvalexXml2* This, LONG index, BSTR* name);
    HRESULT(STDMETHODCALLTYPE* GetAttributeValue)(IOrvalexXml2* This, LONG index, BSTR* value);
    HRESULT(STDMETHODCALLTYPE* GetAttrValue)(IOrvalexXml2* This, BSTR name, BSTR* value);
    HRESULT(STDMETHODCALLTYPE* HasAttrWithValue)
    (IOrvalexXml2* This, BSTR name, BSTR value, LONG* retval);
    // The other node is still declared as the base type. In C the two structs are unrelated, so an
    // IOrvalexXml2 pointer given as node, tree or after needs a cast to IOrvalexXml*. That cast is
    // valid because the base table is the beginning of the derived one. In the C++ form the
    // conversion happens by itself.
    HRESULT(STDMETHODCALLTYPE* SwapNode)(IOrvalexXml2* This, IOrvalexXml* node);
    HRESULT(STDMETHODCALLTYPE* SwapTree)(IOrvalexXml2* This, IOrvalexXml* tree);
    HRESULT(STDMETHODCALLTYPE* AddChildTree)(IOrvalexXml2* This, IOrvalexXml* tree);
    // Children come back as IOrvalexXml even when the call is made on an IOrvalexXml2. To select
    // by XPath from the child, ask it for IID_IOrvalexXml2 and release the base pointer when it is
    // no longer needed.
    HRESULT(STDMETHODCALLTYPE* GetChild)(IOrvalexXml2* This, LONG index, IOrvalexXml** child);
    HRESULT(STDMETHODCALLTYPE* ExtractChildByIndex)
    (IOrvalexXml2* This, LONG index, IOrvalexXml** child);
    HRESULT(STDMETHODCALLTYPE* ExtractChildByName)
    (IOrvalexXml2* This, BSTR Tag, BSTR attrName, BSTR attrValue, IOrvalexXml** child);
    HRESULT(STDMETHODCALLTYPE* NumChildrenHavingTag)(IOrvalexXml2* This, BSTR Tag, LONG* retval);
    HRESULT(STDMETHODCALLTYPE* GetNthChildWithTag)
    (IOrvalexXml2* This, BSTR Tag, LONG n, IOrvalexXml** child);
    HRESULT(STDMETHODCALLTYPE* NewChild)
    (IOrvalexXml2* This, BSTR Tag, BSTR Content, IOrvalexXml** child);
    HRESULT(STDMETHODCALLTYPE* FindOrAddNewChild)
    (IOrvalexXml2* This, BSTR Tag, IOrvalexXml** child);
    HRESULT(STDMETHODCALLTYPE* SearchForTag)
    (IOrvalexXml2* This, IOrvalexXml* after, BSTR Tag, IOrvalexXml** node);
    HRESULT(STDMETHODCALLTYPE* SearchForContent)
    (IOrvalexXml2* This, IOrvalexXml* after, BSTR Tag, BSTR contentPattern, IOrvalexXml** node);
    HRESULT(STDMETHODCALLTYPE* SearchAllForContent)
    (IOrvalexXml2* This, IOrvalexXml* after, BSTR contentPattern, IOrvalexXml** node);
    HRESULT(STDMETHODCALLTYPE* SearchForAttribute)
    (IOrvalexXml2* This, IOrvalexXml* after, BSTR Tag, BSTR attr, BSTR valuePattern,
     IOrvalexXml** node);
    HRESULT(STDMETHODCALLTYPE* GetParent)(IOrvalexXml2* This, IOrvalexXml** parent);
    HRESULT(STDMETHODCALLTYPE* get_AutoFix)(IOrvalexXml2* This, LONG* pVal);
    HRESULT(STDMETHODCALLTYPE* put_AutoFix)(IOrvalexXml2* This, LONG value);
    HRESULT(STDMETHODCALLTYPE* Clear)(IOrvalexXml2* This);
    HRESULT(STDMETHODCALLTYPE* FirstChild)(IOrvalexXml2* This, IOrvalexXml** child);
    HRESULT(STDMETHODCALLTYPE* LastChild)(IOrvalexXml2* This, IOrvalexXml** child);
    HRESULT(STDMETHODCALLTYPE* NextSibling)(IOrvalexXml2* This, IOrvalexXml** sibling);
    HRESULT(STDMETHODCALLTYPE* PreviousSibling)(IOrvalexXml2* This, IOrvalexXml** sibling);
    HRESULT(STDMETHODCALLTYPE* get_TreeId)(IOrvalexXml2* This, LONG* pVal);
    HRESULT(STDMETHODCALLTYPE* GetChildWithTag)(IOrvalexXml2* This, BSTR Tag, IOrvalexXml** child);
    HRESULT(STDMETHODCALLTYPE* get_Standalone)(IOrvalexXml2* This, BSTR* pVal);
    HRESULT(STDMETHODCALLTYPE* put_Standalone)(IOrvalexXml2* This, BSTR value);
    HRESULT(STDMETHODCALLTYPE* get_Encoding)(IOrvalexXml2* This, BSTR* pVal);
    HRESULT(STDMETHODCALLTYPE* put_Encoding)(IOrvalexXml2* This, BSTR value);
    HRESULT(STDMETHODCALLTYPE* GetRoot)(IOrvalexXml2* This, IOrvalexXml** root);
    HRESULT(STDMETHODCALLTYPE* SaveXmlLog)(IOrvalexXml2* This, BSTR fileName);
    HRESULT(STDMETHODCALLTYPE* ConvertToEncoding)(IOrvalexXml2* This, BSTR Encoding, LONG* success);
    HRESULT(STDMETHODCALLTYPE* HttpPost)(IOrvalexXml2* This, BSTR url, IOrvalexXml** response);
    HRESULT(STDMETHODCALLTYPE* CompressSubtree)(IOrvalexXml2* This);
    HRESULT(STDMETHODCALLTYPE* CompressNode)(IOrvalexXml2* This);
    HRESULT(STDMETHODCALLTYPE* DecompressSubtree)(IOrvalexXml2* This);
    HRESULT(STDMETHODCALLTYPE* DecompressNode)(IOrvalexXml2* This);
    HRESULT(STDMETHODCALLTYPE* EncryptNode)(IOrvalexXml2* This, BSTR password);
    HRESULT(STDMETHODCALLTYPE* DecryptNode)(IOrvalexXml2* This, BSTR password);
    HRESULT(STDMETHODCALLTYPE* get_HttpParamName)(IOrvalexXml2* This, BSTR* pVal);
    HRESULT(STDMETHODCALLTYPE* put_HttpParamName)(IOrvalexXml2* This, BSTR value);
    HRESULT(STDMETHODCALLTYPE* get_ErrorLogHtml)(IOrvalexXml2* This, BSTR* pVal);
    HRESULT(STDMETHODCALLTYPE* get_ErrorLogXml)(IOrvalexXml2* This, BSTR* pVal);
    HRESULT(STDMETHODCALLTYPE* get_ErrorLogText)(IOrvalexXml2* This, BSTR* pVal);
    HRESULT(STDMETHODCALLTYPE* ErrorLogClear)(IOrvalexXml2* This);
    HRESULT(STDMETHODCALLTYPE* GetChild2)(IOrvalexXml2* This, LONG index, LONG* found);
    HRESULT(STDMETHODCALLTYPE* FindChild2)(IOrvalexXml2* This, BSTR Tag, LONG* found);
    HRESULT(STDMETHODCALLTYPE* RemoveFromTree)(IOrvalexXml2* This);
    HRESULT(STDMETHODCALLTYPE* GetParent2)(IOrvalexXml2* This, LONG* found);
    HRESULT(STDMETHODCALLTYPE* FirstChild2)(IOrvalexXml2* This, LONG* found);
    HRESULT(STDMETHODCALLTYPE* LastChild2)(IOrvalexXml2* This, LONG* found);
    HRESULT(STDMETHODCALLTYPE* NextSibling2)(IOrvalexXml2* This, LONG* found);
    HRESULT(STDMETHODCALLTYPE* PreviousSibling2)(IOrvalexXml2* This, LONG* found);
    HRESULT(STDMETHODCALLTYPE* GetRoot2)(IOrvalexXml2* This);
    HRESULT(STDMETHODCALLTYPE* QEncodeContent)(IOrvalexXml2* This, BSTR charset, VARIANT Content);
    // As in the base table, the encoders take the VARIANT by value while DecodeContent and
    // GetBinaryContent fill one through a pointer.
    HRESULT(STDMETHODCALLTYPE* BEncodeContent)(IOrvalexXml2* This, BSTR charset, VARIANT Content);
    HRESULT(STDMETHODCALLTYPE* UpdateAttribute)(IOrvalexXml2* This, BSTR name, BSTR value);
    HRESULT(STDMETHODCALLTYPE* DecodeContent)(IOrvalexXml2* This, VARIANT* Content);
    HRESULT(STDMETHODCALLTYPE* SetBinaryContent)
    (IOrvalexXml2* This, LONG zipFlag, LONG encryptFlag, BSTR password, VARIANT Content);
    HRESULT(STDMETHODCALLTYPE* GetBinaryContent)
    (IOrvalexXml2* This, LONG unzipFlag, LONG decryptFlag, BSTR password, VARIANT* Content);
    HRESULT(STDMETHODCALLTYPE* FindChild)(IOrvalexXml2* This, BSTR Tag, IOrvalexXml** child);
    HRESULT(STDMETHODCALLTYPE* NewChild2)(IOrvalexXml2* This, BSTR Tag, BSTR Content);
    HRESULT(STDMETHODCALLTYPE* SortByTag)(IOrvalexXml2* This, LONG ascending);
    HRESULT(STDMETHODCALLTYPE* SortByContent)(IOrvalexXml2* This, LONG ascending);
    HRESULT(STDMETHODCALLTYPE* SortByAttribute)(IOrvalexXml2* This, BSTR attrName, LONG ascending);
    HRESULT(STDMETHODCALLTYPE* SortRecordsByContent)
    (IOrvalexXml2* This, BSTR sortTag, LONG ascending);
    HRESULT(STDMETHODCALLTYPE* SortRecordsByAttribute)
    (IOrvalexXml2* This, BSTR sortTag, BSTR attrName, LONG ascending);
    // This is the end of the repeated part, still slot 96. If an entry above were missing, the
    // three members below would move up and a call to SelectNodes would reach a different method.
    HRESULT(STDMETHODCALLTYPE* FindNextRecord)
    (IOrvalexXml2* This, BSTR Tag, BSTR contentPattern, IOrvalexXml** node);
    /* IOrvalexXml2 */
    HRESULT(STDMETHODCALLTYPE* SelectNodes)
    (IOrvalexXml2* This, BSTR xpath, IOrvalexXmlNodeList** nodes);
    // When nothing is selected the VARIANT still has the type VT_DISPATCH, but with a null pointer
    // in it. Testing vt alone is not enough, so test pdispVal as well before calling through it. A
    // selected attribute or text comes back as VT_BSTR, as it does from Item.
    HRESULT(STDMETHODCALLTYPE* SelectSingleNode)(IOrvalexXml2* This, BSTR xpath, VARIANT* node);
    // The type of the result follows from the expression, so switch on vt. For example, count(//w)
    // gives a VT_R8, since XPath numbers are doubles, 1 = 1 gives a VT_BOOL and string(@k) a
    // VT_BSTR. In a VT_BOOL true is stored as -1, so compare with VARIANT_FALSE and not with 1. A
    // node-set arrives as a list object, which VariantClear releases.
    HRESULT(STDMETHODCALLTYPE* EvaluateXPath)(IOrvalexXml2* This, BSTR xpath, VARIANT* value);
} IOrvalexXml2Vtbl;
// The struct is separate from IOrvalexXml, although an object pointer of this type begins with the
// same table layout. A pointer received as IOrvalexXml should be converted by QueryInterface and
// not by a cast, because only the answer of the object shows that slots 97 to 99 exist.
struct IOrvalexXml2 {
    const struct IOrvalexXml2Vtbl* lpVtbl;
};
// The macros look members up by name, so the IOrvalexXml_ set also works on an IOrvalexXml2
// pointer: IOrvalexXml_get_Tag(p, &tag) expands to the same text as IOrvalexXml2_get_Tag(p, &tag).
// The reverse holds for the shared members only. IOrvalexXml2_SelectNodes on an IOrvalexXml
// pointer does not compile, as that table has no such entry.
#define IOrvalexXml2_QueryInterface(This, riid, ppvObject) \
    ((This)->lpVtbl->QueryInterface(This, riid, ppvObject))
#define IOrvalexXml2_AddRef(This) ((This)->lpVtbl->AddRef(This))
#define IOrvalexXml2_Release(This) ((This)->lpVtbl->Release(This))
#define IOrvalexXml2_GetTypeInfoCount(This, pctinfo) \
    ((This)->lpVtbl->GetTypeInfoCount(This, pctinfo))
#define IOrvalexXml2_GetTypeInfo(This, iTInfo, lcid, ppTInfo) \
    ((This)->lpVtbl->GetTypeInfo(This, iTInfo, lcid, ppTInfo))
#define IOrvalexXml2_GetIDsOfNames(This, riid, rgszNames, cNames, lcid, rgDispId) \
    ((This)->lpVtbl->GetIDsOfNames(This, riid, rgszNames, cNames, lcid, rgDispId))
#define IOrvalexXml2_Invoke(This, dispIdMember, riid, lcid, wFlags, pDispParams, pVarResult, \
                            pExcepInfo, puArgErr)                                            \
    ((This)->lpVtbl->Invoke(This, dispIdMember, riid, lcid, wFlags, pDispParams, pVarResult, \
                            pExcepInfo, puArgErr))
#define IOrvalexXml2_get_Version(This, pVal) ((This)->lpVtbl->get_Version(This, pVal))
#define IOrvalexXml2_get_NumAttributes(This, pVal) ((This)->lpVtbl->get_NumAttributes(This, pVal))
#define IOrvalexXml2_get_Tag(This, pVal) ((This)->lpVtbl->get_Tag(This, pVal))
#define IOrvalexXml2_put_Tag(This, value) ((This)->lpVtbl->put_Tag(This, value))
#define IOrvalexXml2_get_Content(This, pVal) ((This)->lpVtbl->get_Content(This, pVal))
#define IOrvalexXml2_put_Content(This, value) ((This)->lpVtbl->put_Content(This, value))
#define IOrvalexXml2_get_NumChildren(This, pVal) ((This)->lpVtbl->get_NumChildren(This, pVal))
#define IOrvalexXml2_get_ValidatingParser(This, pVal) \
    ((This)->lpVtbl->get_ValidatingParser(This, pVal))
#define IOrvalexXml2_put_ValidatingParser(This, value) \
    ((This)->lpVtbl->put_ValidatingParser(This, value))
#define IOrvalexXml2_get_Cdata(This, pVal) ((This)->lpVtbl->get_Cdata(This, pVal))
#define IOrvalexXml2_put_Cdata(This, value) ((This)->lpVtbl->put_Cdata(This, value))
#define IOrvalexXml2_LoadXml(This, xmlData, success) \
    ((This)->lpVtbl->LoadXml(This, xmlData, success))
#define IOrvalexXml2_LoadXmlFile(This, fileName, success) \
    ((This)->lpVtbl->LoadXmlFile(This, fileName, success))
#define IOrvalexXml2_SaveXml(This, fileName) ((This)->lpVtbl->SaveXml(This, fileName))
#define IOrvalexXml2_GetXml(This, xmlData) ((This)->lpVtbl->GetXml(This, xmlData))
#define IOrvalexXml2_AppendToContent(This, str) ((This)->lpVtbl->AppendToContent(This, str))
#define IOrvalexXml2_AddAttribute(This, name, value) \
    ((This)->lpVtbl->AddAttribute(This, name, value))
#define IOrvalexXml2_RemoveAttribute(This, name) ((This)->lpVtbl->RemoveAttribute(This, name))
#define IOrvalexXml2_RemoveAllAttributes(This) ((This)->lpVtbl->RemoveAllAttributes(This))
#define IOrvalexXml2_GetAttributeName(This, index, name) \
    ((This)->lpVtbl->GetAttributeName(This, index, name))
#define IOrvalexXml2_GetAttributeValue(This, index, value) \
    ((This)->lpVtbl->GetAttributeValue(This, index, value))
#define IOrvalexXml2_GetAttrValue(This, name, value) \
    ((This)->lpVtbl->GetAttrValue(This, name, value))
#define IOrvalexXml2_HasAttrWithValue(This, name, value, retval) \
    ((This)->lpVtbl->HasAttrWithValue(This, name, value, retval))
// The macro hides the parameter type, but the table still expects an IOrvalexXml pointer for node.
// The cast, where one is needed, is written in the argument: IOrvalexXml2_SwapNode(a,
// (IOrvalexXml*)b).
#define IOrvalexXml2_SwapNode(This, node) ((This)->lpVtbl->SwapNode(This, node))
#define IOrvalexXml2_SwapTree(This, tree) ((This)->lpVtbl->SwapTree(This, tree))
#define IOrvalexXml2_AddChildTree(This, tree) ((This)->lpVtbl->AddChildTree(This, tree))
#define IOrvalexXml2_GetChild(This, index, child) ((This)->lpVtbl->GetChild(This, index, child))
#define IOrvalexXml2_ExtractChildByIndex(This, index, child) \
    ((This)->lpVtbl->ExtractChildByIndex(This, index, child))
#define IOrvalexXml2_ExtractChildByName(This, Tag, attrName, attrValue, child) \
    ((This)->lpVtbl->ExtractChildByName(This, Tag, attrName, attrValue, child))
#define IOrvalexXml2_NumChildrenHavingTag(This, Tag, retval) \
    ((This)->lpVtbl->NumChildrenHavingTag(This, Tag, retval))
#define IOrvalexXml2_GetNthChildWithTag(This, Tag, n, child) \
    ((This)->lpVtbl->GetNthChildWithTag(This, Tag, n, child))
#define IOrvalexXml2_NewChild(This, Tag, Content, child) \
    ((This)->lpVtbl->NewChild(This, Tag, Content, child))
#define IOrvalexXml2_FindOrAddNewChild(This, Tag, child) \
    ((This)->lpVtbl->FindOrAddNewChild(This, Tag, child))
#define IOrvalexXml2_SearchForTag(This, after, Tag, node) \
    ((This)->lpVtbl->SearchForTag(This, after, Tag, node))
#define IOrvalexXml2_SearchForContent(This, after, Tag, contentPattern, node) \
    ((This)->lpVtbl->SearchForContent(This, after, Tag, contentPattern, node))
#define IOrvalexXml2_SearchAllForContent(This, after, contentPattern, node) \
    ((This)->lpVtbl->SearchAllForContent(This, after, contentPattern, node))
#define IOrvalexXml2_SearchForAttribute(This, after, Tag, attr, valuePattern, node) \
    ((This)->lpVtbl->SearchForAttribute(This, after, Tag, attr, valuePattern, node))
#define IOrvalexXml2_GetParent(This, parent) ((This)->lpVtbl->GetParent(This, parent))
#define IOrvalexXml2_get_AutoFix(This, pVal) ((This)->lpVtbl->get_AutoFix(This, pVal))
#define IOrvalexXml2_put_AutoFix(This, value) ((This)->lpVtbl->put_AutoFix(This, value))
#define IOrvalexXml2_Clear(This) ((This)->lpVtbl->Clear(This))
#define IOrvalexXml2_FirstChild(This, child) ((This)->lpVtbl->FirstChild(This, child))
#define IOrvalexXml2_LastChild(This, child) ((This)->lpVtbl->LastChild(This, child))
#define IOrvalexXml2_NextSibling(This, sibling) ((This)->lpVtbl->NextSibling(This, sibling))
#define IOrvalexXml2_PreviousSibling(This, sibling) ((This)->lpVtbl->PreviousSibling(This, sibling))
#define IOrvalexXml2_get_TreeId(This, pVal) ((This)->lpVtbl->get_TreeId(This, pVal))
#define IOrvalexXml2_GetChildWithTag(This, Tag, child) \
    ((This)->lpVtbl->GetChildWithTag(This, Tag, child))
#define IOrvalexXml2_get_Standalone(This, pVal) ((This)->lpVtbl->get_Standalone(This, pVal))
#define IOrvalexXml2_put_Standalone(This, value) ((This)->lpVtbl->put_Standalone(This, value))
#define IOrvalexXml2_get_Encoding(This, pVal) ((This)->lpVtbl->get_Encoding(This, pVal))
#define IOrvalexXml2_put_Encoding(This, value) ((This)->lpVtbl->put_Encoding(This, value))
#define IOrvalexXml2_GetRoot(This, root) ((This)->lpVtbl->GetRoot(This, root))
#define IOrvalexXml2_SaveXmlLog(This, fileName) ((This)->lpVtbl->SaveXmlLog(This, fileName))
#define IOrvalexXml2_ConvertToEncoding(This, Encoding, success) \
    ((This)->lpVtbl->ConvertToEncoding(This, Encoding, success))
#define IOrvalexXml2_HttpPost(This, url, response) ((This)->lpVtbl->HttpPost(This, url, response))
#define IOrvalexXml2_CompressSubtree(This) ((This)->lpVtbl->CompressSubtree(This))
#define IOrvalexXml2_CompressNode(This) ((This)->lpVtbl->CompressNode(This))
#define IOrvalexXml2_DecompressSubtree(This) ((This)->lpVtbl->DecompressSubtree(This))
#define IOrvalexXml2_DecompressNode(This) ((This)->lpVtbl->DecompressNode(This))
#define IOrvalexXml2_EncryptNode(This, password) ((This)->lpVtbl->EncryptNode(This, password))
#define IOrvalexXml2_DecryptNode(This, password) ((This)->lpVtbl->DecryptNode(This, password))
#define IOrvalexXml2_get_HttpParamName(This, pVal) ((This)->lpVtbl->get_HttpParamName(This, pVal))
#define IOrvalexXml2_put_HttpParamName(This, value) ((This)->lpVtbl->put_HttpParamName(This, value))
#define IOrvalexXml2_get_ErrorLogHtml(This, pVal) ((This)->lpVtbl->get_ErrorLogHtml(This, pVal))
#define IOrvalexXml2_get_ErrorLogXml(This, pVal) ((This)->lpVtbl->get_ErrorLogXml(This, pVal))
#define IOrvalexXml2_get_ErrorLogText(This, pVal) ((This)->lpVtbl->get_ErrorLogText(This, pVal))
#define IOrvalexXml2_ErrorLogClear(This) ((This)->lpVtbl->ErrorLogClear(This))
#define IOrvalexXml2_GetChild2(This, index, found) ((This)->lpVtbl->GetChild2(This, index, found))
#define IOrvalexXml2_FindChild2(This, Tag, found) ((This)->lpVtbl->FindChild2(This, Tag, found))
#define IOrvalexXml2_RemoveFromTree(This) ((This)->lpVtbl->RemoveFromTree(This))
#define IOrvalexXml2_GetParent2(This, found) ((This)->lpVtbl->GetParent2(This, found))
#define IOrvalexXml2_FirstChild2(This, found) ((This)->lpVtbl->FirstChild2(This, found))
#define IOrvalexXml2_LastChild2(This, found) ((This)->lpVtbl->LastChild2(This, found))
#define IOrvalexXml2_NextSibling2(This, found) ((This)->lpVtbl->NextSibling2(This, found))
#define IOrvalexXml2_PreviousSibling2(This, found) ((This)->lpVtbl->PreviousSibling2(This, found))
#define IOrvalexXml2_GetRoot2(This) ((This)->lpVtbl->GetRoot2(This))
#define IOrvalexXml2_QEncodeContent(This, charset, Content) \
    ((This)->lpVtbl->QEncodeContent(This, charset, Content))
#define IOrvalexXml2_BEncodeContent(This, charset, Content) \
    ((This)->lpVtbl->BEncodeContent(This, charset, Content))
#define IOrvalexXml2_UpdateAttribute(This, name, value) \
    ((This)->lpVtbl->UpdateAttribute(This, name, value))
#define IOrvalexXml2_DecodeContent(This, Content) ((This)->lpVtbl->DecodeContent(This, Content))
#define IOrvalexXml2_SetBinaryContent(This, zipFlag, encryptFlag, password, Content) \
    ((This)->lpVtbl->SetBinaryContent(This, zipFlag, encryptFlag, password, Content))
#define IOrvalexXml2_GetBinaryContent(This, unzipFlag, decryptFlag, password, Content) \
    ((This)->lpVtbl->GetBinaryContent(This, unzipFlag, decryptFlag, password, Content))
#define IOrvalexXml2_FindChild(This, Tag, child) ((This)->lpVtbl->FindChild(This, Tag, child))
#define IOrvalexXml2_NewChild2(This, Tag, Content) ((This)->lpVtbl->NewChild2(This, Tag, Content))
#define IOrvalexXml2_SortByTag(This, ascending) ((This)->lpVtbl->SortByTag(This, ascending))
#define IOrvalexXml2_SortByContent(This, ascending) ((This)->lpVtbl->SortByContent(This, ascending))
#define IOrvalexXml2_SortByAttribute(This, attrName, ascending) \
    ((This)->lpVtbl->SortByAttribute(This, attrName, ascending))
#define IOrvalexXml2_SortRecordsByContent(This, sortTag, ascending) \
    ((This)->lpVtbl->SortRecordsByContent(This, sortTag, ascending))
#define IOrvalexXml2_SortRecordsByAttribute(This, sortTag, attrName, ascending) \
    ((This)->lpVtbl->SortRecordsByAttribute(This, sortTag, attrName, ascending))
#define IOrvalexXml2_FindNextRecord(This, Tag, contentPattern, node) \
    ((This)->lpVtbl->FindNextRecord(This, Tag, contentPattern, node))
// The argument nodes is the address of an IOrvalexXmlNodeList pointer. After success the list is
// used through the IOrvalexXmlNodeList_ macros and is released separately from the node. The
// expression is a BSTR, to be allocated before the call and freed after it.
#define IOrvalexXml2_SelectNodes(This, xpath, nodes) \
    ((This)->lpVtbl->SelectNodes(This, xpath, nodes))
// The result is a VARIANT and not a node pointer, unlike that of GetChild and the search methods.
// Passing the address of an interface pointer here is a type error that must not be silenced with
// a cast, because the method writes a whole VARIANT.
#define IOrvalexXml2_SelectSingleNode(This, xpath, node) \
    ((This)->lpVtbl->SelectSingleNode(This, xpath, node))
// Call VariantInit on the variable before its first use, so that the cleanup path can call
// VariantClear on it even when the evaluation was never reached.
#define IOrvalexXml2_EvaluateXPath(This, xpath, value) \
    ((This)->lpVtbl->EvaluateXPath(This, xpath, value))
#endif  // C form of IOrvalexXml2
