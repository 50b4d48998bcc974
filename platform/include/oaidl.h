// Automation data structures and interfaces: SAFEARRAY, VARIANT, DISPPARAMS,
// EXCEPINFO, IDispatch, IErrorInfo, ICreateErrorInfo and ISupportErrorInfo.
//
// Promises: VARIANT has the Windows layout (vt, three reserved WORDs, then the
// value union; DECIMAL overlays the whole; 16 bytes on 32-bit targets, 24 on
// 64-bit) and its members are reached directly (v.vt, v.lVal, v.bstrVal ...)
// through anonymous structs and unions, as on Windows. Interfaces have the
// Windows slot order and signatures; their IIDs are defined in the platform
// library. Type information (ITypeLib, ITypeInfo and the descriptions they
// hand out: TYPEATTR, FUNCDESC, ELEMDESC, TLIBATTR ...) has the Windows
// layouts; the platform implements none of it (servers describe themselves).
// ITypeComp, IRecordInfo and VARDESC's contents are declared only, for use
// as pointers.
#ifndef ORVALEX_PLATFORM_OAIDL_H_
#define ORVALEX_PLATFORM_OAIDL_H_

#include "guiddef.h"
#include "unknwn.h"
#include "windef.h"
#include "winerror.h"
#include "wtypes.h"

// These names come first because the structures below hold pointers to the interfaces before the
// interfaces are defined. The C branches further down repeat the same typedefs, which C11 permits
// as long as both name the same type.
typedef struct IDispatch IDispatch;
typedef struct ITypeInfo ITypeInfo;
typedef struct ITypeLib ITypeLib;
typedef struct ITypeComp ITypeComp;
typedef struct IRecordInfo IRecordInfo;
typedef struct IErrorInfo IErrorInfo;
typedef struct ICreateErrorInfo ICreateErrorInfo;
typedef struct ISupportErrorInfo ISupportErrorInfo;

// ---------------------------------------------------------------------------
// SAFEARRAY

typedef struct tagSAFEARRAYBOUND {
    // Number of elements, not the upper bound. The last valid index is lLbound + cElements - 1:
    // with lLbound 1 and cElements 5 the indices run from 1 to 5. A count of 0 makes the
    // dimension, and so the whole array, empty.
    ULONG cElements;
    // Signed, since Automation arrays may start at any index. Subtract it from a caller's index
    // before computing an offset into pvData.
    LONG lLbound;
} SAFEARRAYBOUND;
typedef SAFEARRAYBOUND* LPSAFEARRAYBOUND;

// rgsabound holds cDims entries, the rightmost dimension first.
typedef struct tagSAFEARRAY {
    // Number of rgsabound entries that are really there. It must be read before any entry past the
    // first is touched.
    USHORT cDims;
    USHORT fFeatures;
    // Size of one element as stored in pvData. For strings and interfaces that is the size of the
    // pointer, not of what it points to.
    ULONG cbElements;
    // While this count is not zero the data must not be resized or freed, because somebody holds a
    // raw pointer into pvData.
    ULONG cLocks;
    PVOID pvData;
    // Declared with one entry but used as a variable-length tail, so sizeof(SAFEARRAY) covers a
    // single dimension. Three dimensions need room for two more SAFEARRAYBOUND entries, 16 bytes
    // extra. Copying the structure by assignment loses every bound after the first.
    SAFEARRAYBOUND rgsabound[1];
} SAFEARRAY;
typedef SAFEARRAY* LPSAFEARRAY;

// Bits for SAFEARRAY::fFeatures. AUTO, STATIC, EMBEDDED and FIXEDSIZE restrict how the memory may
// be freed or resized; BSTR, UNKNOWN, DISPATCH, VARIANT and RECORD say how each element must be
// released before the memory goes away.
#define FADF_AUTO 0x0001
#define FADF_STATIC 0x0002
#define FADF_EMBEDDED 0x0004
#define FADF_FIXEDSIZE 0x0010
#define FADF_RECORD 0x0020
#define FADF_HAVEIID 0x0040
#define FADF_HAVEVARTYPE 0x0080
#define FADF_BSTR 0x0100
#define FADF_UNKNOWN 0x0200
#define FADF_DISPATCH 0x0400
#define FADF_VARIANT 0x0800
// The bits no other flag uses: the named flags add up to 0x0FF7, and together with 0xF008 they
// fill all 16 bits of fFeatures.
#define FADF_RESERVED 0xF008

// ---------------------------------------------------------------------------
// VARIANT

typedef struct tagVARIANT VARIANT;
// A tagged union: vt says which member holds the value, and reading another one merely
// reinterprets the same bytes. Plain assignment copies the bits without duplicating a string or
// adding a reference, so two such copies must not both be cleared.
typedef struct tagVARIANT {
    union {
        struct {
            // A base VT_ code, possibly combined with VT_ARRAY (use parray) or VT_BYREF (use one
            // of the pointer members). Test the whole value: VT_BYREF | VT_I4 holds an address in
            // plVal, not a number in lVal.
            VARTYPE vt;
            // Together with vt the three reserved words fill 8 bytes, which puts the value union
            // at offset 8. They are not spare storage: when the VARIANT holds a DECIMAL, its
            // scale, sign and high 32 bits lie here.
            WORD wReserved1;
            WORD wReserved2;
            WORD wReserved3;
            union {
                LONGLONG llVal;
                LONG lVal;
                BYTE bVal;
                SHORT iVal;
                FLOAT fltVal;
                DOUBLE dblVal;
                // VARIANT_TRUE is -1 (all bits set), not 1. Compare with VARIANT_FALSE, or
                // convert, instead of storing a C++ bool directly.
                VARIANT_BOOL boolVal;
                // Used with VT_ERROR. An omitted optional argument is passed this way, with
                // DISP_E_PARAMNOTFOUND as the code, so such a value need not mean that something
                // failed.
                SCODE scode;
                // A 64-bit integer scaled by 10,000: the amount 1.5 is stored as 15000.
                CY cyVal;
                // Days since 30 December 1899, with the time of day as the fraction: 2.25 is 1
                // January 1900, 06:00.
                DATE date;
                // A BSTR owned by the VARIANT and released by VariantClear. Null is a legal value
                // that stands for the empty string, so test before dereferencing.
                BSTR bstrVal;
                // The VARIANT owns one reference on the object; the same holds for pdispVal.
                // Storing a borrowed pointer here needs an AddRef first, or clearing the VARIANT
                // releases a reference it never had.
                IUnknown* punkVal;
                IDispatch* pdispVal;
                // Used when vt contains VT_ARRAY; the remaining bits of vt give the element type.
                // The VARIANT owns the array unless VT_BYREF is set too, in which case pparray is
                // the member to use.
                SAFEARRAY* parray;
                // The typed pointers are the VT_BYREF forms. The storage belongs to whoever made
                // the VARIANT: clearing it does not free the target, and the address is good only
                // as long as that storage lives.
                BYTE* pbVal;
                SHORT* piVal;
                LONG* plVal;
                LONGLONG* pllVal;
                FLOAT* pfltVal;
                DOUBLE* pdblVal;
                VARIANT_BOOL* pboolVal;
                SCODE* pscode;
                CY* pcyVal;
                DATE* pdate;
                BSTR* pbstrVal;
                IUnknown** ppunkVal;
                IDispatch** ppdispVal;
                SAFEARRAY** pparray;
                // For VT_BYREF | VT_VARIANT: the value sits in another VARIANT, whose own vt has
                // to be examined in turn. Script callers often pass variables this way.
                VARIANT* pvarVal;
                // The untyped view of whichever pointer member is set, handy for testing against
                // null or copying the address without a switch on vt.
                PVOID byref;
                CHAR cVal;
                USHORT uiVal;
                ULONG ulVal;
                ULONGLONG ullVal;
                INT intVal;
                UINT uintVal;
                // A DECIMAL takes 16 bytes and does not fit at offset 8 beside vt, so this union
                // holds only a pointer to one; the value form is decVal, which covers the whole
                // structure.
                DECIMAL* pdecVal;
                CHAR* pcVal;
                USHORT* puiVal;
                ULONG* pulVal;
                ULONGLONG* pullVal;
                INT* pintVal;
                UINT* puintVal;
                // The pair of pointers is the widest member and sets the size of VARIANT: 8 + 2 *
                // 4 = 16 bytes on 32-bit targets, 8 + 2 * 8 = 24 on 64-bit ones.
                struct {
                    PVOID pvRecord;
                    // Describes the layout of the record at pvRecord. Without it the record can be
                    // neither copied nor freed properly, so the two pointers travel together.
                    IRecordInfo* pRecInfo;
                };
            };
        };
        // Its first WORD lies on top of vt. Assign decVal first and set vt to VT_DECIMAL
        // afterwards; in the other order the assignment overwrites the tag.
        DECIMAL decVal;
    };
} VARIANT;
// The same type under a second name. By convention it marks arguments, which may carry VT_BYREF,
// while a VARIANT result normally does not.
typedef VARIANT VARIANTARG;
typedef VARIANT* LPVARIANT;
typedef VARIANT* LPVARIANTARG;

