// OLE document interfaces: IOleObject, the in-place interfaces (IOleWindow,
// IOleInPlaceObject, IOleInPlaceActiveObject) and the view interfaces
// (IViewObject, IViewObject2), with the constants they use.
//
// Promises: the Windows slot order, signatures and constant values; the
// IIDs are defined in the platform library. The platform implements none of
// these interfaces. IOleContainer, IOleInPlaceUIWindow, IEnumOLEVERB and
// IDropTarget are declared only, for use as pointers; LOGPALETTE and MSG
// have the Windows layouts.
#ifndef ORVALEX_PLATFORM_OLEIDL_H_
#define ORVALEX_PLATFORM_OLEIDL_H_

#include "objidl.h"
#include "unknwn.h"
#include "windef.h"

// Gives each interface defined here in two forms: an abstract C++ struct when __cplusplus is
// defined without CINTERFACE, otherwise a C struct pointing to a table of function pointers. Both
// forms describe the same binary table, so a method moved, added or removed in one must change in
// the other too, or C and C++ callers of one object would reach different functions. The C macros
// pass the object on as This. These typedefs come first because the method signatures name
// interfaces defined further down, or only declared, such as IOleContainer.
typedef struct IOleContainer IOleContainer;
typedef struct IOleInPlaceUIWindow IOleInPlaceUIWindow;
typedef struct IEnumOLEVERB IEnumOLEVERB;
typedef struct IDropTarget IDropTarget;
typedef struct IOleClientSite IOleClientSite;
typedef struct IOleObject IOleObject;
typedef struct IOleWindow IOleWindow;
typedef struct IOleInPlaceObject IOleInPlaceObject;
typedef struct IOleInPlaceActiveObject IOleInPlaceActiveObject;
typedef struct IViewObject IViewObject;
typedef struct IViewObject2 IViewObject2;

// Field order and sizes fix the layout, padding included. With 8-byte pointers, hwnd is at 0,
// message at 8, then 4 bytes of padding, wParam at 16, lParam at 24, time at 32 and pt at 36, for
// 48 bytes in all. Packing the struct or reordering its fields would break code that shares the
// Windows layout.
typedef struct tagMSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
} MSG, *LPMSG;

// Four single bytes with no padding, so palette entries lie 4 bytes apart in an array.
typedef struct tagPALETTEENTRY {
    BYTE peRed;
    BYTE peGreen;
    BYTE peBlue;
    BYTE peFlags;
} PALETTEENTRY;
// Variable-length structure: palPalEntry is declared with one element, but palNumEntries says how
// many really follow. Allocate sizeof(LOGPALETTE) + (n - 1) * sizeof(PALETTEENTRY) bytes; for 256
// entries that is 8 + 255 * 4 = 1028. Copying the struct by value takes only the first entry
// along.
typedef struct tagLOGPALETTE {
    WORD palVersion;
    WORD palNumEntries;
    PALETTEENTRY palPalEntry[1];
} LOGPALETTE, *LPLOGPALETTE;

// Standard verbs of IOleObject::DoVerb.
#define OLEIVERB_PRIMARY (0L)
// The predefined verbs are zero or negative, which leaves the positive numbers to verbs an object
// defines for itself. The L suffix matches the LONG iVerb of DoVerb, and the parentheses keep the
// minus sign bound to the number inside larger expressions.
#define OLEIVERB_SHOW (-1L)
#define OLEIVERB_OPEN (-2L)
#define OLEIVERB_HIDE (-3L)
#define OLEIVERB_UIACTIVATE (-4L)
#define OLEIVERB_INPLACEACTIVATE (-5L)
#define OLEIVERB_DISCARDUNDOSTATE (-6L)

// IOleObject::GetMiscStatus bits.
#define OLEMISC_RECOMPOSEONRESIZE 0x1
// Each value is a separate bit, so a status is built with | and tested with &, not with ==. For
// example, OLEMISC_INSIDEOUT | OLEMISC_ACTIVATEWHENVISIBLE is 0x80 | 0x100 = 0x180.
#define OLEMISC_ONLYICONIC 0x2
#define OLEMISC_INSERTNOTREPLACE 0x4
#define OLEMISC_STATIC 0x8
#define OLEMISC_CANTLINKINSIDE 0x10
#define OLEMISC_CANLINKBYOLE1 0x20
#define OLEMISC_ISLINKOBJECT 0x40
#define OLEMISC_INSIDEOUT 0x80
#define OLEMISC_ACTIVATEWHENVISIBLE 0x100
#define OLEMISC_RENDERINGISDEVICEINDEPENDENT 0x200
#define OLEMISC_INVISIBLEATRUNTIME 0x400
#define OLEMISC_ALWAYSRUN 0x800
#define OLEMISC_ACTSLIKEBUTTON 0x1000
#define OLEMISC_ACTSLIKELABEL 0x2000
#define OLEMISC_NOUIACTIVATE 0x4000
#define OLEMISC_ALIGNABLE 0x8000
// From here on the bits lie above bit 15, so a status has to stay in a DWORD; storing it in a WORD
// would drop both of these flags.
#define OLEMISC_SIMPLEFRAME 0x10000
// Asks the container to call SetClientSite before it loads or initialises the object, instead of
// afterwards. A container has to read the status early to honour it.
#define OLEMISC_SETCLIENTSITEFIRST 0x20000

