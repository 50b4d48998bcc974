// OLE control interfaces: connection points and their enumerators,
// IProvideClassInfo(2), IPropertyNotifySink, IOleControl, IViewObjectEx,
// IOleInPlaceObjectWindowless, IPersistStreamInit, IQuickActivate and
// ISpecifyPropertyPages, with the structures and constants they use.
//
// Promises: the Windows slot order, signatures, structure layouts and
// constant values; the IIDs are defined in the platform library. The platform
// implements none of these interfaces. IFont, IOleUndoManager, IBindHost,
// IOleControlSite and IServiceProvider are declared only, for use as
// pointers in QACONTAINER.
#ifndef ORVALEX_PLATFORM_OCIDL_H_
#define ORVALEX_PLATFORM_OCIDL_H_

#include "oaidl.h"
#include "objidl.h"
#include "oleidl.h"
#include "unknwn.h"
#include "windef.h"

// Describes the COM interfaces through which a control and its container talk: events, type
// information, activation, drawing, hit testing and persistence. As in objidl.h, each defined
// interface exists as a C++ struct and as a C function table with call macros, and derived
// interfaces put their new slots after the inherited ones. To receive events, a container asks the
// control's IConnectionPointContainer for the point of an outgoing interface, passes its sink to
// Advise and keeps the cookie for Unadvise. IQuickActivate bundles that exchange and others into
// one call that passes a QACONTAINER in and gets a QACONTROL back. The forward typedefs are needed
// because the structures and interfaces refer to one another.
typedef struct IConnectionPoint IConnectionPoint;
typedef struct IConnectionPointContainer IConnectionPointContainer;
typedef struct IFont IFont;
typedef struct IOleUndoManager IOleUndoManager;
typedef struct IBindHost IBindHost;
typedef struct IOleControlSite IOleControlSite;
typedef struct IServiceProvider IServiceProvider;
typedef struct IEnumConnections IEnumConnections;
typedef struct IEnumConnectionPoints IEnumConnectionPoints;
typedef struct IPropertyNotifySink IPropertyNotifySink;
typedef struct IProvideClassInfo IProvideClassInfo;
typedef struct IProvideClassInfo2 IProvideClassInfo2;
typedef struct IOleControl IOleControl;
typedef struct IAdviseSinkEx IAdviseSinkEx;
typedef struct IViewObjectEx IViewObjectEx;
typedef struct IOleInPlaceObjectWindowless IOleInPlaceObjectWindowless;
typedef struct IPersistStreamInit IPersistStreamInit;
typedef struct IQuickActivate IQuickActivate;
typedef struct ISpecifyPropertyPages ISpecifyPropertyPages;

// Not always a plain RGB value: with the high byte 0x80 the low byte is a system colour index, so
// 0x80000005 means the window background. Convert with OleTranslateColor before giving it to GDI.
typedef DWORD OLE_COLOR;

// ---------------------------------------------------------------------------
// Connection points

typedef struct tagCONNECTDATA {
    // An enumerator hands this out with a reference added, so the caller must Release it for each
    // entry received.
    IUnknown* pUnk;
    // The value Advise returned for this sink, usable with Unadvise on the same connection point.
    DWORD dwCookie;
} CONNECTDATA, *LPCONNECTDATA;

#if defined(__cplusplus) && !defined(CINTERFACE)
// Walks the sinks now connected to one connection point, giving for each the pointer and the
// cookie.
struct IEnumConnections : public IUnknown {
    // Returns S_FALSE if fewer entries were left than requested: asking for 8 with 3 left sets
    // *pcFetched to 3, and only the first 3 entries are valid. pcFetched may be null only when
    // cConnections is 1.
    STDMETHOD(Next)(ULONG cConnections, LPCONNECTDATA rgcd, ULONG* pcFetched) PURE;
    // Returns S_FALSE if the end comes before that many entries were passed over.
    STDMETHOD(Skip)(ULONG cConnections) PURE;
    STDMETHOD(Reset)() PURE;
    // The copy starts at the same position and then moves independently, so it can serve to
    // remember a place.
    STDMETHOD(Clone)(IEnumConnections** ppEnum) PURE;
};
#else
typedef struct IEnumConnections IEnumConnections;
// Next, Skip, Reset and Clone take slots 3 to 6, the usual order of COM enumerators.
typedef struct IEnumConnectionsVtbl {
    /* IUnknown */
    HRESULT(STDMETHODCALLTYPE* QueryInterface)
    (IEnumConnections* This, REFIID riid, void** ppvObject);
    ULONG(STDMETHODCALLTYPE* AddRef)(IEnumConnections* This);
    ULONG(STDMETHODCALLTYPE* Release)(IEnumConnections* This);
    /* IEnumConnections */
    HRESULT(STDMETHODCALLTYPE* Next)
    (IEnumConnections* This, ULONG cConnections, LPCONNECTDATA rgcd, ULONG* pcFetched);
    HRESULT(STDMETHODCALLTYPE* Skip)(IEnumConnections* This, ULONG cConnections);
    HRESULT(STDMETHODCALLTYPE* Reset)(IEnumConnections* This);
    HRESULT(STDMETHODCALLTYPE* Clone)(IEnumConnections* This, IEnumConnections** ppEnum);
} IEnumConnectionsVtbl;
struct IEnumConnections {
    const struct IEnumConnectionsVtbl* lpVtbl;
};
#define IEnumConnections_QueryInterface(This, riid, ppvObject) \
    ((This)->lpVtbl->QueryInterface(This, riid, ppvObject))
#define IEnumConnections_AddRef(This) ((This)->lpVtbl->AddRef(This))
#define IEnumConnections_Release(This) ((This)->lpVtbl->Release(This))
#define IEnumConnections_Next(This, cConnections, rgcd, pcFetched) \
    ((This)->lpVtbl->Next(This, cConnections, rgcd, pcFetched))
#define IEnumConnections_Skip(This, cConnections) ((This)->lpVtbl->Skip(This, cConnections))
#define IEnumConnections_Reset(This) ((This)->lpVtbl->Reset(This))
#define IEnumConnections_Clone(This, ppEnum) ((This)->lpVtbl->Clone(This, ppEnum))
#endif  // C form of IEnumConnections