// ---------------------------------------------------------------------------
// Dispatch

typedef LONG DISPID;
// Type information and IDispatch share one numbering, so a memid taken from a FUNCDESC can be
// passed to Invoke as it is.
typedef DISPID MEMBERID;

// The answer GetIDsOfNames writes for a name it does not know. A server must not give this value
// to a member of its own.
#define DISPID_UNKNOWN (-1)
// The default member, the one invoked when a script uses the object itself as a value.
#define DISPID_VALUE (0)
// Names the new value in a property put. The caller sets cNamedArgs to 1 and rgdispidNamedArgs[0]
// to this constant, and the value goes into rgvarg[0], ahead of any index arguments.
#define DISPID_PROPERTYPUT (-3)
// The member behind For Each loops: invoking it yields an object that is then queried for
// IEnumVARIANT.
#define DISPID_NEWENUM (-4)
#define DISPID_EVALUATE (-5)
#define DISPID_CONSTRUCTOR (-6)
#define DISPID_DESTRUCTOR (-7)
#define DISPID_COLLECT (-8)

// The arguments of one Invoke call. For f(a, b, c) rgvarg[0] is c and rgvarg[2] is a, so
// positional argument i, counted from 0, is at rgvarg[cArgs - 1 - i]. The caller owns the array
// and its contents, and the server must not clear them.
typedef struct tagDISPPARAMS {
    VARIANTARG* rgvarg;  // arguments in reverse order
    // Parallel to the start of rgvarg: entry i identifies the argument in rgvarg[i]. May be null
    // when cNamedArgs is 0.
    DISPID* rgdispidNamedArgs;
    // Counts named and positional arguments together; the positional ones number cArgs -
    // cNamedArgs and occupy the end of rgvarg.
    UINT cArgs;
    UINT cNamedArgs;
} DISPPARAMS;

// Filled in by the server when Invoke returns DISP_E_EXCEPTION. The caller then owns the three
// strings and has to free them. It should zero the structure before the call, so that fields left
// untouched read as null.
typedef struct tagEXCEPINFO {
    // The error is given either here or in scode, with the other left at 0; a reader has to look
    // at both.
    WORD wCode;
    WORD wReserved;
    BSTR bstrSource;
    BSTR bstrDescription;
    BSTR bstrHelpFile;
    DWORD dwHelpContext;
    PVOID pvReserved;
    // When not null, the texts have not been produced yet: the caller must run this function on
    // the same structure before reading the strings.
    HRESULT(STDMETHODCALLTYPE* pfnDeferredFillIn)(struct tagEXCEPINFO*);
    SCODE scode;
} EXCEPINFO;
typedef EXCEPINFO* LPEXCEPINFO;

#if defined(__cplusplus) && !defined(CINTERFACE)
// The order of declarations fixes the vtable, and with it the binary contract: QueryInterface,
// AddRef and Release take slots 0 to 2, GetTypeInfoCount slot 3 and Invoke slot 6. Inserting,
// reordering or overloading a method, or adding a virtual destructor, would make already built
// callers jump to the wrong function.
struct IDispatch : public IUnknown {
    // Yields 0 when the object offers no type information and 1 when it does; callers check this
    // before asking for GetTypeInfo with index 0.
    STDMETHOD(GetTypeInfoCount)(UINT* pctinfo) PURE;
    // On success *ppTInfo carries a reference that the caller must release.
    STDMETHOD(GetTypeInfo)(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo) PURE;
    // Only rgszNames[0] is a member name; the entries after it name that member's parameters.
    // rgDispId needs room for cNames results. One unknown name makes the call fail, though the
    // other entries may still be filled in. riid is reserved and must be IID_NULL.
    STDMETHOD(GetIDsOfNames)
    (REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid, DISPID* rgDispId) PURE;
    // wFlags tells a method call from a property get, put or put by reference, so one DISPID can
    // serve all of them. pVarResult may be null when the caller wants no result. *puArgErr is an
    // index into rgvarg and hence counts from the back: with three arguments, a bad first one is
    // reported as 2.
    STDMETHOD(Invoke)
    (DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags, DISPPARAMS* pDispParams,
     VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr) PURE;
};
#else
typedef struct IDispatch IDispatch;
// The table used in C, and in C++ when CINTERFACE is defined. It must list the same functions in
// the same order as the C++ struct, inherited ones first, because either side may call objects
// built by the other. What C++ passes implicitly is the explicit This parameter here.
typedef struct IDispatchVtbl {
    /* IUnknown */
    HRESULT(STDMETHODCALLTYPE* QueryInterface)(IDispatch* This, REFIID riid, void** ppvObject);
    ULONG(STDMETHODCALLTYPE* AddRef)(IDispatch* This);
    ULONG(STDMETHODCALLTYPE* Release)(IDispatch* This);
    /* IDispatch */
    HRESULT(STDMETHODCALLTYPE* GetTypeInfoCount)(IDispatch* This, UINT* pctinfo);
    HRESULT(STDMETHODCALLTYPE* GetTypeInfo)
    (IDispatch* This, UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo);
    HRESULT(STDMETHODCALLTYPE* GetIDsOfNames)
    (IDispatch* This, REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid, DISPID* rgDispId);
    HRESULT(STDMETHODCALLTYPE* Invoke)
    (IDispatch* This, DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags,
     DISPPARAMS* pDispParams, VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr);
} IDispatchVtbl;
// An object seen from C is a structure that starts with its table pointer, just where C++ keeps
// its own. An implementation puts further data behind this member, never before it.
struct IDispatch {
    const struct IDispatchVtbl* lpVtbl;
};
// The call macros name This twice, once to find the table and once as the argument. An expression
// with side effects, such as p++, would therefore be evaluated twice.
#define IDispatch_QueryInterface(This, riid, ppvObject) \
    ((This)->lpVtbl->QueryInterface(This, riid, ppvObject))