// IOleObject::Close options and GetUserType forms.
#define OLECLOSE_SAVEIFDIRTY 0
// The close options are alternatives and not bits: pass exactly one of 0, 1 or 2 to Close. Zero
// means save if dirty, so a zeroed option does not discard changes.
#define OLECLOSE_NOSAVE 1
#define OLECLOSE_PROMPTSAVE 2
// The name forms start at 1, so zero is not one of them.
#define USERCLASSTYPE_FULL 1
#define USERCLASSTYPE_SHORT 2
#define USERCLASSTYPE_APPNAME 3

// The container's side of an embedded object.
#if defined(__cplusplus) && !defined(CINTERFACE)
struct IOleClientSite : public IUnknown {
    // The three IUnknown methods take slots 0 to 2, so SaveObject is slot 3 and
    // RequestNewObjectLayout slot 8. The order of declaration sets these numbers; inserting a
    // method anywhere but at the end shifts the later ones.
    STDMETHOD(SaveObject)() PURE;
    // By the COM rule for out parameters, the moniker comes back with a reference that the caller
    // must release. IOleObject::GetMoniker has the same parameters, but there the question goes to
    // the object instead of its site.
    STDMETHOD(GetMoniker)(DWORD dwAssign, DWORD dwWhichMoniker, IMoniker** ppmk) PURE;
    // IOleContainer is an incomplete type in this header, so the result can be stored or passed
    // on, but calling its methods, Release included, needs a full definition from elsewhere.
    STDMETHOD(GetContainer)(IOleContainer** ppContainer) PURE;
    STDMETHOD(ShowObject)() PURE;
    STDMETHOD(OnShowWindow)(BOOL fShow) PURE;
    STDMETHOD(RequestNewObjectLayout)() PURE;
};
#else
// Repeats the typedef from the top of the header. C11 and C++ allow this because both name the
// same type.
typedef struct IOleClientSite IOleClientSite;
// This table must match the C++ struct slot for slot. C has no implicit object argument, so each
// entry takes This explicitly, and STDMETHODCALLTYPE keeps the calling convention equal to that of
// the C++ methods.
typedef struct IOleClientSiteVtbl {
    /* IUnknown */
    HRESULT(STDMETHODCALLTYPE* QueryInterface)(IOleClientSite* This, REFIID riid, void** ppvObject);
    ULONG(STDMETHODCALLTYPE* AddRef)(IOleClientSite* This);
    ULONG(STDMETHODCALLTYPE* Release)(IOleClientSite* This);
    /* IOleClientSite */
    HRESULT(STDMETHODCALLTYPE* SaveObject)(IOleClientSite* This);
    HRESULT(STDMETHODCALLTYPE* GetMoniker)
    (IOleClientSite* This, DWORD dwAssign, DWORD dwWhichMoniker, IMoniker** ppmk);
    HRESULT(STDMETHODCALLTYPE* GetContainer)(IOleClientSite* This, IOleContainer** ppContainer);
    HRESULT(STDMETHODCALLTYPE* ShowObject)(IOleClientSite* This);
    HRESULT(STDMETHODCALLTYPE* OnShowWindow)(IOleClientSite* This, BOOL fShow);
    HRESULT(STDMETHODCALLTYPE* RequestNewObjectLayout)(IOleClientSite* This);
} IOleClientSiteVtbl;
// An object seen from C is a pointer to its table, followed by whatever data the implementation
// adds. lpVtbl must therefore stay the first member. The table is const, so many objects can share
// one.
struct IOleClientSite {
    const struct IOleClientSiteVtbl* lpVtbl;
};
// The call macros expand This twice, once to find the table and once as the argument, so pass a
// plain variable and not an expression with side effects such as p++. They do not check for null.
#define IOleClientSite_QueryInterface(This, riid, ppvObject) \
    ((This)->lpVtbl->QueryInterface(This, riid, ppvObject))
#define IOleClientSite_AddRef(This) ((This)->lpVtbl->AddRef(This))
#define IOleClientSite_Release(This) ((This)->lpVtbl->Release(This))
#define IOleClientSite_SaveObject(This) ((This)->lpVtbl->SaveObject(This))
#define IOleClientSite_GetMoniker(This, dwAssign, dwWhichMoniker, ppmk) \
    ((This)->lpVtbl->GetMoniker(This, dwAssign, dwWhichMoniker, ppmk))
#define IOleClientSite_GetContainer(This, ppContainer) \
    ((This)->lpVtbl->GetContainer(This, ppContainer))
#define IOleClientSite_ShowObject(This) ((This)->lpVtbl->ShowObject(This))
#define IOleClientSite_OnShowWindow(This, fShow) ((This)->lpVtbl->OnShowWindow(This, fShow))
#define IOleClientSite_RequestNewObjectLayout(This) ((This)->lpVtbl->RequestNewObjectLayout(This))
#endif  // C form of IOleClientSite