#if defined(__cplusplus) && !defined(CINTERFACE)
// One event channel of an object. It stands for a single outgoing interface, which the object
// calls and the connected sinks implement.
struct IConnectionPoint : public IUnknown {
    // Reports the interface that sinks have to implement, not one that can be queried from the
    // connection point.
    STDMETHOD(GetConnectionInterface)(IID* pIID) PURE;
    // Leads back to the object that owns this point. The pointer returned carries a reference for
    // the caller to release.
    STDMETHOD(GetConnectionPointContainer)(IConnectionPointContainer** ppCPC) PURE;
    // The point queries pUnkSink for its outgoing interface and refuses the connection if the sink
    // lacks it. It then holds a reference to the sink, so a sink that also holds the object forms
    // a cycle that lasts until Unadvise.
    STDMETHOD(Advise)(IUnknown* pUnkSink, DWORD* pdwCookie) PURE;
    // Drops the reference taken by Advise. The cookie has meaning for this connection point alone,
    // so keep the two together.
    STDMETHOD(Unadvise)(DWORD dwCookie) PURE;
    STDMETHOD(EnumConnections)(IEnumConnections** ppEnum) PURE;
};
#else
typedef struct IConnectionPoint IConnectionPoint;
// GetConnectionInterface to EnumConnections take slots 3 to 7. The container type is still
// incomplete here, which is enough for a pointer parameter.
typedef struct IConnectionPointVtbl {
    /* IUnknown */
    HRESULT(STDMETHODCALLTYPE* QueryInterface)
    (IConnectionPoint* This, REFIID riid, void** ppvObject);
    ULONG(STDMETHODCALLTYPE* AddRef)(IConnectionPoint* This);
    ULONG(STDMETHODCALLTYPE* Release)(IConnectionPoint* This);
    /* IConnectionPoint */
    HRESULT(STDMETHODCALLTYPE* GetConnectionInterface)(IConnectionPoint* This, IID* pIID);
    HRESULT(STDMETHODCALLTYPE* GetConnectionPointContainer)
    (IConnectionPoint* This, IConnectionPointContainer** ppCPC);
    HRESULT(STDMETHODCALLTYPE* Advise)
    (IConnectionPoint* This, IUnknown* pUnkSink, DWORD* pdwCookie);
    HRESULT(STDMETHODCALLTYPE* Unadvise)(IConnectionPoint* This, DWORD dwCookie);
    HRESULT(STDMETHODCALLTYPE* EnumConnections)(IConnectionPoint* This, IEnumConnections** ppEnum);
} IConnectionPointVtbl;
struct IConnectionPoint {
    const struct IConnectionPointVtbl* lpVtbl;
};
#define IConnectionPoint_QueryInterface(This, riid, ppvObject) \
    ((This)->lpVtbl->QueryInterface(This, riid, ppvObject))
#define IConnectionPoint_AddRef(This) ((This)->lpVtbl->AddRef(This))
#define IConnectionPoint_Release(This) ((This)->lpVtbl->Release(This))
#define IConnectionPoint_GetConnectionInterface(This, pIID) \
    ((This)->lpVtbl->GetConnectionInterface(This, pIID))
#define IConnectionPoint_GetConnectionPointContainer(This, ppCPC) \
    ((This)->lpVtbl->GetConnectionPointContainer(This, ppCPC))
#define IConnectionPoint_Advise(This, pUnkSink, pdwCookie) \
    ((This)->lpVtbl->Advise(This, pUnkSink, pdwCookie))
#define IConnectionPoint_Unadvise(This, dwCookie) ((This)->lpVtbl->Unadvise(This, dwCookie))
#define IConnectionPoint_EnumConnections(This, ppEnum) \
    ((This)->lpVtbl->EnumConnections(This, ppEnum))
#endif  // C form of IConnectionPoint
// Has to come before IEnumConnectionPoints, whose Next takes an array of these pointers.
typedef IConnectionPoint* LPCONNECTIONPOINT;

#if defined(__cplusplus) && !defined(CINTERFACE)
// Same pattern as IEnumConnections, but it walks the connection points of an object and not the
// sinks of one point.
struct IEnumConnectionPoints : public IUnknown {
    // ppCP points to room for cConnections pointers, and each pointer stored there has to be
    // released by the caller. Despite its name, the count is of connection points.
    STDMETHOD(Next)(ULONG cConnections, LPCONNECTIONPOINT* ppCP, ULONG* pcFetched) PURE;
    STDMETHOD(Skip)(ULONG cConnections) PURE;
    STDMETHOD(Reset)() PURE;
    STDMETHOD(Clone)(IEnumConnectionPoints** ppEnum) PURE;
};
#else
typedef struct IEnumConnectionPoints IEnumConnectionPoints;
// Matches IEnumConnectionsVtbl slot for slot, but the elements Next writes differ in type and
// size, so one table can't stand in for the other.
typedef struct IEnumConnectionPointsVtbl {
    /* IUnknown */
    HRESULT(STDMETHODCALLTYPE* QueryInterface)
    (IEnumConnectionPoints* This, REFIID riid, void** ppvObject);
    ULONG(STDMETHODCALLTYPE* AddRef)(IEnumConnectionPoints* This);
    ULONG(STDMETHODCALLTYPE* Release)(IEnumConnectionPoints* This);
    /* IEnumConnectionPoints */
    HRESULT(STDMETHODCALLTYPE* Next)
    (IEnumConnectionPoints* This, ULONG cConnections, LPCONNECTIONPOINT* ppCP, ULONG* pcFetched);
    HRESULT(STDMETHODCALLTYPE* Skip)(IEnumConnectionPoints* This, ULONG cConnections);
    HRESULT(STDMETHODCALLTYPE* Reset)(IEnumConnectionPoints* This);
    HRESULT(STDMETHODCALLTYPE* Clone)(IEnumConnectionPoints* This, IEnumConnectionPoints** ppEnum);
} IEnumConnectionPointsVtbl;
struct IEnumConnectionPoints {
    const struct IEnumConnectionPointsVtbl* lpVtbl;
};
#define IEnumConnectionPoints_QueryInterface(This, riid, ppvObject) \
    ((This)->lpVtbl->QueryInterface(This, riid, ppvObject))
#define IEnumConnectionPoints_AddRef(This) ((This)->lpVtbl->AddRef(This))
#define IEnumConnectionPoints_Release(This) ((This)->lpVtbl->Release(This))
#define IEnumConnectionPoints_Next(This, cConnections, ppCP, pcFetched) \
    ((This)->lpVtbl->Next(This, cConnections, ppCP, pcFetched))
#define IEnumConnectionPoints_Skip(This, cConnections) ((This)->lpVtbl->Skip(This, cConnections))
#define IEnumConnectionPoints_Reset(This) ((This)->lpVtbl->Reset(This))
#define IEnumConnectionPoints_Clone(This, ppEnum) ((This)->lpVtbl->Clone(This, ppEnum))
#endif  // C form of IEnumConnectionPoints

#if defined(__cplusplus) && !defined(CINTERFACE)
// Entry point for events: a client queries an object for this interface to learn whether it has
// outgoing interfaces at all.
struct IConnectionPointContainer : public IUnknown {
    // For clients that don't know the event interface in advance and want to look at each one
    // offered.
    STDMETHOD(EnumConnectionPoints)(IEnumConnectionPoints** ppEnum) PURE;
    // riid names the outgoing interface, which the object itself usually doesn't implement, so
    // QueryInterface with the same IID would normally fail. An unsupported one gives
    // CONNECT_E_NOCONNECTION.
    STDMETHOD(FindConnectionPoint)(REFIID riid, IConnectionPoint** ppCP) PURE;
};
#else
typedef struct IConnectionPointContainer IConnectionPointContainer;
// EnumConnectionPoints is slot 3 and FindConnectionPoint slot 4.
typedef struct IConnectionPointContainerVtbl {
    /* IUnknown */
    HRESULT(STDMETHODCALLTYPE* QueryInterface)
    (IConnectionPointContainer* This, REFIID riid, void** ppvObject);
    ULONG(STDMETHODCALLTYPE* AddRef)(IConnectionPointContainer* This);
    ULONG(STDMETHODCALLTYPE* Release)(IConnectionPointContainer* This);
    /* IConnectionPointContainer */
    HRESULT(STDMETHODCALLTYPE* EnumConnectionPoints)
    (IConnectionPointContainer* This, IEnumConnectionPoints** ppEnum);
    HRESULT(STDMETHODCALLTYPE* FindConnectionPoint)
    (IConnectionPointContainer* This, REFIID riid, IConnectionPoint** ppCP);
} IConnectionPointContainerVtbl;
struct IConnectionPointContainer {
    const struct IConnectionPointContainerVtbl* lpVtbl;
};
#define IConnectionPointContainer_QueryInterface(This, riid, ppvObject) \
    ((This)->lpVtbl->QueryInterface(This, riid, ppvObject))