#define IDispatch_AddRef(This) ((This)->lpVtbl->AddRef(This))
#define IDispatch_Release(This) ((This)->lpVtbl->Release(This))
#define IDispatch_GetTypeInfoCount(This, pctinfo) ((This)->lpVtbl->GetTypeInfoCount(This, pctinfo))
#define IDispatch_GetTypeInfo(This, iTInfo, lcid, ppTInfo) \
    ((This)->lpVtbl->GetTypeInfo(This, iTInfo, lcid, ppTInfo))
#define IDispatch_GetIDsOfNames(This, riid, rgszNames, cNames, lcid, rgDispId) \
    ((This)->lpVtbl->GetIDsOfNames(This, riid, rgszNames, cNames, lcid, rgDispId))
#define IDispatch_Invoke(This, dispIdMember, riid, lcid, wFlags, pDispParams, pVarResult,    \
                         pExcepInfo, puArgErr)                                               \
    ((This)->lpVtbl->Invoke(This, dispIdMember, riid, lcid, wFlags, pDispParams, pVarResult, \
                            pExcepInfo, puArgErr))
#endif  // C form of IDispatch
typedef IDispatch* LPDISPATCH;

// The enumerator of a collection (what _NewEnum hands out): Next copies up
// to celt items into rgVar and sets *pCeltFetched; S_FALSE when fewer were left.
#if defined(__cplusplus) && !defined(CINTERFACE)
struct IEnumVARIANT : public IUnknown {
    // pCeltFetched may be null only when celt is 1. The caller clears each VARIANT it received.
    // S_FALSE is a success code, so a loop has to test for S_OK or use the fetched count instead
    // of relying on SUCCEEDED.
    STDMETHOD(Next)(ULONG celt, VARIANT* rgVar, ULONG* pCeltFetched) PURE;
    // Also answers S_FALSE when fewer than celt items were left to pass over.
    STDMETHOD(Skip)(ULONG celt) PURE;
    STDMETHOD(Reset)() PURE;
    // The copy starts at the current position and then moves independently. The caller releases
    // it.
    STDMETHOD(Clone)(IEnumVARIANT** ppEnum) PURE;
};
#else
typedef struct IEnumVARIANT IEnumVARIANT;
// Slots 3 to 6 are Next, Skip, Reset and Clone, as in the C++ form; a change to one list must be
// made in the other.
typedef struct IEnumVARIANTVtbl {
    /* IUnknown */
    HRESULT(STDMETHODCALLTYPE* QueryInterface)(IEnumVARIANT* This, REFIID riid, void** ppvObject);
    ULONG(STDMETHODCALLTYPE* AddRef)(IEnumVARIANT* This);
    ULONG(STDMETHODCALLTYPE* Release)(IEnumVARIANT* This);
    /* IEnumVARIANT */
    HRESULT(STDMETHODCALLTYPE* Next)
    (IEnumVARIANT* This, ULONG celt, VARIANT* rgVar, ULONG* pCeltFetched);
    HRESULT(STDMETHODCALLTYPE* Skip)(IEnumVARIANT* This, ULONG celt);
    HRESULT(STDMETHODCALLTYPE* Reset)(IEnumVARIANT* This);
    HRESULT(STDMETHODCALLTYPE* Clone)(IEnumVARIANT* This, IEnumVARIANT** ppEnum);
} IEnumVARIANTVtbl;
struct IEnumVARIANT {
    const struct IEnumVARIANTVtbl* lpVtbl;
};
#define IEnumVARIANT_QueryInterface(This, riid, ppvObject) \
    ((This)->lpVtbl->QueryInterface(This, riid, ppvObject))
#define IEnumVARIANT_AddRef(This) ((This)->lpVtbl->AddRef(This))
#define IEnumVARIANT_Release(This) ((This)->lpVtbl->Release(This))
#define IEnumVARIANT_Next(This, celt, rgVar, pCeltFetched) \
    ((This)->lpVtbl->Next(This, celt, rgVar, pCeltFetched))
#define IEnumVARIANT_Skip(This, celt) ((This)->lpVtbl->Skip(This, celt))
#define IEnumVARIANT_Reset(This) ((This)->lpVtbl->Reset(This))
#define IEnumVARIANT_Clone(This, ppEnum) ((This)->lpVtbl->Clone(This, ppEnum))
#endif  // C form of IEnumVARIANT

// ---------------------------------------------------------------------------
// Type information

typedef DWORD HREFTYPE;
// Stands for "no member". Passed to ITypeInfo::GetDocumentation it asks for the texts of the type
// itself.
#define MEMBERID_NIL DISPID_UNKNOWN

// Numbered consecutively from 0, so TKIND_UNION is 7 and TKIND_MAX, 8, is the number of kinds and
// not a kind itself. The values are part of the binary interface and must not be reordered.
typedef enum tagTYPEKIND {
    TKIND_ENUM = 0,
    TKIND_RECORD,
    TKIND_MODULE,
    TKIND_INTERFACE,
    TKIND_DISPATCH,
    TKIND_COCLASS,
    TKIND_ALIAS,
    TKIND_UNION,
    TKIND_MAX
} TYPEKIND;

typedef enum tagSYSKIND { SYS_WIN16 = 0, SYS_WIN32, SYS_MAC, SYS_WIN64 } SYSKIND;

typedef enum tagFUNCKIND {
    FUNC_VIRTUAL = 0,
    FUNC_PUREVIRTUAL,
    FUNC_NONVIRTUAL,
    FUNC_STATIC,
    // Has no vtable slot of its own: such a member is reached only through IDispatch::Invoke, and
    // oVft means nothing for it.
    FUNC_DISPATCH
} FUNCKIND;

// Single bits, equal to the DISPATCH_ flags passed as wFlags to Invoke. A property has one
// FUNCDESC for each kind of access under the same memid, and invkind tells them apart.
typedef enum tagINVOKEKIND {
    INVOKE_FUNC = 1,
    INVOKE_PROPERTYGET = 2,
    INVOKE_PROPERTYPUT = 4,
    INVOKE_PROPERTYPUTREF = 8
} INVOKEKIND;