#if defined(__cplusplus) && !defined(CINTERFACE)
// Adds 21 methods to IUnknown, in slots 3 to 23; DoVerb, for instance, is slot 11. The interface
// is the object's half of a pair with IOleClientSite: the container calls in here, and the object
// calls back through the site it was given.
struct IOleObject : public IUnknown {
    // An object that keeps the site must AddRef it and Release the one it held before. Passing
    // null detaches the object; a container does this when letting go, since the object and its
    // site may otherwise keep each other alive.
    STDMETHOD(SetClientSite)(IOleClientSite* pClientSite) PURE;
    STDMETHOD(GetClientSite)(IOleClientSite** ppClientSite) PURE;
    STDMETHOD(SetHostNames)(LPCOLESTR szContainerApp, LPCOLESTR szContainerObj) PURE;
    // Takes one of the OLECLOSE_ values. Closing does not replace Release: references the
    // container holds remain its own to give back.
    STDMETHOD(Close)(DWORD dwSaveOption) PURE;
    STDMETHOD(SetMoniker)(DWORD dwWhichMoniker, IMoniker* pmk) PURE;
    STDMETHOD(GetMoniker)(DWORD dwAssign, DWORD dwWhichMoniker, IMoniker** ppmk) PURE;
    STDMETHOD(InitFromData)(IDataObject* pDataObject, BOOL fCreation, DWORD dwReserved) PURE;
    STDMETHOD(GetClipboardData)(DWORD dwReserved, IDataObject** ppDataObject) PURE;
    // iVerb is one of the OLEIVERB_ values or a verb number of the object's own. lpmsg is the
    // message that led to the call and may be null when there was none. lprcPosRect is measured in
    // the client coordinates of hwndParent, so the two belong together.
    STDMETHOD(DoVerb)
    (LONG iVerb, LPMSG lpmsg, IOleClientSite* pActiveSite, LONG lindex, HWND hwndParent,
     LPCRECT lprcPosRect) PURE;
    STDMETHOD(EnumVerbs)(IEnumOLEVERB** ppEnumOleVerb) PURE;
    STDMETHOD(Update)() PURE;
    // Answers through the HRESULT: S_OK for up to date, S_FALSE for not. Both count as success, so
    // SUCCEEDED cannot tell them apart; compare with S_OK.
    STDMETHOD(IsUpToDate)() PURE;
    STDMETHOD(GetUserClassID)(CLSID* pClsid) PURE;
    // dwFormOfType is one of the USERCLASSTYPE_ values. The returned string is allocated by the
    // object with the COM task allocator, and the caller frees it with CoTaskMemFree.
    STDMETHOD(GetUserType)(DWORD dwFormOfType, LPOLESTR* pszUserType) PURE;
    // Extents are in HIMETRIC units of 0.01 mm, not in pixels. One inch is 2540 units, so 96
    // pixels at 96 dpi become 96 * 2540 / 96 = 2540.
    STDMETHOD(SetExtent)(DWORD dwDrawAspect, SIZEL* psizel) PURE;
    STDMETHOD(GetExtent)(DWORD dwDrawAspect, SIZEL* psizel) PURE;
    // The value written to pdwConnection identifies this registration and is what Unadvise needs
    // later, so the caller must keep it for as long as it wants to be able to disconnect.
    STDMETHOD(Advise)(IAdviseSink* pAdvSink, DWORD* pdwConnection) PURE;
    STDMETHOD(Unadvise)(DWORD dwConnection) PURE;
    STDMETHOD(EnumAdvise)(IEnumSTATDATA** ppenumAdvise) PURE;
    STDMETHOD(GetMiscStatus)(DWORD dwAspect, DWORD* pdwStatus) PURE;
    STDMETHOD(SetColorScheme)(LOGPALETTE* pLogpal) PURE;
};
#else
typedef struct IOleObject IOleObject;
// Keep these entries in step with the C++ form above. Entries that wrap over two lines, such as
// DoVerb, still occupy a single slot each.
typedef struct IOleObjectVtbl {
    /* IUnknown */
    HRESULT(STDMETHODCALLTYPE* QueryInterface)(IOleObject* This, REFIID riid, void** ppvObject);
    ULONG(STDMETHODCALLTYPE* AddRef)(IOleObject* This);
    ULONG(STDMETHODCALLTYPE* Release)(IOleObject* This);
    /* IOleObject */
    HRESULT(STDMETHODCALLTYPE* SetClientSite)(IOleObject* This, IOleClientSite* pClientSite);
    HRESULT(STDMETHODCALLTYPE* GetClientSite)(IOleObject* This, IOleClientSite** ppClientSite);
    HRESULT(STDMETHODCALLTYPE* SetHostNames)
    (IOleObject* This, LPCOLESTR szContainerApp, LPCOLESTR szContainerObj);
    HRESULT(STDMETHODCALLTYPE* Close)(IOleObject* This, DWORD dwSaveOption);
    HRESULT(STDMETHODCALLTYPE* SetMoniker)(IOleObject* This, DWORD dwWhichMoniker, IMoniker* pmk);
    HRESULT(STDMETHODCALLTYPE* GetMoniker)
    (IOleObject* This, DWORD dwAssign, DWORD dwWhichMoniker, IMoniker** ppmk);
    HRESULT(STDMETHODCALLTYPE* InitFromData)
    (IOleObject* This, IDataObject* pDataObject, BOOL fCreation, DWORD dwReserved);
    HRESULT(STDMETHODCALLTYPE* GetClipboardData)
    (IOleObject* This, DWORD dwReserved, IDataObject** ppDataObject);
    HRESULT(STDMETHODCALLTYPE* DoVerb)
    (IOleObject* This, LONG iVerb, LPMSG lpmsg, IOleClientSite* pActiveSite, LONG lindex,
     HWND hwndParent, LPCRECT lprcPosRect);
    HRESULT(STDMETHODCALLTYPE* EnumVerbs)(IOleObject* This, IEnumOLEVERB** ppEnumOleVerb);
    HRESULT(STDMETHODCALLTYPE* Update)(IOleObject* This);
    HRESULT(STDMETHODCALLTYPE* IsUpToDate)(IOleObject* This);
    HRESULT(STDMETHODCALLTYPE* GetUserClassID)(IOleObject* This, CLSID* pClsid);
    HRESULT(STDMETHODCALLTYPE* GetUserType)
    (IOleObject* This, DWORD dwFormOfType, LPOLESTR* pszUserType);
    HRESULT(STDMETHODCALLTYPE* SetExtent)(IOleObject* This, DWORD dwDrawAspect, SIZEL* psizel);
    HRESULT(STDMETHODCALLTYPE* GetExtent)(IOleObject* This, DWORD dwDrawAspect, SIZEL* psizel);
    HRESULT(STDMETHODCALLTYPE* Advise)
    (IOleObject* This, IAdviseSink* pAdvSink, DWORD* pdwConnection);
    HRESULT(STDMETHODCALLTYPE* Unadvise)(IOleObject* This, DWORD dwConnection);
    HRESULT(STDMETHODCALLTYPE* EnumAdvise)(IOleObject* This, IEnumSTATDATA** ppenumAdvise);
    HRESULT(STDMETHODCALLTYPE* GetMiscStatus)(IOleObject* This, DWORD dwAspect, DWORD* pdwStatus);
    HRESULT(STDMETHODCALLTYPE* SetColorScheme)(IOleObject* This, LOGPALETTE* pLogpal);
} IOleObjectVtbl;
struct IOleObject {
    const struct IOleObjectVtbl* lpVtbl;
};
// Each macro takes the object first and then the method's own arguments in table order, so a call
// reads the same as in C++ apart from the leading This.
#define IOleObject_QueryInterface(This, riid, ppvObject) \
    ((This)->lpVtbl->QueryInterface(This, riid, ppvObject))