#define IConnectionPointContainer_AddRef(This) ((This)->lpVtbl->AddRef(This))
#define IConnectionPointContainer_Release(This) ((This)->lpVtbl->Release(This))
#define IConnectionPointContainer_EnumConnectionPoints(This, ppEnum) \
    ((This)->lpVtbl->EnumConnectionPoints(This, ppEnum))
#define IConnectionPointContainer_FindConnectionPoint(This, riid, ppCP) \
    ((This)->lpVtbl->FindConnectionPoint(This, riid, ppCP))
#endif  // C form of IConnectionPointContainer

#if defined(__cplusplus) && !defined(CINTERFACE)
// Implemented by the client and called by the object whose bindable properties it watches. It is
// connected through a connection point like any other event sink.
struct IPropertyNotifySink : public IUnknown {
    // Comes after the change, and carries no value, so the sink reads the property again.
    // DISPID_UNKNOWN (-1) says that several properties may have changed.
    STDMETHOD(OnChanged)(DISPID dispID) PURE;
    // Comes before the change and can veto it: S_OK allows it and S_FALSE forbids it. As S_FALSE
    // counts as success, the caller must compare the exact code.
    STDMETHOD(OnRequestEdit)(DISPID dispID) PURE;
};
#else
typedef struct IPropertyNotifySink IPropertyNotifySink;
// OnChanged is slot 3 and OnRequestEdit slot 4. Swapping them would go unnoticed by the compiler
// because the signatures are the same.
typedef struct IPropertyNotifySinkVtbl {
    /* IUnknown */
    HRESULT(STDMETHODCALLTYPE* QueryInterface)
    (IPropertyNotifySink* This, REFIID riid, void** ppvObject);
    ULONG(STDMETHODCALLTYPE* AddRef)(IPropertyNotifySink* This);
    ULONG(STDMETHODCALLTYPE* Release)(IPropertyNotifySink* This);
    /* IPropertyNotifySink */
    HRESULT(STDMETHODCALLTYPE* OnChanged)(IPropertyNotifySink* This, DISPID dispID);
    HRESULT(STDMETHODCALLTYPE* OnRequestEdit)(IPropertyNotifySink* This, DISPID dispID);
} IPropertyNotifySinkVtbl;
struct IPropertyNotifySink {
    const struct IPropertyNotifySinkVtbl* lpVtbl;
};
#define IPropertyNotifySink_QueryInterface(This, riid, ppvObject) \
    ((This)->lpVtbl->QueryInterface(This, riid, ppvObject))
#define IPropertyNotifySink_AddRef(This) ((This)->lpVtbl->AddRef(This))
#define IPropertyNotifySink_Release(This) ((This)->lpVtbl->Release(This))
#define IPropertyNotifySink_OnChanged(This, dispID) ((This)->lpVtbl->OnChanged(This, dispID))
#define IPropertyNotifySink_OnRequestEdit(This, dispID) \
    ((This)->lpVtbl->OnRequestEdit(This, dispID))
#endif  // C form of IPropertyNotifySink

// ---------------------------------------------------------------------------
// Class information

#define GUIDKIND_DEFAULT_SOURCE_DISP_IID 1

#if defined(__cplusplus) && !defined(CINTERFACE)
// Gives clients the type information of the object's class, from which they can find its default
// and source interfaces.
struct IProvideClassInfo : public IUnknown {
    // The type information describes the coclass, not a single interface. The caller releases the
    // pointer.
    STDMETHOD(GetClassInfo)(ITypeInfo** ppTI) PURE;
};
#else
typedef struct IProvideClassInfo IProvideClassInfo;
typedef struct IProvideClassInfoVtbl {
    /* IUnknown */
    HRESULT(STDMETHODCALLTYPE* QueryInterface)
    (IProvideClassInfo* This, REFIID riid, void** ppvObject);
    ULONG(STDMETHODCALLTYPE* AddRef)(IProvideClassInfo* This);
    ULONG(STDMETHODCALLTYPE* Release)(IProvideClassInfo* This);
    /* IProvideClassInfo */
    HRESULT(STDMETHODCALLTYPE* GetClassInfo)(IProvideClassInfo* This, ITypeInfo** ppTI);
} IProvideClassInfoVtbl;
struct IProvideClassInfo {
    const struct IProvideClassInfoVtbl* lpVtbl;
};
#define IProvideClassInfo_QueryInterface(This, riid, ppvObject) \
    ((This)->lpVtbl->QueryInterface(This, riid, ppvObject))
#define IProvideClassInfo_AddRef(This) ((This)->lpVtbl->AddRef(This))
#define IProvideClassInfo_Release(This) ((This)->lpVtbl->Release(This))
#define IProvideClassInfo_GetClassInfo(This, ppTI) ((This)->lpVtbl->GetClassInfo(This, ppTI))
#endif  // C form of IProvideClassInfo

#if defined(__cplusplus) && !defined(CINTERFACE)
// Shortcut for clients that need just an identifier and would otherwise have to search the type
// information.
struct IProvideClassInfo2 : public IProvideClassInfo {
    // With GUIDKIND_DEFAULT_SOURCE_DISP_IID it yields the IID of the default event dispinterface,
    // which can be passed straight to FindConnectionPoint.
    STDMETHOD(GetGUID)(DWORD dwGuidKind, GUID* pGUID) PURE;
};
#else
typedef struct IProvideClassInfo2 IProvideClassInfo2;
// GetClassInfo stays in slot 3 and GetGUID follows in slot 4, so a pointer to this interface also
// works as an IProvideClassInfo.
typedef struct IProvideClassInfo2Vtbl {
    /* IUnknown */
    HRESULT(STDMETHODCALLTYPE* QueryInterface)
    (IProvideClassInfo2* This, REFIID riid, void** ppvObject);
    ULONG(STDMETHODCALLTYPE* AddRef)(IProvideClassInfo2* This);
    ULONG(STDMETHODCALLTYPE* Release)(IProvideClassInfo2* This);
    /* IProvideClassInfo */
    HRESULT(STDMETHODCALLTYPE* GetClassInfo)(IProvideClassInfo2* This, ITypeInfo** ppTI);
    /* IProvideClassInfo2 */
    HRESULT(STDMETHODCALLTYPE* GetGUID)(IProvideClassInfo2* This, DWORD dwGuidKind, GUID* pGUID);
} IProvideClassInfo2Vtbl;
struct IProvideClassInfo2 {
    const struct IProvideClassInfo2Vtbl* lpVtbl;
};
#define IProvideClassInfo2_QueryInterface(This, riid, ppvObject) \
    ((This)->lpVtbl->QueryInterface(This, riid, ppvObject))