typedef enum tagCALLCONV {
    CC_FASTCALL = 0,
    CC_CDECL = 1,
    CC_MSCPASCAL,
    // A second name for value 2. Counting goes on from there, which makes CC_MACPASCAL 3 and
    // CC_STDCALL 4; giving the alias a number of its own would shift all later values.
    CC_PASCAL = CC_MSCPASCAL,
    CC_MACPASCAL,
    CC_STDCALL,
    CC_FPFASTCALL,
    CC_SYSCALL,
    CC_MPWCDECL,
    CC_MPWPASCAL,
    CC_MAX
} CALLCONV;

// TYPEATTR::wTypeFlags
#define TYPEFLAG_FAPPOBJECT 0x1
#define TYPEFLAG_FCANCREATE 0x2
#define TYPEFLAG_FLICENSED 0x4
#define TYPEFLAG_FPREDECLID 0x8
#define TYPEFLAG_FHIDDEN 0x10
#define TYPEFLAG_FCONTROL 0x20
// The interface can be called both through its vtable and through IDispatch::Invoke.
#define TYPEFLAG_FDUAL 0x40
#define TYPEFLAG_FNONEXTENSIBLE 0x80
#define TYPEFLAG_FOLEAUTOMATION 0x100
#define TYPEFLAG_FRESTRICTED 0x200
#define TYPEFLAG_FAGGREGATABLE 0x400
#define TYPEFLAG_FREPLACEABLE 0x800
#define TYPEFLAG_FDISPATCHABLE 0x1000

// PARAMDESC::wParamFlags
#define PARAMFLAG_NONE 0x0
// The flags combine: an in/out parameter has 0x3, and one that serves as the return value in
// scripts has FOUT | FRETVAL, 0xA.
#define PARAMFLAG_FIN 0x1
#define PARAMFLAG_FOUT 0x2
#define PARAMFLAG_FLCID 0x4
#define PARAMFLAG_FRETVAL 0x8
#define PARAMFLAG_FOPT 0x10
// Only with this bit set does pparamdescex point to a default value. It goes together with FOPT,
// giving 0x30.
#define PARAMFLAG_FHASDEFAULT 0x20

// GetImplTypeFlags
#define IMPLTYPEFLAG_FDEFAULT 0x1
// Marks an interface that the class calls rather than implements, that is, its events. The default
// event interface has FDEFAULT | FSOURCE, 0x3.
#define IMPLTYPEFLAG_FSOURCE 0x2
#define IMPLTYPEFLAG_FRESTRICTED 0x4
#define IMPLTYPEFLAG_FDEFAULTVTABLE 0x8

// TLIBATTR::wLibFlags
#define LIBFLAG_FRESTRICTED 0x1
#define LIBFLAG_FCONTROL 0x2
#define LIBFLAG_FHIDDEN 0x4
#define LIBFLAG_FHASDISKIMAGE 0x8

struct tagARRAYDESC;
// A type written as a chain in which vt selects the union member. A pointer to a pointer to a long
// is VT_PTR, then VT_PTR, then VT_I4; for simple types such as VT_I4 the union holds nothing of
// use.
typedef struct tagTYPEDESC {
    union {
        struct tagTYPEDESC* lptdesc;   // VT_PTR, VT_SAFEARRAY
        struct tagARRAYDESC* lpadesc;  // VT_CARRAY
        // Valid only with the ITypeInfo it came from, whose GetRefTypeInfo turns it into the type
        // meant.
        HREFTYPE hreftype;             // VT_USERDEFINED
    };
    VARTYPE vt;
} TYPEDESC;

typedef struct tagIDLDESC {
    ULONG_PTR dwReserved;
    USHORT wIDLFlags;
} IDLDESC, *LPIDLDESC;

typedef struct tagPARAMDESCEX {
    ULONG cBytes;
    VARIANTARG varDefaultValue;
} PARAMDESCEX, *LPPARAMDESCEX;

typedef struct tagPARAMDESC {
    LPPARAMDESCEX pparamdescex;
    USHORT wParamFlags;
} PARAMDESC, *LPPARAMDESC;

// One parameter or return value: its type plus its flags. Both union members consist of a
// pointer-sized field followed by a USHORT, so wIDLFlags and wParamFlags read the same word.
typedef struct tagELEMDESC {
    TYPEDESC tdesc;
    union {
        IDLDESC idldesc;
        PARAMDESC paramdesc;
    };
} ELEMDESC, *LPELEMDESC;

// Obtained from GetTypeAttr and handed back to ReleaseTypeAttr of the same ITypeInfo, never freed
// directly. Its counts bound the index arguments of the other calls.
typedef struct tagTYPEATTR {
    GUID guid;
    LCID lcid;
    DWORD dwReserved;
    // MEMBERID_NIL when the type has no constructor; the same goes for the destructor below.
    MEMBERID memidConstructor;
    MEMBERID memidDestructor;
    LPOLESTR lpstrSchema;
    ULONG cbSizeInstance;
    TYPEKIND typekind;
    // GetFuncDesc accepts indices 0 to cFuncs - 1. In the same way cVars bounds GetVarDesc, and
    // cImplTypes bounds GetRefTypeOfImplType and GetImplTypeFlags.
    WORD cFuncs;
    WORD cVars;
    WORD cImplTypes;
    // In bytes, not slots: the seven slots of IDispatch make 28 on 32-bit targets and 56 on 64-bit
    // ones.
    WORD cbSizeVft;
    WORD cbAlignment;
    WORD wTypeFlags;
    WORD wMajorVerNum;
    WORD wMinorVerNum;
    // Meaningful only when typekind is TKIND_ALIAS, where it gives the type the alias stands for.
    TYPEDESC tdescAlias;
    IDLDESC idldescType;
} TYPEATTR, *LPTYPEATTR;

typedef struct tagFUNCDESC {
    MEMBERID memid;
    SCODE* lprgscode;
    // cParams entries in declaration order, the opposite of DISPPARAMS::rgvarg. Matching arguments
    // to descriptions therefore needs one of the two indices reversed.
    ELEMDESC* lprgelemdescParam;
    FUNCKIND funckind;
    INVOKEKIND invkind;
    CALLCONV callconv;
    SHORT cParams;
    // Number of trailing optional parameters. The special value -1 says that the last parameter is
    // an array collecting any number of further arguments.
    SHORT cParamsOpt;
    // Byte offset in the vtable, not a slot number: slot 6 is 24 on 32-bit targets and 48 on
    // 64-bit ones.
    SHORT oVft;
    SHORT cScodes;
    // Describes the return value, which is not counted in cParams.
    ELEMDESC elemdescFunc;
    WORD wFuncFlags;
} FUNCDESC, *LPFUNCDESC;

// FUNCDESC::wFuncFlags
#define FUNCFLAG_FRESTRICTED 0x1
#define FUNCFLAG_FSOURCE 0x2
#define FUNCFLAG_FBINDABLE 0x4
#define FUNCFLAG_FHIDDEN 0x40