#define IOleObject_AddRef(This) ((This)->lpVtbl->AddRef(This))
#define IOleObject_Release(This) ((This)->lpVtbl->Release(This))
#define IOleObject_SetClientSite(This, pClientSite) \
    ((This)->lpVtbl->SetClientSite(This, pClientSite))
#define IOleObject_GetClientSite(This, ppClientSite) \
    ((This)->lpVtbl->GetClientSite(This, ppClientSite))
#define IOleObject_SetHostNames(This, szContainerApp, szContainerObj) \
    ((This)->lpVtbl->SetHostNames(This, szContainerApp, szContainerObj))
#define IOleObject_Close(This, dwSaveOption) ((This)->lpVtbl->Close(This, dwSaveOption))
#define IOleObject_SetMoniker(This, dwWhichMoniker, pmk) \
    ((This)->lpVtbl->SetMoniker(This, dwWhichMoniker, pmk))
#define IOleObject_GetMoniker(This, dwAssign, dwWhichMoniker, ppmk) \
    ((This)->lpVtbl->GetMoniker(This, dwAssign, dwWhichMoniker, ppmk))
#define IOleObject_InitFromData(This, pDataObject, fCreation, dwReserved) \
    ((This)->lpVtbl->InitFromData(This, pDataObject, fCreation, dwReserved))
#define IOleObject_GetClipboardData(This, dwReserved, ppDataObject) \
    ((This)->lpVtbl->GetClipboardData(This, dwReserved, ppDataObject))
#define IOleObject_DoVerb(This, iVerb, lpmsg, pActiveSite, lindex, hwndParent, lprcPosRect) \
    ((This)->lpVtbl->DoVerb(This, iVerb, lpmsg, pActiveSite, lindex, hwndParent, lprcPosRect))
#define IOleObject_EnumVerbs(This, ppEnumOleVerb) ((This)->lpVtbl->EnumVerbs(This, ppEnumOleVerb))
#define IOleObject_Update(This) ((This)->lpVtbl->Update(This))
#define IOleObject_IsUpToDate(This) ((This)->lpVtbl->IsUpToDate(This))
#define IOleObject_GetUserClassID(This, pClsid) ((This)->lpVtbl->GetUserClassID(This, pClsid))
#define IOleObject_GetUserType(This, dwFormOfType, pszUserType) \
    ((This)->lpVtbl->GetUserType(This, dwFormOfType, pszUserType))
#define IOleObject_SetExtent(This, dwDrawAspect, psizel) \
    ((This)->lpVtbl->SetExtent(This, dwDrawAspect, psizel))
#define IOleObject_GetExtent(This, dwDrawAspect, psizel) \
    ((This)->lpVtbl->GetExtent(This, dwDrawAspect, psizel))
#define IOleObject_Advise(This, pAdvSink, pdwConnection) \
    ((This)->lpVtbl->Advise(This, pAdvSink, pdwConnection))
#define IOleObject_Unadvise(This, dwConnection) ((This)->lpVtbl->Unadvise(This, dwConnection))
#define IOleObject_EnumAdvise(This, ppenumAdvise) ((This)->lpVtbl->EnumAdvise(This, ppenumAdvise))
#define IOleObject_GetMiscStatus(This, dwAspect, pdwStatus) \
    ((This)->lpVtbl->GetMiscStatus(This, dwAspect, pdwStatus))
#define IOleObject_SetColorScheme(This, pLogpal) ((This)->lpVtbl->SetColorScheme(This, pLogpal))
#endif  // C form of IOleObject

#if defined(__cplusplus) && !defined(CINTERFACE)
// Common base of the two in-place interfaces below. GetWindow is slot 3 and ContextSensitiveHelp
// slot 4, and both keep those positions in the derived tables.
struct IOleWindow : public IUnknown {
    STDMETHOD(GetWindow)(HWND* phwnd) PURE;
    STDMETHOD(ContextSensitiveHelp)(BOOL fEnterMode) PURE;
};
#else
typedef struct IOleWindow IOleWindow;
// The derived C tables further down repeat these five entries at their start, so a change here
// must be carried into them as well.
typedef struct IOleWindowVtbl {
    /* IUnknown */
    HRESULT(STDMETHODCALLTYPE* QueryInterface)(IOleWindow* This, REFIID riid, void** ppvObject);
    ULONG(STDMETHODCALLTYPE* AddRef)(IOleWindow* This);
    ULONG(STDMETHODCALLTYPE* Release)(IOleWindow* This);
    /* IOleWindow */
    HRESULT(STDMETHODCALLTYPE* GetWindow)(IOleWindow* This, HWND* phwnd);
    HRESULT(STDMETHODCALLTYPE* ContextSensitiveHelp)(IOleWindow* This, BOOL fEnterMode);
} IOleWindowVtbl;
struct IOleWindow {
    const struct IOleWindowVtbl* lpVtbl;
};
#define IOleWindow_QueryInterface(This, riid, ppvObject) \
    ((This)->lpVtbl->QueryInterface(This, riid, ppvObject))