#define IProvideClassInfo2_AddRef(This) ((This)->lpVtbl->AddRef(This))
#define IProvideClassInfo2_Release(This) ((This)->lpVtbl->Release(This))
#define IProvideClassInfo2_GetClassInfo(This, ppTI) ((This)->lpVtbl->GetClassInfo(This, ppTI))
#define IProvideClassInfo2_GetGUID(This, dwGuidKind, pGUID) \
    ((This)->lpVtbl->GetGUID(This, dwGuidKind, pGUID))
#endif  // C form of IProvideClassInfo2

// ---------------------------------------------------------------------------
// Controls

typedef struct tagCONTROLINFO {
    // Set to sizeof(CONTROLINFO) by the caller before the call, so that the control can tell which
    // layout it is filling.
    ULONG cb;
    // Table of the mnemonics the control wants, including those it handles when it doesn't have
    // the focus. It has to stay valid while the container goes on using it.
    HACCEL hAccel;
    // Number of entries in hAccel; with 0 the container has no mnemonics to look for.
    USHORT cAccel;
    // Tells the container whether the control uses the Return or Escape key itself, so that the
    // key isn't taken for the default or cancel button while the control is active.
    DWORD dwFlags;
} CONTROLINFO, *LPCONTROLINFO;

#if defined(__cplusplus) && !defined(CINTERFACE)
// Calls from the container to a control about keyboard handling, ambient properties and events.
struct IOleControl : public IUnknown {
    // Containers usually cache the answer, so a control whose mnemonics change has to tell its
    // site.
    STDMETHOD(GetControlInfo)(CONTROLINFO* pCI) PURE;
    // Called when a key message matches an entry of the table from GetControlInfo. The control
    // gets the whole message and so can tell several mnemonics apart.
    STDMETHOD(OnMnemonic)(MSG* pMsg) PURE;
    // Names the container property that changed; the control reads the new value from its site.
    // DISPID_UNKNOWN (-1) means that more than one may have changed, so all ambient values in use
    // should be read again.
    STDMETHOD(OnAmbientPropertyChange)(DISPID dispID) PURE;
    // After TRUE the container ignores events until a matching FALSE. A control with an event that
    // must not be lost has to hold it back until then.
    STDMETHOD(FreezeEvents)(BOOL bFreeze) PURE;
};
#else
typedef struct IOleControl IOleControl;
// GetControlInfo to FreezeEvents take slots 3 to 6.
typedef struct IOleControlVtbl {
    /* IUnknown */
    HRESULT(STDMETHODCALLTYPE* QueryInterface)(IOleControl* This, REFIID riid, void** ppvObject);
    ULONG(STDMETHODCALLTYPE* AddRef)(IOleControl* This);
    ULONG(STDMETHODCALLTYPE* Release)(IOleControl* This);
    /* IOleControl */
    HRESULT(STDMETHODCALLTYPE* GetControlInfo)(IOleControl* This, CONTROLINFO* pCI);
    HRESULT(STDMETHODCALLTYPE* OnMnemonic)(IOleControl* This, MSG* pMsg);
    HRESULT(STDMETHODCALLTYPE* OnAmbientPropertyChange)(IOleControl* This, DISPID dispID);
    HRESULT(STDMETHODCALLTYPE* FreezeEvents)(IOleControl* This, BOOL bFreeze);
} IOleControlVtbl;
struct IOleControl {
    const struct IOleControlVtbl* lpVtbl;
};
#define IOleControl_QueryInterface(This, riid, ppvObject) \
    ((This)->lpVtbl->QueryInterface(This, riid, ppvObject))
#define IOleControl_AddRef(This) ((This)->lpVtbl->AddRef(This))
#define IOleControl_Release(This) ((This)->lpVtbl->Release(This))
#define IOleControl_GetControlInfo(This, pCI) ((This)->lpVtbl->GetControlInfo(This, pCI))
#define IOleControl_OnMnemonic(This, pMsg) ((This)->lpVtbl->OnMnemonic(This, pMsg))
#define IOleControl_OnAmbientPropertyChange(This, dispID) \
    ((This)->lpVtbl->OnAmbientPropertyChange(This, dispID))
#define IOleControl_FreezeEvents(This, bFreeze) ((This)->lpVtbl->FreezeEvents(This, bFreeze))
#endif  // C form of IOleControl

#if defined(__cplusplus) && !defined(CINTERFACE)
// Extends the advise sink so that a view can also report a change in how it covers its area.
struct IAdviseSinkEx : public IAdviseSink {
    // Carries the new VIEWSTATUS flags, so the container can change its drawing order without
    // calling GetViewStatus. Like the inherited notifications it returns nothing, so a sink can't
    // report a failure.
    STDMETHOD_(void, OnViewStatusChange)(DWORD dwViewStatus) PURE;
};
#else
typedef struct IAdviseSinkEx IAdviseSinkEx;
// The five IAdviseSink notifications keep slots 3 to 7 and the new one is slot 8. A pointer to
// this sink can therefore be used where an IAdviseSink is expected.
typedef struct IAdviseSinkExVtbl {
    /* IUnknown */
    HRESULT(STDMETHODCALLTYPE* QueryInterface)(IAdviseSinkEx* This, REFIID riid, void** ppvObject);
    ULONG(STDMETHODCALLTYPE* AddRef)(IAdviseSinkEx* This);
    ULONG(STDMETHODCALLTYPE* Release)(IAdviseSinkEx* This);
    /* IAdviseSink */
    void(STDMETHODCALLTYPE* OnDataChange)(IAdviseSinkEx* This, FORMATETC* pFormatetc,
                                          STGMEDIUM* pStgmed);
    void(STDMETHODCALLTYPE* OnViewChange)(IAdviseSinkEx* This, DWORD dwAspect, LONG lindex);
    void(STDMETHODCALLTYPE* OnRename)(IAdviseSinkEx* This, IMoniker* pmk);
    void(STDMETHODCALLTYPE* OnSave)(IAdviseSinkEx* This);
    void(STDMETHODCALLTYPE* OnClose)(IAdviseSinkEx* This);
    /* IAdviseSinkEx */
    void(STDMETHODCALLTYPE* OnViewStatusChange)(IAdviseSinkEx* This, DWORD dwViewStatus);
} IAdviseSinkExVtbl;
struct IAdviseSinkEx {
    const struct IAdviseSinkExVtbl* lpVtbl;
};
#define IAdviseSinkEx_QueryInterface(This, riid, ppvObject) \
    ((This)->lpVtbl->QueryInterface(This, riid, ppvObject))
#define IAdviseSinkEx_AddRef(This) ((This)->lpVtbl->AddRef(This))
#define IAdviseSinkEx_Release(This) ((This)->lpVtbl->Release(This))
#define IAdviseSinkEx_OnDataChange(This, pFormatetc, pStgmed) \
    ((This)->lpVtbl->OnDataChange(This, pFormatetc, pStgmed))
#define IAdviseSinkEx_OnViewChange(This, dwAspect, lindex) \
    ((This)->lpVtbl->OnViewChange(This, dwAspect, lindex))