struct tagVARDESC;
typedef struct tagVARDESC VARDESC;
typedef VARDESC* LPVARDESC;

// guid, the two version numbers and lcid together identify a library; guid alone stays the same
// across its versions. Goes back through ReleaseTLibAttr.
typedef struct tagTLIBATTR {
    GUID guid;
    LCID lcid;
    SYSKIND syskind;
    WORD wMajorVerNum;
    WORD wMinorVerNum;
    WORD wLibFlags;
} TLIBATTR, *LPTLIBATTR;

#if defined(__cplusplus) && !defined(CINTERFACE)
// Describes one type. A TYPEATTR, FUNCDESC or VARDESC that it hands out stays its property and
// must go back through the matching Release method, while strings and interface pointers become
// the caller's to free or release. The methods fill slots 3 to 21, so their order is fixed.
struct ITypeInfo : public IUnknown {
    STDMETHOD(GetTypeAttr)(TYPEATTR** ppTypeAttr) PURE;
    STDMETHOD(GetTypeComp)(ITypeComp** ppTComp) PURE;
    STDMETHOD(GetFuncDesc)(UINT index, FUNCDESC** ppFuncDesc) PURE;
    STDMETHOD(GetVarDesc)(UINT index, VARDESC** ppVarDesc) PURE;
    // The first string is the member's name, the following ones its parameters. *pcNames tells how
    // many of the cMaxNames entries were filled and have to be freed.
    STDMETHOD(GetNames)(MEMBERID memid, BSTR* rgBstrNames, UINT cMaxNames, UINT* pcNames) PURE;
    // The first of two steps to a base or implemented interface: it yields a handle, which
    // GetRefTypeInfo then turns into an ITypeInfo.
    STDMETHOD(GetRefTypeOfImplType)(UINT index, HREFTYPE* pRefType) PURE;
    STDMETHOD(GetImplTypeFlags)(UINT index, INT* pImplTypeFlags) PURE;
    // Takes neither riid nor lcid, unlike the IDispatch method of the same name, but fills its
    // result array by the same rule: member first, then parameters.
    STDMETHOD(GetIDsOfNames)(LPOLESTR* rgszNames, UINT cNames, MEMBERID* pMemId) PURE;
    // Calls the member on pvInstance, which must be a pointer to the very interface described
    // here, as the call goes through its vtable.
    STDMETHOD(Invoke)
    (PVOID pvInstance, MEMBERID memid, WORD wFlags, DISPPARAMS* pDispParams, VARIANT* pVarResult,
     EXCEPINFO* pExcepInfo, UINT* puArgErr) PURE;
    // An output the caller does not want may be passed as null. The strings returned are the
    // caller's to free.
    STDMETHOD(GetDocumentation)
    (MEMBERID memid, BSTR* pBstrName, BSTR* pBstrDocString, DWORD* pdwHelpContext,
     BSTR* pBstrHelpFile) PURE;
    STDMETHOD(GetDllEntry)
    (MEMBERID memid, INVOKEKIND invKind, BSTR* pBstrDllName, BSTR* pBstrName, WORD* pwOrdinal) PURE;
    STDMETHOD(GetRefTypeInfo)(HREFTYPE hRefType, ITypeInfo** ppTInfo) PURE;
    STDMETHOD(AddressOfMember)(MEMBERID memid, INVOKEKIND invKind, PVOID* ppv) PURE;
    STDMETHOD(CreateInstance)(IUnknown* pUnkOuter, REFIID riid, PVOID* ppvObj) PURE;
    STDMETHOD(GetMops)(MEMBERID memid, BSTR* pBstrMops) PURE;
    // *pIndex is the position of this type in the library, usable as the index for
    // ITypeLib::GetTypeInfo.
    STDMETHOD(GetContainingTypeLib)(ITypeLib** ppTLib, UINT* pIndex) PURE;
    STDMETHOD_(void, ReleaseTypeAttr)(TYPEATTR* pTypeAttr) PURE;
    STDMETHOD_(void, ReleaseFuncDesc)(FUNCDESC* pFuncDesc) PURE;
    STDMETHOD_(void, ReleaseVarDesc)(VARDESC* pVarDesc) PURE;
};
#else
typedef struct ITypeInfo ITypeInfo;
// The release functions at the end return void and not HRESULT. A C implementation has to match
// these return types as well as the order, since the caller relies on both.
typedef struct ITypeInfoVtbl {
    /* IUnknown */
    HRESULT(STDMETHODCALLTYPE* QueryInterface)(ITypeInfo* This, REFIID riid, void** ppvObject);
    ULONG(STDMETHODCALLTYPE* AddRef)(ITypeInfo* This);
    ULONG(STDMETHODCALLTYPE* Release)(ITypeInfo* This);
    /* ITypeInfo */
    HRESULT(STDMETHODCALLTYPE* GetTypeAttr)(ITypeInfo* This, TYPEATTR** ppTypeAttr);
    HRESULT(STDMETHODCALLTYPE* GetTypeComp)(ITypeInfo* This, ITypeComp** ppTComp);
    HRESULT(STDMETHODCALLTYPE* GetFuncDesc)(ITypeInfo* This, UINT index, FUNCDESC** ppFuncDesc);
    HRESULT(STDMETHODCALLTYPE* GetVarDesc)(ITypeInfo* This, UINT index, VARDESC** ppVarDesc);
    HRESULT(STDMETHODCALLTYPE* GetNames)
    (ITypeInfo* This, MEMBERID memid, BSTR* rgBstrNames, UINT cMaxNames, UINT* pcNames);
    HRESULT(STDMETHODCALLTYPE* GetRefTypeOfImplType)
    (ITypeInfo* This, UINT index, HREFTYPE* pRefType);
    HRESULT(STDMETHODCALLTYPE* GetImplTypeFlags)(ITypeInfo* This, UINT index, INT* pImplTypeFlags);
    HRESULT(STDMETHODCALLTYPE* GetIDsOfNames)
    (ITypeInfo* This, LPOLESTR* rgszNames, UINT cNames, MEMBERID* pMemId);
    HRESULT(STDMETHODCALLTYPE* Invoke)
    (ITypeInfo* This, PVOID pvInstance, MEMBERID memid, WORD wFlags, DISPPARAMS* pDispParams,
     VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr);
    HRESULT(STDMETHODCALLTYPE* GetDocumentation)
    (ITypeInfo* This, MEMBERID memid, BSTR* pBstrName, BSTR* pBstrDocString, DWORD* pdwHelpContext,
     BSTR* pBstrHelpFile);
    HRESULT(STDMETHODCALLTYPE* GetDllEntry)
    (ITypeInfo* This, MEMBERID memid, INVOKEKIND invKind, BSTR* pBstrDllName, BSTR* pBstrName,
     WORD* pwOrdinal);
    HRESULT(STDMETHODCALLTYPE* GetRefTypeInfo)
    (ITypeInfo* This, HREFTYPE hRefType, ITypeInfo** ppTInfo);
    HRESULT(STDMETHODCALLTYPE* AddressOfMember)
    (ITypeInfo* This, MEMBERID memid, INVOKEKIND invKind, PVOID* ppv);
    HRESULT(STDMETHODCALLTYPE* CreateInstance)
    (ITypeInfo* This, IUnknown* pUnkOuter, REFIID riid, PVOID* ppvObj);
    HRESULT(STDMETHODCALLTYPE* GetMops)(ITypeInfo* This, MEMBERID memid, BSTR* pBstrMops);
    HRESULT(STDMETHODCALLTYPE* GetContainingTypeLib)
    (ITypeInfo* This, ITypeLib** ppTLib, UINT* pIndex);
    void(STDMETHODCALLTYPE* ReleaseTypeAttr)(ITypeInfo* This, TYPEATTR* pTypeAttr);
    void(STDMETHODCALLTYPE* ReleaseFuncDesc)(ITypeInfo* This, FUNCDESC* pFuncDesc);
    void(STDMETHODCALLTYPE* ReleaseVarDesc)(ITypeInfo* This, VARDESC* pVarDesc);
} ITypeInfoVtbl;
struct ITypeInfo {
    const struct ITypeInfoVtbl* lpVtbl;
};
#define ITypeInfo_QueryInterface(This, riid, ppvObject) \
    ((This)->lpVtbl->QueryInterface(This, riid, ppvObject))