#define IOleWindow_AddRef(This) ((This)->lpVtbl->AddRef(This))
#define IOleWindow_Release(This) ((This)->lpVtbl->Release(This))
#define IOleWindow_GetWindow(This, phwnd) ((This)->lpVtbl->GetWindow(This, phwnd))
#define IOleWindow_ContextSensitiveHelp(This, fEnterMode) \
    ((This)->lpVtbl->ContextSensitiveHelp(This, fEnterMode))
#endif  // C form of IOleWindow

#if defined(__cplusplus) && !defined(CINTERFACE)
// Continues the IOleWindow table with slots 5 to 8, from InPlaceDeactivate to ReactivateAndUndo.
struct IOleInPlaceObject : public IOleWindow {
    STDMETHOD(InPlaceDeactivate)() PURE;
    STDMETHOD(UIDeactivate)() PURE;
    // The first rectangle places and sizes the object, while the second limits where it may draw.
    // With a position of (0,0)-(100,50) and a clip of (0,0)-(80,50), the object is still 100 wide
    // but shows only its left 80 units.
    STDMETHOD(SetObjectRects)(LPCRECT lprcPosRect, LPCRECT lprcClipRect) PURE;
    STDMETHOD(ReactivateAndUndo)() PURE;
};
#else
typedef struct IOleInPlaceObject IOleInPlaceObject;
// C has no inheritance, so the IUnknown and IOleWindow entries are written out again with This
// changed to the derived type. Their order must equal that of IOleWindowVtbl, which is what lets
// one object serve as either interface.
typedef struct IOleInPlaceObjectVtbl {
    /* IUnknown */
    HRESULT(STDMETHODCALLTYPE* QueryInterface)
    (IOleInPlaceObject* This, REFIID riid, void** ppvObject);
    ULONG(STDMETHODCALLTYPE* AddRef)(IOleInPlaceObject* This);
    ULONG(STDMETHODCALLTYPE* Release)(IOleInPlaceObject* This);
    /* IOleWindow */
    HRESULT(STDMETHODCALLTYPE* GetWindow)(IOleInPlaceObject* This, HWND* phwnd);
    HRESULT(STDMETHODCALLTYPE* ContextSensitiveHelp)(IOleInPlaceObject* This, BOOL fEnterMode);
    /* IOleInPlaceObject */
    HRESULT(STDMETHODCALLTYPE* InPlaceDeactivate)(IOleInPlaceObject* This);
    HRESULT(STDMETHODCALLTYPE* UIDeactivate)(IOleInPlaceObject* This);
    HRESULT(STDMETHODCALLTYPE* SetObjectRects)
    (IOleInPlaceObject* This, LPCRECT lprcPosRect, LPCRECT lprcClipRect);
    HRESULT(STDMETHODCALLTYPE* ReactivateAndUndo)(IOleInPlaceObject* This);
} IOleInPlaceObjectVtbl;
struct IOleInPlaceObject {
    const struct IOleInPlaceObjectVtbl* lpVtbl;
};
#define IOleInPlaceObject_QueryInterface(This, riid, ppvObject) \
    ((This)->lpVtbl->QueryInterface(This, riid, ppvObject))
#define IOleInPlaceObject_AddRef(This) ((This)->lpVtbl->AddRef(This))
#define IOleInPlaceObject_Release(This) ((This)->lpVtbl->Release(This))
#define IOleInPlaceObject_GetWindow(This, phwnd) ((This)->lpVtbl->GetWindow(This, phwnd))
#define IOleInPlaceObject_ContextSensitiveHelp(This, fEnterMode) \
    ((This)->lpVtbl->ContextSensitiveHelp(This, fEnterMode))
#define IOleInPlaceObject_InPlaceDeactivate(This) ((This)->lpVtbl->InPlaceDeactivate(This))
#define IOleInPlaceObject_UIDeactivate(This) ((This)->lpVtbl->UIDeactivate(This))
#define IOleInPlaceObject_SetObjectRects(This, lprcPosRect, lprcClipRect) \
    ((This)->lpVtbl->SetObjectRects(This, lprcPosRect, lprcClipRect))
#define IOleInPlaceObject_ReactivateAndUndo(This) ((This)->lpVtbl->ReactivateAndUndo(This))
#endif  // C form of IOleInPlaceObject