#define IAdviseSinkEx_OnRename(This, pmk) ((This)->lpVtbl->OnRename(This, pmk))
#define IAdviseSinkEx_OnSave(This) ((This)->lpVtbl->OnSave(This))
#define IAdviseSinkEx_OnClose(This) ((This)->lpVtbl->OnClose(This))
#define IAdviseSinkEx_OnViewStatusChange(This, dwViewStatus) \
    ((This)->lpVtbl->OnViewStatusChange(This, dwViewStatus))
#endif  // C form of IAdviseSinkEx

// Input for GetNaturalExtent: the container proposes a size and the object answers with the one
// that suits it.
typedef struct tagExtentInfo {
    // Size of the structure in bytes, set by the caller.
    ULONG cb;
    // Selects whether the object should give the size that fits its content or adjust the proposed
    // size to one that it can show in whole units, such as full lines of text.
    DWORD dwExtentMode;
    // In HIMETRIC units of 0.01 mm, so one inch is 2540. Pixels have to be converted first: 96
    // pixels at 96 dpi become 2540.
    SIZEL sizelProposed;
} DVEXTENTINFO;

// Bits to be combined, and they describe what the container may skip. An opaque object with a
// solid background reports 1 | 2 = 3, and the container then needn't paint behind it.
#define VIEWSTATUS_OPAQUE 0x1
// Means one plain colour and no pattern, and has meaning only together with VIEWSTATUS_OPAQUE.
#define VIEWSTATUS_SOLIDBKGND 0x2
// This bit and the next say which extra aspects the object can draw, so that a container can paint
// opaque parts front to back and transparent parts back to front.
#define VIEWSTATUS_DVASPECTOPAQUE 0x4
#define VIEWSTATUS_DVASPECTTRANSPARENT 0x8

// A ranking and not a set of bits: HITRESULT_HIT is 3 but doesn't mean transparent plus close. The
// values rise with the strength of the match, so with overlapping objects the larger one wins.
#define HITRESULT_OUTSIDE 0
// Inside the bounds, but at a spot where whatever lies behind the object shows through.
#define HITRESULT_TRANSPARENT 1
// Not on the object, but within the distance given by the caller as lCloseHint, which helps with
// picking thin lines.
#define HITRESULT_CLOSE 2
#define HITRESULT_HIT 3

#if defined(__cplusplus) && !defined(CINTERFACE)
// Adds flicker-free drawing, hit testing for shapes that aren't rectangles, and size negotiation
// to the drawing interface. The five new methods follow the inherited ones, in slots 10 to 14.
struct IViewObjectEx : public IViewObject2 {
    // The rectangle is in HIMETRIC units and refers to the aspect asked for, so an object with
    // transparent parts can report a smaller opaque area.
    STDMETHOD(GetRect)(DWORD dwAspect, LPRECTL pRect) PURE;
    // Answers with a combination of the VIEWSTATUS bits above.
    STDMETHOD(GetViewStatus)(DWORD* pdwStatus) PURE;
    // Both the bounds and the point come from the caller and must be in the same coordinates,
    // because the object may have no window to ask. The outcome is one of the HITRESULT values in
    // *pHitResult; the HRESULT tells only whether the test ran.
    STDMETHOD(QueryHitPoint)
    (DWORD dwAspect, LPCRECT pRectBounds, POINT ptlLoc, LONG lCloseHint, DWORD* pHitResult) PURE;
    // The same test for an area: it asks whether pRectLoc touches the object, as needed for
    // selecting with a dragged frame.
    STDMETHOD(QueryHitRect)
    (DWORD dwAspect, LPCRECT pRectBounds, LPCRECT pRectLoc, LONG lCloseHint,
     DWORD* pHitResult) PURE;
    // The proposal goes in through pExtentInfo and the answer comes back in *pSizel, also in
    // HIMETRIC units. An object without a preference can fail the call, and the container then
    // uses its own size.
    STDMETHOD(GetNaturalExtent)
    (DWORD dwAspect, LONG lindex, DVTARGETDEVICE* ptd, HDC hicTargetDev, DVEXTENTINFO* pExtentInfo,
     LPSIZEL pSizel) PURE;
};
#else
typedef struct IViewObjectEx IViewObjectEx;
// Repeats the whole chain of base interfaces: IViewObject in slots 3 to 8, IViewObject2 in slot 9,
// then the new methods. Leaving out or moving one entry would send the later calls to the wrong
// function.
typedef struct IViewObjectExVtbl {
    /* IUnknown */
    HRESULT(STDMETHODCALLTYPE* QueryInterface)(IViewObjectEx* This, REFIID riid, void** ppvObject);
    ULONG(STDMETHODCALLTYPE* AddRef)(IViewObjectEx* This);
    ULONG(STDMETHODCALLTYPE* Release)(IViewObjectEx* This);
    /* IViewObject */
    HRESULT(STDMETHODCALLTYPE* Draw)
    (IViewObjectEx* This, DWORD dwDrawAspect, LONG lindex, void* pvAspect, DVTARGETDEVICE* ptd,
     HDC hdcTargetDev, HDC hdcDraw, LPCRECTL lprcBounds, LPCRECTL lprcWBounds,
     ViewObjectContinue pfnContinue, ULONG_PTR dwContinue);
    HRESULT(STDMETHODCALLTYPE* GetColorSet)
    (IViewObjectEx* This, DWORD dwDrawAspect, LONG lindex, void* pvAspect, DVTARGETDEVICE* ptd,
     HDC hicTargetDev, LOGPALETTE** ppColorSet);
    HRESULT(STDMETHODCALLTYPE* Freeze)
    (IViewObjectEx* This, DWORD dwDrawAspect, LONG lindex, void* pvAspect, DWORD* pdwFreeze);
    // Takes the token that Freeze stored in *pdwFreeze. Until then the object keeps drawing the
    // frozen picture even if its data changes.
    HRESULT(STDMETHODCALLTYPE* Unfreeze)(IViewObjectEx* This, DWORD dwFreeze);
    // A view holds one sink at a time: a new call replaces the earlier sink, and a null pAdvSink
    // ends the notifications. That is why there is no cookie as in IConnectionPoint::Advise.
    HRESULT(STDMETHODCALLTYPE* SetAdvise)
    (IViewObjectEx* This, DWORD aspects, DWORD advf, IAdviseSink* pAdvSink);
    // Reads back what SetAdvise stored. A sink returned in *ppAdvSink carries a reference that the
    // caller has to release.
    HRESULT(STDMETHODCALLTYPE* GetAdvise)
    (IViewObjectEx* This, DWORD* pAspects, DWORD* pAdvf, IAdviseSink** ppAdvSink);
    /* IViewObject2 */
    HRESULT(STDMETHODCALLTYPE* GetExtent)
    (IViewObjectEx* This, DWORD dwDrawAspect, LONG lindex, DVTARGETDEVICE* ptd, LPSIZEL lpsizel);
    /* IViewObjectEx */
    HRESULT(STDMETHODCALLTYPE* GetRect)(IViewObjectEx* This, DWORD dwAspect, LPRECTL pRect);
    HRESULT(STDMETHODCALLTYPE* GetViewStatus)(IViewObjectEx* This, DWORD* pdwStatus);
    HRESULT(STDMETHODCALLTYPE* QueryHitPoint)
    (IViewObjectEx* This, DWORD dwAspect, LPCRECT pRectBounds, POINT ptlLoc, LONG lCloseHint,
     DWORD* pHitResult);
    HRESULT(STDMETHODCALLTYPE* QueryHitRect)
    (IViewObjectEx* This, DWORD dwAspect, LPCRECT pRectBounds, LPCRECT pRectLoc, LONG lCloseHint,
     DWORD* pHitResult);
    HRESULT(STDMETHODCALLTYPE* GetNaturalExtent)
    (IViewObjectEx* This, DWORD dwAspect, LONG lindex, DVTARGETDEVICE* ptd, HDC hicTargetDev,
     DVEXTENTINFO* pExtentInfo, LPSIZEL pSizel);
} IViewObjectExVtbl;
struct IViewObjectEx {
    const struct IViewObjectExVtbl* lpVtbl;
};
#define IViewObjectEx_QueryInterface(This, riid, ppvObject) \
    ((This)->lpVtbl->QueryInterface(This, riid, ppvObject))