#define ITypeInfo_AddRef(This) ((This)->lpVtbl->AddRef(This))
#define ITypeInfo_Release(This) ((This)->lpVtbl->Release(This))
#define ITypeInfo_GetTypeAttr(This, ppTypeAttr) ((This)->lpVtbl->GetTypeAttr(This, ppTypeAttr))
#define ITypeInfo_GetTypeComp(This, ppTComp) ((This)->lpVtbl->GetTypeComp(This, ppTComp))
#define ITypeInfo_GetFuncDesc(This, index, ppFuncDesc) \
    ((This)->lpVtbl->GetFuncDesc(This, index, ppFuncDesc))
#define ITypeInfo_GetVarDesc(This, index, ppVarDesc) \
    ((This)->lpVtbl->GetVarDesc(This, index, ppVarDesc))
#define ITypeInfo_GetNames(This, memid, rgBstrNames, cMaxNames, pcNames) \
    ((This)->lpVtbl->GetNames(This, memid, rgBstrNames, cMaxNames, pcNames))
#define ITypeInfo_GetRefTypeOfImplType(This, index, pRefType) \
    ((This)->lpVtbl->GetRefTypeOfImplType(This, index, pRefType))
#define ITypeInfo_GetImplTypeFlags(This, index, pImplTypeFlags) \
    ((This)->lpVtbl->GetImplTypeFlags(This, index, pImplTypeFlags))
#define ITypeInfo_GetIDsOfNames(This, rgszNames, cNames, pMemId) \
    ((This)->lpVtbl->GetIDsOfNames(This, rgszNames, cNames, pMemId))
#define ITypeInfo_Invoke(This, pvInstance, memid, wFlags, pDispParams, pVarResult, pExcepInfo,    \
                         puArgErr)                                                                \
    ((This)->lpVtbl->Invoke(This, pvInstance, memid, wFlags, pDispParams, pVarResult, pExcepInfo, \
                            puArgErr))
#define ITypeInfo_GetDocumentation(This, memid, pBstrName, pBstrDocString, pdwHelpContext,    \
                                   pBstrHelpFile)                                             \
    ((This)->lpVtbl->GetDocumentation(This, memid, pBstrName, pBstrDocString, pdwHelpContext, \
                                      pBstrHelpFile))
#define ITypeInfo_GetDllEntry(This, memid, invKind, pBstrDllName, pBstrName, pwOrdinal) \
    ((This)->lpVtbl->GetDllEntry(This, memid, invKind, pBstrDllName, pBstrName, pwOrdinal))
#define ITypeInfo_GetRefTypeInfo(This, hRefType, ppTInfo) \
    ((This)->lpVtbl->GetRefTypeInfo(This, hRefType, ppTInfo))
#define ITypeInfo_AddressOfMember(This, memid, invKind, ppv) \
    ((This)->lpVtbl->AddressOfMember(This, memid, invKind, ppv))
#define ITypeInfo_CreateInstance(This, pUnkOuter, riid, ppvObj) \
    ((This)->lpVtbl->CreateInstance(This, pUnkOuter, riid, ppvObj))
#define ITypeInfo_GetMops(This, memid, pBstrMops) ((This)->lpVtbl->GetMops(This, memid, pBstrMops))
#define ITypeInfo_GetContainingTypeLib(This, ppTLib, pIndex) \
    ((This)->lpVtbl->GetContainingTypeLib(This, ppTLib, pIndex))
#define ITypeInfo_ReleaseTypeAttr(This, pTypeAttr) \
    ((This)->lpVtbl->ReleaseTypeAttr(This, pTypeAttr))
#define ITypeInfo_ReleaseFuncDesc(This, pFuncDesc) \
    ((This)->lpVtbl->ReleaseFuncDesc(This, pFuncDesc))
#define ITypeInfo_ReleaseVarDesc(This, pVarDesc) ((This)->lpVtbl->ReleaseVarDesc(This, pVarDesc))
#endif  // C form of ITypeInfo
typedef ITypeInfo* LPTYPEINFO;