#if defined(__cplusplus) && !defined(CINTERFACE)
// Shares slots 0 to 4 with IOleInPlaceObject but differs from slot 5 on, so a pointer to one must
// not be cast to the other; use QueryInterface. A C++ class that derives from both has two
// IOleWindow bases and must say which one it means when converting to IOleWindow or IUnknown.
struct IOleInPlaceActiveObject : public IOleWindow {
    // S_OK means the object used the keystroke and S_FALSE that it did not, in which case the
    // caller goes on processing the message. SUCCEEDED is true for both, so test for S_OK.
    STDMETHOD(TranslateAccelerator)(LPMSG lpmsg) PURE;
    STDMETHOD(OnFrameWindowActivate)(BOOL fActivate) PURE;
    STDMETHOD(OnDocWindowActivate)(BOOL fActivate) PURE;
    // fFrameWindow tells whether pUIWindow is the frame window or a document window.
    // IOleInPlaceUIWindow is only declared here, so an implementation that negotiates border space
    // through it needs the full definition.
    STDMETHOD(ResizeBorder)
    (LPCRECT prcBorder, IOleInPlaceUIWindow* pUIWindow, BOOL fFrameWindow) PURE;
    // Calls with FALSE and TRUE belong in pairs: modeless windows are disabled while a modal
    // dialog is up and enabled again once it closes.
    STDMETHOD(EnableModeless)(BOOL fEnable) PURE;
};
#else
typedef struct IOleInPlaceActiveObject IOleInPlaceActiveObject;
// Same layout rule as for IOleInPlaceObjectVtbl: the five inherited entries first, then this
// interface's own in slots 5 to 9.
typedef struct IOleInPlaceActiveObjectVtbl {
    /* IUnknown */
    HRESULT(STDMETHODCALLTYPE* QueryInterface)
    (IOleInPlaceActiveObject* This, REFIID riid, void** ppvObject);
    ULONG(STDMETHODCALLTYPE* AddRef)(IOleInPlaceActiveObject* This);
    ULONG(STDMETHODCALLTYPE* Release)(IOleInPlaceActiveObject* This);
    /* IOleWindow */
    HRESULT(STDMETHODCALLTYPE* GetWindow)(IOleInPlaceActiveObject* This, HWND* phwnd);
    HRESULT(STDMETHODCALLTYPE* ContextSensitiveHelp)
    (IOleInPlaceActiveObject* This, BOOL fEnterMode);
    /* IOleInPlaceActiveObject */
    HRESULT(STDMETHODCALLTYPE* TranslateAccelerator)(IOleInPlaceActiveObject* This, LPMSG lpmsg);
    HRESULT(STDMETHODCALLTYPE* OnFrameWindowActivate)
    (IOleInPlaceActiveObject* This, BOOL fActivate);
    HRESULT(STDMETHODCALLTYPE* OnDocWindowActivate)(IOleInPlaceActiveObject* This, BOOL fActivate);
    HRESULT(STDMETHODCALLTYPE* ResizeBorder)
    (IOleInPlaceActiveObject* This, LPCRECT prcBorder, IOleInPlaceUIWindow* pUIWindow,
     BOOL fFrameWindow);
    HRESULT(STDMETHODCALLTYPE* EnableModeless)(IOleInPlaceActiveObject* This, BOOL fEnable);
} IOleInPlaceActiveObjectVtbl;
struct IOleInPlaceActiveObject {
    const struct IOleInPlaceActiveObjectVtbl* lpVtbl;
};
#define IOleInPlaceActiveObject_QueryInterface(This, riid, ppvObject) \
    ((This)->lpVtbl->QueryInterface(This, riid, ppvObject))
#define IOleInPlaceActiveObject_AddRef(This) ((This)->lpVtbl->AddRef(This))
#define IOleInPlaceActiveObject_Release(This) ((This)->lpVtbl->Release(This))
#define IOleInPlaceActiveObject_GetWindow(This, phwnd) ((This)->lpVtbl->GetWindow(This, phwnd))
#define IOleInPlaceActiveObject_ContextSensitiveHelp(This, fEnterMode) \
    ((This)->lpVtbl->ContextSensitiveHelp(This, fEnterMode))
#define IOleInPlaceActiveObject_TranslateAccelerator(This, lpmsg) \
    ((This)->lpVtbl->TranslateAccelerator(This, lpmsg))
#define IOleInPlaceActiveObject_OnFrameWindowActivate(This, fActivate) \
    ((This)->lpVtbl->OnFrameWindowActivate(This, fActivate))
#define IOleInPlaceActiveObject_OnDocWindowActivate(This, fActivate) \
    ((This)->lpVtbl->OnDocWindowActivate(This, fActivate))
#define IOleInPlaceActiveObject_ResizeBorder(This, prcBorder, pUIWindow, fFrameWindow) \
    ((This)->lpVtbl->ResizeBorder(This, prcBorder, pUIWindow, fFrameWindow))
#define IOleInPlaceActiveObject_EnableModeless(This, fEnable) \
    ((This)->lpVtbl->EnableModeless(This, fEnable))
#endif  // C form of IOleInPlaceActiveObject

// IViewObject::Draw asks pfnContinue now and then whether to go on.
typedef BOOL(STDMETHODCALLTYPE* ViewObjectContinue)(ULONG_PTR dwContinue);