#define IViewObjectEx_AddRef(This) ((This)->lpVtbl->AddRef(This))
#define IViewObjectEx_Release(This) ((This)->lpVtbl->Release(This))
#define IViewObjectEx_Draw(This, dwDrawAspect, lindex, pvAspect, ptd, hdcTargetDev, hdcDraw, \
                           lprcBounds, lprcWBounds, pfnContinue, dwContinue)                 \
    ((This)->lpVtbl->Draw(This, dwDrawAspect, lindex, pvAspect, ptd, hdcTargetDev, hdcDraw,  \
                          lprcBounds, lprcWBounds, pfnContinue, dwContinue))
#define IViewObjectEx_GetColorSet(This, dwDrawAspect, lindex, pvAspect, ptd, hicTargetDev, \
                                  ppColorSet)                                              \
    ((This)->lpVtbl->GetColorSet(This, dwDrawAspect, lindex, pvAspect, ptd, hicTargetDev,  \
                                 ppColorSet))
#define IViewObjectEx_Freeze(This, dwDrawAspect, lindex, pvAspect, pdwFreeze) \
    ((This)->lpVtbl->Freeze(This, dwDrawAspect, lindex, pvAspect, pdwFreeze))
#define IViewObjectEx_Unfreeze(This, dwFreeze) ((This)->lpVtbl->Unfreeze(This, dwFreeze))
#define IViewObjectEx_SetAdvise(This, aspects, advf, pAdvSink) \
    ((This)->lpVtbl->SetAdvise(This, aspects, advf, pAdvSink))
#define IViewObjectEx_GetAdvise(This, pAspects, pAdvf, ppAdvSink) \
    ((This)->lpVtbl->GetAdvise(This, pAspects, pAdvf, ppAdvSink))
#define IViewObjectEx_GetExtent(This, dwDrawAspect, lindex, ptd, lpsizel) \
    ((This)->lpVtbl->GetExtent(This, dwDrawAspect, lindex, ptd, lpsizel))
#define IViewObjectEx_GetRect(This, dwAspect, pRect) \
    ((This)->lpVtbl->GetRect(This, dwAspect, pRect))
#define IViewObjectEx_GetViewStatus(This, pdwStatus) \
    ((This)->lpVtbl->GetViewStatus(This, pdwStatus))
#define IViewObjectEx_QueryHitPoint(This, dwAspect, pRectBounds, ptlLoc, lCloseHint, pHitResult) \
    ((This)->lpVtbl->QueryHitPoint(This, dwAspect, pRectBounds, ptlLoc, lCloseHint, pHitResult))
#define IViewObjectEx_QueryHitRect(This, dwAspect, pRectBounds, pRectLoc, lCloseHint, pHitResult) \
    ((This)->lpVtbl->QueryHitRect(This, dwAspect, pRectBounds, pRectLoc, lCloseHint, pHitResult))
#define IViewObjectEx_GetNaturalExtent(This, dwAspect, lindex, ptd, hicTargetDev, pExtentInfo, \
                                       pSizel)                                                 \
    ((This)->lpVtbl->GetNaturalExtent(This, dwAspect, lindex, ptd, hicTargetDev, pExtentInfo,  \
                                      pSizel))
#endif  // C form of IViewObjectEx

#if defined(__cplusplus) && !defined(CINTERFACE)
// For controls that draw in the window of their container. Without a window of their own they get
// no messages from the system, so the container passes them on through this interface.
struct IOleInPlaceObjectWindowless : public IOleInPlaceObject {
    // S_OK means that the message was handled and *plResult holds the value to return from the
    // window procedure. With S_FALSE the container has to do the default processing, so testing
    // with SUCCEEDED isn't enough.
    STDMETHOD(OnWindowMessage)(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* plResult) PURE;
    // Only a window can be registered for drag and drop, so the container registers its own and
    // uses this target for the area of the control.
    STDMETHOD(GetDropTarget)(IDropTarget** ppDropTarget) PURE;
};
#else
typedef struct IOleInPlaceObjectWindowless IOleInPlaceObjectWindowless;
// The IOleWindow and IOleInPlaceObject entries fill slots 3 to 8; OnWindowMessage is slot 9 and
// GetDropTarget slot 10.
typedef struct IOleInPlaceObjectWindowlessVtbl {
    /* IUnknown */
    HRESULT(STDMETHODCALLTYPE* QueryInterface)
    (IOleInPlaceObjectWindowless* This, REFIID riid, void** ppvObject);
    ULONG(STDMETHODCALLTYPE* AddRef)(IOleInPlaceObjectWindowless* This);
    ULONG(STDMETHODCALLTYPE* Release)(IOleInPlaceObjectWindowless* This);
    /* IOleWindow */
    HRESULT(STDMETHODCALLTYPE* GetWindow)(IOleInPlaceObjectWindowless* This, HWND* phwnd);
    HRESULT(STDMETHODCALLTYPE* ContextSensitiveHelp)
    (IOleInPlaceObjectWindowless* This, BOOL fEnterMode);
    /* IOleInPlaceObject */
    HRESULT(STDMETHODCALLTYPE* InPlaceDeactivate)(IOleInPlaceObjectWindowless* This);
    // Takes away menus, toolbars and focus but leaves the object active in place, whereas
    // InPlaceDeactivate ends the in-place state altogether.
    HRESULT(STDMETHODCALLTYPE* UIDeactivate)(IOleInPlaceObjectWindowless* This);
    // Both rectangles are in client coordinates of the parent window. The object draws in the part
    // where they overlap, and the first alone determines its position and scale.
    HRESULT(STDMETHODCALLTYPE* SetObjectRects)
    (IOleInPlaceObjectWindowless* This, LPCRECT lprcPosRect, LPCRECT lprcClipRect);
    HRESULT(STDMETHODCALLTYPE* ReactivateAndUndo)(IOleInPlaceObjectWindowless* This);
    /* IOleInPlaceObjectWindowless */
    HRESULT(STDMETHODCALLTYPE* OnWindowMessage)
    (IOleInPlaceObjectWindowless* This, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* plResult);
    HRESULT(STDMETHODCALLTYPE* GetDropTarget)
    (IOleInPlaceObjectWindowless* This, IDropTarget** ppDropTarget);
} IOleInPlaceObjectWindowlessVtbl;
struct IOleInPlaceObjectWindowless {
    const struct IOleInPlaceObjectWindowlessVtbl* lpVtbl;
};
#define IOleInPlaceObjectWindowless_QueryInterface(This, riid, ppvObject) \
    ((This)->lpVtbl->QueryInterface(This, riid, ppvObject))