#if defined(__cplusplus) && !defined(CINTERFACE)
// The container of the type descriptions: a caller walks indices 0 to GetTypeInfoCount() - 1, or
// goes straight to a type by GUID or name. Slots 3 to 12 are fixed in this order.
struct ITypeLib : public IUnknown {
    // Returns the count directly, whereas IDispatch::GetTypeInfoCount returns an HRESULT and
    // writes the count through a pointer.
    STDMETHOD_(UINT, GetTypeInfoCount)() PURE;
    STDMETHOD(GetTypeInfo)(UINT index, ITypeInfo** ppTInfo) PURE;
    STDMETHOD(GetTypeInfoType)(UINT index, TYPEKIND* pTKind) PURE;
    STDMETHOD(GetTypeInfoOfGuid)(REFGUID guid, ITypeInfo** ppTinfo) PURE;
    STDMETHOD(GetLibAttr)(TLIBATTR** ppTLibAttr) PURE;
    STDMETHOD(GetTypeComp)(ITypeComp** ppTComp) PURE;
    // The index selects a type; -1 asks for the texts of the library itself.
    STDMETHOD(GetDocumentation)
    (INT index, BSTR* pBstrName, BSTR* pBstrDocString, DWORD* pdwHelpContext,
     BSTR* pBstrHelpFile) PURE;
    // szNameBuf is not const because the spelling may be changed to the case used in the library,
    // so pass a writable buffer and not a literal.
    STDMETHOD(IsName)(LPOLESTR szNameBuf, ULONG lHashVal, BOOL* pfName) PURE;
    // *pcFound works both ways: on entry the capacity of ppTInfo and rgMemId, on return the number
    // of matches. The two arrays run in parallel, and each returned ITypeInfo needs a Release.
    STDMETHOD(FindName)
    (LPOLESTR szNameBuf, ULONG lHashVal, ITypeInfo** ppTInfo, MEMBERID* rgMemId,
     USHORT* pcFound) PURE;
    STDMETHOD_(void, ReleaseTLibAttr)(TLIBATTR* pTLibAttr) PURE;
};
#else
typedef struct ITypeLib ITypeLib;
typedef struct ITypeLibVtbl {
    /* IUnknown */
    HRESULT(STDMETHODCALLTYPE* QueryInterface)(ITypeLib* This, REFIID riid, void** ppvObject);
    ULONG(STDMETHODCALLTYPE* AddRef)(ITypeLib* This);
    ULONG(STDMETHODCALLTYPE* Release)(ITypeLib* This);
    /* ITypeLib */
    UINT(STDMETHODCALLTYPE* GetTypeInfoCount)(ITypeLib* This);
    HRESULT(STDMETHODCALLTYPE* GetTypeInfo)(ITypeLib* This, UINT index, ITypeInfo** ppTInfo);
    HRESULT(STDMETHODCALLTYPE* GetTypeInfoType)(ITypeLib* This, UINT index, TYPEKIND* pTKind);
    HRESULT(STDMETHODCALLTYPE* GetTypeInfoOfGuid)
    (ITypeLib* This, REFGUID guid, ITypeInfo** ppTinfo);
    HRESULT(STDMETHODCALLTYPE* GetLibAttr)(ITypeLib* This, TLIBATTR** ppTLibAttr);
    HRESULT(STDMETHODCALLTYPE* GetTypeComp)(ITypeLib* This, ITypeComp** ppTComp);
    HRESULT(STDMETHODCALLTYPE* GetDocumentation)
    (ITypeLib* This, INT index, BSTR* pBstrName, BSTR* pBstrDocString, DWORD* pdwHelpContext,
     BSTR* pBstrHelpFile);
    HRESULT(STDMETHODCALLTYPE* IsName)
    (ITypeLib* This, LPOLESTR szNameBuf, ULONG lHashVal, BOOL* pfName);
    HRESULT(STDMETHODCALLTYPE* FindName)
    (ITypeLib* This, LPOLESTR szNameBuf, ULONG lHashVal, ITypeInfo** ppTInfo, MEMBERID* rgMemId,
     USHORT* pcFound);
    void(STDMETHODCALLTYPE* ReleaseTLibAttr)(ITypeLib* This, TLIBATTR* pTLibAttr);
} ITypeLibVtbl;
struct ITypeLib {
    const struct ITypeLibVtbl* lpVtbl;
};
#define ITypeLib_QueryInterface(This, riid, ppvObject) \
    ((This)->lpVtbl->QueryInterface(This, riid, ppvObject))
#define ITypeLib_AddRef(This) ((This)->lpVtbl->AddRef(This))
#define ITypeLib_Release(This) ((This)->lpVtbl->Release(This))
#define ITypeLib_GetTypeInfoCount(This) ((This)->lpVtbl->GetTypeInfoCount(This))
#define ITypeLib_GetTypeInfo(This, index, ppTInfo) \
    ((This)->lpVtbl->GetTypeInfo(This, index, ppTInfo))
#define ITypeLib_GetTypeInfoType(This, index, pTKind) \
    ((This)->lpVtbl->GetTypeInfoType(This, index, pTKind))
#define ITypeLib_GetTypeInfoOfGuid(This, guid, ppTinfo) \
    ((This)->lpVtbl->GetTypeInfoOfGuid(This, guid, ppTinfo))
#define ITypeLib_GetLibAttr(This, ppTLibAttr) ((This)->lpVtbl->GetLibAttr(This, ppTLibAttr))
#define ITypeLib_GetTypeComp(This, ppTComp) ((This)->lpVtbl->GetTypeComp(This, ppTComp))
#define ITypeLib_GetDocumentation(This, index, pBstrName, pBstrDocString, pdwHelpContext,     \
                                  pBstrHelpFile)                                              \
    ((This)->lpVtbl->GetDocumentation(This, index, pBstrName, pBstrDocString, pdwHelpContext, \
                                      pBstrHelpFile))
#define ITypeLib_IsName(This, szNameBuf, lHashVal, pfName) \
    ((This)->lpVtbl->IsName(This, szNameBuf, lHashVal, pfName))
#define ITypeLib_FindName(This, szNameBuf, lHashVal, ppTInfo, rgMemId, pcFound) \
    ((This)->lpVtbl->FindName(This, szNameBuf, lHashVal, ppTInfo, rgMemId, pcFound))
#define ITypeLib_ReleaseTLibAttr(This, pTLibAttr) ((This)->lpVtbl->ReleaseTLibAttr(This, pTLibAttr))
#endif  // C form of ITypeLib
typedef ITypeLib* LPTYPELIB;

// ---------------------------------------------------------------------------
// Error information

#if defined(__cplusplus) && !defined(CINTERFACE)
struct IErrorInfo : public IUnknown {
    // The GUID is that of the interface that defined the error, not of the object that raised it.
    STDMETHOD(GetGUID)(GUID* pGUID) PURE;
    // The returned string belongs to the caller, who frees it with SysFreeString; description and
    // help file follow the same rule.
    STDMETHOD(GetSource)(BSTR* pBstrSource) PURE;
    STDMETHOD(GetDescription)(BSTR* pBstrDescription) PURE;
    STDMETHOD(GetHelpFile)(BSTR* pBstrHelpFile) PURE;
    STDMETHOD(GetHelpContext)(DWORD* pdwHelpContext) PURE;
};
#else
typedef struct IErrorInfo IErrorInfo;
// Slots 3 to 7 hold the getters in the order of the C++ form.
typedef struct IErrorInfoVtbl {
    /* IUnknown */
    HRESULT(STDMETHODCALLTYPE* QueryInterface)(IErrorInfo* This, REFIID riid, void** ppvObject);
    ULONG(STDMETHODCALLTYPE* AddRef)(IErrorInfo* This);
    ULONG(STDMETHODCALLTYPE* Release)(IErrorInfo* This);
    /* IErrorInfo */
    HRESULT(STDMETHODCALLTYPE* GetGUID)(IErrorInfo* This, GUID* pGUID);
    HRESULT(STDMETHODCALLTYPE* GetSource)(IErrorInfo* This, BSTR* pBstrSource);
    HRESULT(STDMETHODCALLTYPE* GetDescription)(IErrorInfo* This, BSTR* pBstrDescription);
    HRESULT(STDMETHODCALLTYPE* GetHelpFile)(IErrorInfo* This, BSTR* pBstrHelpFile);
    HRESULT(STDMETHODCALLTYPE* GetHelpContext)(IErrorInfo* This, DWORD* pdwHelpContext);
} IErrorInfoVtbl;
struct IErrorInfo {
    const struct IErrorInfoVtbl* lpVtbl;
};
#define IErrorInfo_QueryInterface(This, riid, ppvObject) \
    ((This)->lpVtbl->QueryInterface(This, riid, ppvObject))