#if defined(__cplusplus) && !defined(CINTERFACE)
// Slots 3 to 8 follow IUnknown. The interface draws and reports on a view without activating the
// object; dwDrawAspect, lindex and pvAspect together select which view is meant in Draw,
// GetColorSet and Freeze.
struct IViewObject : public IUnknown {
    // hdcDraw receives the output, while ptd and hdcTargetDev describe the device the picture is
    // meant for. lprcWBounds matters only when hdcDraw is a metafile and is null otherwise.
    // pfnContinue may be null; if given, it gets dwContinue unchanged, and a return of FALSE stops
    // the drawing.
    STDMETHOD(Draw)
    (DWORD dwDrawAspect, LONG lindex, void* pvAspect, DVTARGETDEVICE* ptd, HDC hdcTargetDev,
     HDC hdcDraw, LPCRECTL lprcBounds, LPCRECTL lprcWBounds, ViewObjectContinue pfnContinue,
     ULONG_PTR dwContinue) PURE;
    // The palette is of variable length, allocated by the object and freed by the caller with
    // CoTaskMemFree. S_FALSE is a success code that means there is no colour set, so check the
    // pointer before reading it.
    STDMETHOD(GetColorSet)
    (DWORD dwDrawAspect, LONG lindex, void* pvAspect, DVTARGETDEVICE* ptd, HDC hicTargetDev,
     LOGPALETTE** ppColorSet) PURE;
    // The value written to pdwFreeze is the key for Unfreeze, which takes nothing else. The caller
    // has to keep it, or the view stays frozen.
    STDMETHOD(Freeze)(DWORD dwDrawAspect, LONG lindex, void* pvAspect, DWORD* pdwFreeze) PURE;
    STDMETHOD(Unfreeze)(DWORD dwFreeze) PURE;
    // Unlike IOleObject::Advise, this hands out no connection number: a view object holds one sink
    // at a time, a new one replaces it, and null removes it.
    STDMETHOD(SetAdvise)(DWORD aspects, DWORD advf, IAdviseSink* pAdvSink) PURE;
    STDMETHOD(GetAdvise)(DWORD* pAspects, DWORD* pAdvf, IAdviseSink** ppAdvSink) PURE;
};
#else
typedef struct IViewObject IViewObject;
// Draw has ten parameters besides This. Their order and types must equal those of the C++ form,
// because a mismatch would put arguments in the wrong places without an error at compile time.
typedef struct IViewObjectVtbl {
    /* IUnknown */
    HRESULT(STDMETHODCALLTYPE* QueryInterface)(IViewObject* This, REFIID riid, void** ppvObject);
    ULONG(STDMETHODCALLTYPE* AddRef)(IViewObject* This);
    ULONG(STDMETHODCALLTYPE* Release)(IViewObject* This);
    /* IViewObject */
    HRESULT(STDMETHODCALLTYPE* Draw)
    (IViewObject* This, DWORD dwDrawAspect, LONG lindex, void* pvAspect, DVTARGETDEVICE* ptd,
     HDC hdcTargetDev, HDC hdcDraw, LPCRECTL lprcBounds, LPCRECTL lprcWBounds,
     ViewObjectContinue pfnContinue, ULONG_PTR dwContinue);
    HRESULT(STDMETHODCALLTYPE* GetColorSet)
    (IViewObject* This, DWORD dwDrawAspect, LONG lindex, void* pvAspect, DVTARGETDEVICE* ptd,
     HDC hicTargetDev, LOGPALETTE** ppColorSet);
    HRESULT(STDMETHODCALLTYPE* Freeze)
    (IViewObject* This, DWORD dwDrawAspect, LONG lindex, void* pvAspect, DWORD* pdwFreeze);
    HRESULT(STDMETHODCALLTYPE* Unfreeze)(IViewObject* This, DWORD dwFreeze);
    HRESULT(STDMETHODCALLTYPE* SetAdvise)
    (IViewObject* This, DWORD aspects, DWORD advf, IAdviseSink* pAdvSink);
    HRESULT(STDMETHODCALLTYPE* GetAdvise)
    (IViewObject* This, DWORD* pAspects, DWORD* pAdvf, IAdviseSink** ppAdvSink);
} IViewObjectVtbl;
struct IViewObject {
    const struct IViewObjectVtbl* lpVtbl;
};
#define IViewObject_QueryInterface(This, riid, ppvObject) \
    ((This)->lpVtbl->QueryInterface(This, riid, ppvObject))
#define IViewObject_AddRef(This) ((This)->lpVtbl->AddRef(This))
#define IViewObject_Release(This) ((This)->lpVtbl->Release(This))
// Like the other C macros, this one works on an IViewObject pointer; for an IViewObject2 pointer
// use the IViewObject2_ set, whose This has the matching type.
#define IViewObject_Draw(This, dwDrawAspect, lindex, pvAspect, ptd, hdcTargetDev, hdcDraw,  \
                         lprcBounds, lprcWBounds, pfnContinue, dwContinue)                  \
    ((This)->lpVtbl->Draw(This, dwDrawAspect, lindex, pvAspect, ptd, hdcTargetDev, hdcDraw, \
                          lprcBounds, lprcWBounds, pfnContinue, dwContinue))
#define IViewObject_GetColorSet(This, dwDrawAspect, lindex, pvAspect, ptd, hicTargetDev,  \
                                ppColorSet)                                               \
    ((This)->lpVtbl->GetColorSet(This, dwDrawAspect, lindex, pvAspect, ptd, hicTargetDev, \
                                 ppColorSet))
#define IViewObject_Freeze(This, dwDrawAspect, lindex, pvAspect, pdwFreeze) \
    ((This)->lpVtbl->Freeze(This, dwDrawAspect, lindex, pvAspect, pdwFreeze))
#define IViewObject_Unfreeze(This, dwFreeze) ((This)->lpVtbl->Unfreeze(This, dwFreeze))
#define IViewObject_SetAdvise(This, aspects, advf, pAdvSink) \
    ((This)->lpVtbl->SetAdvise(This, aspects, advf, pAdvSink))
#define IViewObject_GetAdvise(This, pAspects, pAdvf, ppAdvSink) \
    ((This)->lpVtbl->GetAdvise(This, pAspects, pAdvf, ppAdvSink))
#endif  // C form of IViewObject