#define IOleInPlaceObjectWindowless_AddRef(This) ((This)->lpVtbl->AddRef(This))
#define IOleInPlaceObjectWindowless_Release(This) ((This)->lpVtbl->Release(This))
#define IOleInPlaceObjectWindowless_GetWindow(This, phwnd) ((This)->lpVtbl->GetWindow(This, phwnd))
#define IOleInPlaceObjectWindowless_ContextSensitiveHelp(This, fEnterMode) \
    ((This)->lpVtbl->ContextSensitiveHelp(This, fEnterMode))
#define IOleInPlaceObjectWindowless_InPlaceDeactivate(This) \
    ((This)->lpVtbl->InPlaceDeactivate(This))
#define IOleInPlaceObjectWindowless_UIDeactivate(This) ((This)->lpVtbl->UIDeactivate(This))
#define IOleInPlaceObjectWindowless_SetObjectRects(This, lprcPosRect, lprcClipRect) \
    ((This)->lpVtbl->SetObjectRects(This, lprcPosRect, lprcClipRect))
#define IOleInPlaceObjectWindowless_ReactivateAndUndo(This) \
    ((This)->lpVtbl->ReactivateAndUndo(This))
#define IOleInPlaceObjectWindowless_OnWindowMessage(This, msg, wParam, lParam, plResult) \
    ((This)->lpVtbl->OnWindowMessage(This, msg, wParam, lParam, plResult))
#define IOleInPlaceObjectWindowless_GetDropTarget(This, ppDropTarget) \
    ((This)->lpVtbl->GetDropTarget(This, ppDropTarget))
#endif  // C form of IOleInPlaceObjectWindowless

#if defined(__cplusplus) && !defined(CINTERFACE)
// Persistence in a single stream, simpler than IPersistStorage because the object doesn't keep the
// stream between calls. InitNew gives a new object its defaults without needing an empty stream to
// load.
struct IPersistStreamInit : public IPersist {
    // S_OK means changed and S_FALSE unchanged, as in IPersistStorage.
    STDMETHOD(IsDirty)() PURE;
    // Starts at the current position and should consume exactly what Save wrote. Several objects
    // may share one stream, and the next one begins where this one stops.
    STDMETHOD(Load)(LPSTREAM pStm) PURE;
    // fClearDirty is TRUE for a normal save and FALSE when a copy is written, in which case the
    // object must go on reporting itself as changed.
    STDMETHOD(Save)(LPSTREAM pStm, BOOL fClearDirty) PURE;
    // An upper limit for what Save may write, used to reserve space. Too small a value can make a
    // save into a stream of fixed size fail.
    STDMETHOD(GetSizeMax)(ULARGE_INTEGER* pCbSize) PURE;
    // Called at most once and in place of Load, so an object that was loaded doesn't get its
    // values reset.
    STDMETHOD(InitNew)() PURE;
};
#else
typedef struct IPersistStreamInit IPersistStreamInit;
// Besides GetClassID in slot 3, IsDirty shares slot 4 with IPersistStorage. The order then
// differs: Load is slot 5 here and slot 6 there, so the two tables aren't interchangeable.
typedef struct IPersistStreamInitVtbl {
    /* IUnknown */
    HRESULT(STDMETHODCALLTYPE* QueryInterface)
    (IPersistStreamInit* This, REFIID riid, void** ppvObject);
    ULONG(STDMETHODCALLTYPE* AddRef)(IPersistStreamInit* This);
    ULONG(STDMETHODCALLTYPE* Release)(IPersistStreamInit* This);
    /* IPersist */
    HRESULT(STDMETHODCALLTYPE* GetClassID)(IPersistStreamInit* This, CLSID* pClassID);
    /* IPersistStreamInit */
    HRESULT(STDMETHODCALLTYPE* IsDirty)(IPersistStreamInit* This);
    HRESULT(STDMETHODCALLTYPE* Load)(IPersistStreamInit* This, LPSTREAM pStm);
    HRESULT(STDMETHODCALLTYPE* Save)(IPersistStreamInit* This, LPSTREAM pStm, BOOL fClearDirty);
    HRESULT(STDMETHODCALLTYPE* GetSizeMax)(IPersistStreamInit* This, ULARGE_INTEGER* pCbSize);
    HRESULT(STDMETHODCALLTYPE* InitNew)(IPersistStreamInit* This);
} IPersistStreamInitVtbl;
struct IPersistStreamInit {
    const struct IPersistStreamInitVtbl* lpVtbl;
};
#define IPersistStreamInit_QueryInterface(This, riid, ppvObject) \
    ((This)->lpVtbl->QueryInterface(This, riid, ppvObject))
#define IPersistStreamInit_AddRef(This) ((This)->lpVtbl->AddRef(This))
#define IPersistStreamInit_Release(This) ((This)->lpVtbl->Release(This))
#define IPersistStreamInit_GetClassID(This, pClassID) ((This)->lpVtbl->GetClassID(This, pClassID))
#define IPersistStreamInit_IsDirty(This) ((This)->lpVtbl->IsDirty(This))
#define IPersistStreamInit_Load(This, pStm) ((This)->lpVtbl->Load(This, pStm))
#define IPersistStreamInit_Save(This, pStm, fClearDirty) \
    ((This)->lpVtbl->Save(This, pStm, fClearDirty))
#define IPersistStreamInit_GetSizeMax(This, pCbSize) ((This)->lpVtbl->GetSizeMax(This, pCbSize))
#define IPersistStreamInit_InitNew(This) ((This)->lpVtbl->InitNew(This))
#endif  // C form of IPersistStreamInit

// Everything the container offers to a control at activation. The pointers are lent for the call,
// so the control must add a reference to those it keeps.
typedef struct tagQACONTAINER {
    // Set to sizeof(QACONTAINER) by the container. With 64-bit pointers four bytes of padding
    // follow it.
    ULONG cbSize;
    // Replaces a separate call to IOleObject::SetClientSite.
    IOleClientSite* pClientSite;
    // The sink for view changes, which spares the container a call to IViewObject::SetAdvise. It
    // has the Ex type so that it can receive OnViewStatusChange as well.
    IAdviseSinkEx* pAdviseSink;
    // If given, the control connects it to its property notification point and reports the cookie
    // in QACONTROL::dwPropNotifyCookie.
    IPropertyNotifySink* pPropertyNotifySink;
    // Sink for the control's default event interface. It is typed as IUnknown because that
    // interface differs from control to control.
    IUnknown* pUnkEventSink;
    // Packs the yes-or-no ambient properties into bits, so the control doesn't have to ask for
    // them one by one through IDispatch.
    DWORD dwAmbientFlags;
    // The colours, font, appearance and locale in this structure are ambient values as they stand
    // at activation; later changes are announced through OnAmbientPropertyChange.
    OLE_COLOR colorFore;
    OLE_COLOR colorBack;
    IFont* pFont;
    IOleUndoManager* pUndoMgr;
    DWORD dwAppearance;
    LONG lcid;
    HPALETTE hpal;
    // This and the next two pointers give directly what the control would otherwise query from its
    // site. They may be null, so the control has to check them.
    IBindHost* pBindHost;
    IOleControlSite* pOleControlSite;
    IServiceProvider* pServiceProvider;
} QACONTAINER;