#define IErrorInfo_AddRef(This) ((This)->lpVtbl->AddRef(This))
#define IErrorInfo_Release(This) ((This)->lpVtbl->Release(This))
#define IErrorInfo_GetGUID(This, pGUID) ((This)->lpVtbl->GetGUID(This, pGUID))
#define IErrorInfo_GetSource(This, pBstrSource) ((This)->lpVtbl->GetSource(This, pBstrSource))
#define IErrorInfo_GetDescription(This, pBstrDescription) \
    ((This)->lpVtbl->GetDescription(This, pBstrDescription))
#define IErrorInfo_GetHelpFile(This, pBstrHelpFile) \
    ((This)->lpVtbl->GetHelpFile(This, pBstrHelpFile))
#define IErrorInfo_GetHelpContext(This, pdwHelpContext) \
    ((This)->lpVtbl->GetHelpContext(This, pdwHelpContext))
#endif  // C form of IErrorInfo
typedef IErrorInfo* LPERRORINFO;

#if defined(__cplusplus) && !defined(CINTERFACE)
// The writing side of an error object. A server fills it in, queries it for IErrorInfo and passes
// that to SetErrorInfo, from where the client picks it up.
struct ICreateErrorInfo : public IUnknown {
    STDMETHOD(SetGUID)(REFGUID rguid) PURE;
    // Takes ordinary NUL-terminated wide text, while the matching getter in IErrorInfo returns a
    // BSTR.
    STDMETHOD(SetSource)(LPOLESTR szSource) PURE;
    STDMETHOD(SetDescription)(LPOLESTR szDescription) PURE;
    STDMETHOD(SetHelpFile)(LPOLESTR szHelpFile) PURE;
    STDMETHOD(SetHelpContext)(DWORD dwHelpContext) PURE;
};
#else
typedef struct ICreateErrorInfo ICreateErrorInfo;
typedef struct ICreateErrorInfoVtbl {
    /* IUnknown */
    HRESULT(STDMETHODCALLTYPE* QueryInterface)
    (ICreateErrorInfo* This, REFIID riid, void** ppvObject);
    ULONG(STDMETHODCALLTYPE* AddRef)(ICreateErrorInfo* This);
    ULONG(STDMETHODCALLTYPE* Release)(ICreateErrorInfo* This);
    /* ICreateErrorInfo */
    HRESULT(STDMETHODCALLTYPE* SetGUID)(ICreateErrorInfo* This, REFGUID rguid);
    HRESULT(STDMETHODCALLTYPE* SetSource)(ICreateErrorInfo* This, LPOLESTR szSource);
    HRESULT(STDMETHODCALLTYPE* SetDescription)(ICreateErrorInfo* This, LPOLESTR szDescription);
    HRESULT(STDMETHODCALLTYPE* SetHelpFile)(ICreateErrorInfo* This, LPOLESTR szHelpFile);
    HRESULT(STDMETHODCALLTYPE* SetHelpContext)(ICreateErrorInfo* This, DWORD dwHelpContext);
} ICreateErrorInfoVtbl;
struct ICreateErrorInfo {
    const struct ICreateErrorInfoVtbl* lpVtbl;
};
#define ICreateErrorInfo_QueryInterface(This, riid, ppvObject) \
    ((This)->lpVtbl->QueryInterface(This, riid, ppvObject))
#define ICreateErrorInfo_AddRef(This) ((This)->lpVtbl->AddRef(This))
#define ICreateErrorInfo_Release(This) ((This)->lpVtbl->Release(This))
#define ICreateErrorInfo_SetGUID(This, rguid) ((This)->lpVtbl->SetGUID(This, rguid))
#define ICreateErrorInfo_SetSource(This, szSource) ((This)->lpVtbl->SetSource(This, szSource))
#define ICreateErrorInfo_SetDescription(This, szDescription) \
    ((This)->lpVtbl->SetDescription(This, szDescription))
#define ICreateErrorInfo_SetHelpFile(This, szHelpFile) \
    ((This)->lpVtbl->SetHelpFile(This, szHelpFile))
#define ICreateErrorInfo_SetHelpContext(This, dwHelpContext) \
    ((This)->lpVtbl->SetHelpContext(This, dwHelpContext))
#endif  // C form of ICreateErrorInfo
typedef ICreateErrorInfo* LPCREATEERRORINFO;

#if defined(__cplusplus) && !defined(CINTERFACE)
struct ISupportErrorInfo : public IUnknown {
    // Answers S_OK for yes and S_FALSE for no. Both pass SUCCEEDED, so compare with S_OK. A client
    // asks this before using GetErrorInfo, since the error object found there could otherwise stem
    // from an unrelated call.
    STDMETHOD(InterfaceSupportsErrorInfo)(REFIID riid) PURE;
};
#else
typedef struct ISupportErrorInfo ISupportErrorInfo;
typedef struct ISupportErrorInfoVtbl {
    /* IUnknown */
    HRESULT(STDMETHODCALLTYPE* QueryInterface)
    (ISupportErrorInfo* This, REFIID riid, void** ppvObject);
    ULONG(STDMETHODCALLTYPE* AddRef)(ISupportErrorInfo* This);
    ULONG(STDMETHODCALLTYPE* Release)(ISupportErrorInfo* This);
    /* ISupportErrorInfo */
    HRESULT(STDMETHODCALLTYPE* InterfaceSupportsErrorInfo)(ISupportErrorInfo* This, REFIID riid);
} ISupportErrorInfoVtbl;
struct ISupportErrorInfo {
    const struct ISupportErrorInfoVtbl* lpVtbl;
};
#define ISupportErrorInfo_QueryInterface(This, riid, ppvObject) \
    ((This)->lpVtbl->QueryInterface(This, riid, ppvObject))
#define ISupportErrorInfo_AddRef(This) ((This)->lpVtbl->AddRef(This))
#define ISupportErrorInfo_Release(This) ((This)->lpVtbl->Release(This))
#define ISupportErrorInfo_InterfaceSupportsErrorInfo(This, riid) \
    ((This)->lpVtbl->InterfaceSupportsErrorInfo(This, riid))
#endif  // C form of ISupportErrorInfo
typedef ISupportErrorInfo* LPSUPPORTERRORINFO;

ORVALEX_PLATFORM_API_BEGIN
extern const IID IID_IDispatch;
// The extern matters in C++, where a namespace-scope const would otherwise be private to each
// source file and need an initialiser. IIDs are compared by value, not by address.
extern const IID IID_IEnumVARIANT;
extern const IID IID_ITypeInfo;
extern const IID IID_ITypeLib;
// Can be passed to QueryInterface although ITypeComp is an incomplete type here: the resulting
// pointer can be kept and handed on, but no method can be called through it.
extern const IID IID_ITypeComp;
extern const IID IID_IErrorInfo;
extern const IID IID_ICreateErrorInfo;
extern const IID IID_ISupportErrorInfo;
ORVALEX_PLATFORM_API_END

#endif  // ORVALEX_PLATFORM_OAIDL_H_