#if defined(__cplusplus) && !defined(CINTERFACE)
// Extends IViewObject by a single method in slot 9. An object known only as IViewObject may have a
// table that ends at slot 8, so obtain this interface through QueryInterface with IID_IViewObject2
// and not by a cast.
struct IViewObject2 : public IViewObject {
    // Not interchangeable with IOleObject::GetExtent: this one also takes lindex and ptd, so the
    // size can be asked for one part of the view and one target device.
    STDMETHOD(GetExtent)
    (DWORD dwDrawAspect, LONG lindex, DVTARGETDEVICE* ptd, LPSIZEL lpsizel) PURE;
};
#else
typedef struct IViewObject2 IViewObject2;
// Repeats the nine entries of IViewObjectVtbl with This retyped, then adds GetExtent. A change to
// the IViewObject table has to be made here too, or GetExtent moves away from slot 9.
typedef struct IViewObject2Vtbl {
    /* IUnknown */
    HRESULT(STDMETHODCALLTYPE* QueryInterface)(IViewObject2* This, REFIID riid, void** ppvObject);
    ULONG(STDMETHODCALLTYPE* AddRef)(IViewObject2* This);
    ULONG(STDMETHODCALLTYPE* Release)(IViewObject2* This);
    /* IViewObject */
    HRESULT(STDMETHODCALLTYPE* Draw)
    (IViewObject2* This, DWORD dwDrawAspect, LONG lindex, void* pvAspect, DVTARGETDEVICE* ptd,
     HDC hdcTargetDev, HDC hdcDraw, LPCRECTL lprcBounds, LPCRECTL lprcWBounds,
     ViewObjectContinue pfnContinue, ULONG_PTR dwContinue);
    HRESULT(STDMETHODCALLTYPE* GetColorSet)
    (IViewObject2* This, DWORD dwDrawAspect, LONG lindex, void* pvAspect, DVTARGETDEVICE* ptd,
     HDC hicTargetDev, LOGPALETTE** ppColorSet);
    HRESULT(STDMETHODCALLTYPE* Freeze)
    (IViewObject2* This, DWORD dwDrawAspect, LONG lindex, void* pvAspect, DWORD* pdwFreeze);
    HRESULT(STDMETHODCALLTYPE* Unfreeze)(IViewObject2* This, DWORD dwFreeze);
    HRESULT(STDMETHODCALLTYPE* SetAdvise)
    (IViewObject2* This, DWORD aspects, DWORD advf, IAdviseSink* pAdvSink);
    HRESULT(STDMETHODCALLTYPE* GetAdvise)
    (IViewObject2* This, DWORD* pAspects, DWORD* pAdvf, IAdviseSink** ppAdvSink);
    /* IViewObject2 */
    HRESULT(STDMETHODCALLTYPE* GetExtent)
    (IViewObject2* This, DWORD dwDrawAspect, LONG lindex, DVTARGETDEVICE* ptd, LPSIZEL lpsizel);
} IViewObject2Vtbl;
struct IViewObject2 {
    const struct IViewObject2Vtbl* lpVtbl;
};
#define IViewObject2_QueryInterface(This, riid, ppvObject) \
    ((This)->lpVtbl->QueryInterface(This, riid, ppvObject))
#define IViewObject2_AddRef(This) ((This)->lpVtbl->AddRef(This))
#define IViewObject2_Release(This) ((This)->lpVtbl->Release(This))
#define IViewObject2_Draw(This, dwDrawAspect, lindex, pvAspect, ptd, hdcTargetDev, hdcDraw, \
                          lprcBounds, lprcWBounds, pfnContinue, dwContinue)                 \
    ((This)->lpVtbl->Draw(This, dwDrawAspect, lindex, pvAspect, ptd, hdcTargetDev, hdcDraw, \
                          lprcBounds, lprcWBounds, pfnContinue, dwContinue))
#define IViewObject2_GetColorSet(This, dwDrawAspect, lindex, pvAspect, ptd, hicTargetDev, \
                                 ppColorSet)                                              \
    ((This)->lpVtbl->GetColorSet(This, dwDrawAspect, lindex, pvAspect, ptd, hicTargetDev, \
                                 ppColorSet))
#define IViewObject2_Freeze(This, dwDrawAspect, lindex, pvAspect, pdwFreeze) \
    ((This)->lpVtbl->Freeze(This, dwDrawAspect, lindex, pvAspect, pdwFreeze))
#define IViewObject2_Unfreeze(This, dwFreeze) ((This)->lpVtbl->Unfreeze(This, dwFreeze))
#define IViewObject2_SetAdvise(This, aspects, advf, pAdvSink) \
    ((This)->lpVtbl->SetAdvise(This, aspects, advf, pAdvSink))
#define IViewObject2_GetAdvise(This, pAspects, pAdvf, ppAdvSink) \
    ((This)->lpVtbl->GetAdvise(This, pAspects, pAdvf, ppAdvSink))
#define IViewObject2_GetExtent(This, dwDrawAspect, lindex, ptd, lpsizel) \
    ((This)->lpVtbl->GetExtent(This, dwDrawAspect, lindex, ptd, lpsizel))
#endif  // C form of IViewObject2

// There is one identifier for each interface defined in this header, and none for those only
// declared. These lines just declare the constants, so code that uses one must link with the
// library that defines it.
ORVALEX_PLATFORM_API_BEGIN
extern const IID IID_IOleObject;
extern const IID IID_IOleClientSite;
extern const IID IID_IOleWindow;
extern const IID IID_IOleInPlaceObject;
extern const IID IID_IOleInPlaceActiveObject;
extern const IID IID_IViewObject;
extern const IID IID_IViewObject2;
ORVALEX_PLATFORM_API_END

#endif  // ORVALEX_PLATFORM_OLEIDL_H_