// The control's answer, which saves the container several calls. Its six 32-bit fields take 24
// bytes with both 32-bit and 64-bit pointers.
typedef struct tagQACONTROL {
    // Set by the container before the call, like cbSize in QACONTAINER.
    ULONG cbSize;
    // The OLEMISC bits that IOleObject::GetMiscStatus would return.
    DWORD dwMiscStatus;
    // The same VIEWSTATUS bits as from IViewObjectEx::GetViewStatus.
    DWORD dwViewStatus;
    // Cookie for pUnkEventSink. The container must keep it, because disconnecting later still goes
    // through IConnectionPoint::Unadvise.
    DWORD dwEventCookie;
    DWORD dwPropNotifyCookie;
    // Says how the control wants to be treated by the mouse while inactive, as
    // IPointerInactive::GetActivationPolicy would report it.
    DWORD dwPointerActivationPolicy;
} QACONTROL;

#if defined(__cplusplus) && !defined(CINTERFACE)
// Optional shortcut for loading controls faster. A container has to be ready for a control without
// it and then make the separate calls.
struct IQuickActivate : public IUnknown {
    // Sets the client site, connects the sinks and collects the status in one step. It comes
    // before the control's state is loaded, so the container still has to call Load or InitNew
    // afterwards.
    STDMETHOD(QuickActivate)(QACONTAINER* pQaContainer, QACONTROL* pQaControl) PURE;
    // Sets the size of the content in HIMETRIC units, standing in for IOleObject::SetExtent with
    // the content aspect.
    STDMETHOD(SetContentExtent)(LPSIZEL pSizel) PURE;
    STDMETHOD(GetContentExtent)(LPSIZEL pSizel) PURE;
};
#else
typedef struct IQuickActivate IQuickActivate;
// QuickActivate is slot 3. The two extent methods in slots 4 and 5 have the same signature, so
// swapping them would compile and turn a read into a write.
typedef struct IQuickActivateVtbl {
    /* IUnknown */
    HRESULT(STDMETHODCALLTYPE* QueryInterface)(IQuickActivate* This, REFIID riid, void** ppvObject);
    ULONG(STDMETHODCALLTYPE* AddRef)(IQuickActivate* This);
    ULONG(STDMETHODCALLTYPE* Release)(IQuickActivate* This);
    /* IQuickActivate */
    HRESULT(STDMETHODCALLTYPE* QuickActivate)
    (IQuickActivate* This, QACONTAINER* pQaContainer, QACONTROL* pQaControl);
    HRESULT(STDMETHODCALLTYPE* SetContentExtent)(IQuickActivate* This, LPSIZEL pSizel);
    HRESULT(STDMETHODCALLTYPE* GetContentExtent)(IQuickActivate* This, LPSIZEL pSizel);
} IQuickActivateVtbl;
struct IQuickActivate {
    const struct IQuickActivateVtbl* lpVtbl;
};
#define IQuickActivate_QueryInterface(This, riid, ppvObject) \
    ((This)->lpVtbl->QueryInterface(This, riid, ppvObject))
#define IQuickActivate_AddRef(This) ((This)->lpVtbl->AddRef(This))
#define IQuickActivate_Release(This) ((This)->lpVtbl->Release(This))
#define IQuickActivate_QuickActivate(This, pQaContainer, pQaControl) \
    ((This)->lpVtbl->QuickActivate(This, pQaContainer, pQaControl))
#define IQuickActivate_SetContentExtent(This, pSizel) \
    ((This)->lpVtbl->SetContentExtent(This, pSizel))
#define IQuickActivate_GetContentExtent(This, pSizel) \
    ((This)->lpVtbl->GetContentExtent(This, pSizel))
#endif  // C form of IQuickActivate

// A counted array of GUIDs. The caller owns the structure, while the callee allocates the array.
typedef struct tagCAUUID {
    // Number of entries in pElems, not a size in bytes: 3 entries take 3 * 16 = 48 bytes.
    ULONG cElems;
    // Allocated with CoTaskMemAlloc by the callee; the caller frees it with CoTaskMemFree after
    // use.
    GUID* pElems;
} CAUUID;

#if defined(__cplusplus) && !defined(CINTERFACE)
// Lets a container show a property dialog for an object it knows nothing about, by asking which
// pages belong to it.
struct ISpecifyPropertyPages : public IUnknown {
    // The GUIDs returned are class IDs of property page objects, to be created by the property
    // frame, and not interface IDs. Their order is the order of the pages.
    STDMETHOD(GetPages)(CAUUID* pPages) PURE;
};
#else
typedef struct ISpecifyPropertyPages ISpecifyPropertyPages;
// GetPages is the single method after IUnknown, in slot 3.
typedef struct ISpecifyPropertyPagesVtbl {
    /* IUnknown */
    HRESULT(STDMETHODCALLTYPE* QueryInterface)
    (ISpecifyPropertyPages* This, REFIID riid, void** ppvObject);
    ULONG(STDMETHODCALLTYPE* AddRef)(ISpecifyPropertyPages* This);
    ULONG(STDMETHODCALLTYPE* Release)(ISpecifyPropertyPages* This);
    /* ISpecifyPropertyPages */
    HRESULT(STDMETHODCALLTYPE* GetPages)(ISpecifyPropertyPages* This, CAUUID* pPages);
} ISpecifyPropertyPagesVtbl;
struct ISpecifyPropertyPages {
    const struct ISpecifyPropertyPagesVtbl* lpVtbl;
};
#define ISpecifyPropertyPages_QueryInterface(This, riid, ppvObject) \
    ((This)->lpVtbl->QueryInterface(This, riid, ppvObject))
#define ISpecifyPropertyPages_AddRef(This) ((This)->lpVtbl->AddRef(This))
#define ISpecifyPropertyPages_Release(This) ((This)->lpVtbl->Release(This))
#define ISpecifyPropertyPages_GetPages(This, pPages) ((This)->lpVtbl->GetPages(This, pPages))
#endif  // C form of ISpecifyPropertyPages

// As in objidl.h, these are declarations that need the platform library at link time.
ORVALEX_PLATFORM_API_BEGIN
extern const IID IID_IConnectionPointContainer;
extern const IID IID_IConnectionPoint;
extern const IID IID_IEnumConnections;
extern const IID IID_IEnumConnectionPoints;
extern const IID IID_IPropertyNotifySink;
extern const IID IID_IProvideClassInfo;
// A derived interface has an IID of its own. An object that implements it has to answer to the
// base IID as well, since QueryInterface knows nothing of C++ inheritance.
extern const IID IID_IProvideClassInfo2;
extern const IID IID_IOleControl;
extern const IID IID_IViewObjectEx;
// An object handed a plain IAdviseSink can query for this IID to learn whether the sink also
// accepts OnViewStatusChange.
extern const IID IID_IAdviseSinkEx;
extern const IID IID_IOleInPlaceObjectWindowless;
extern const IID IID_IPersistStreamInit;
extern const IID IID_IQuickActivate;
extern const IID IID_ISpecifyPropertyPages;
ORVALEX_PLATFORM_API_END

#endif  // ORVALEX_PLATFORM_OCIDL_H_
