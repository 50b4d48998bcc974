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

struct IConnectionPoint;
struct IConnectionPointContainer;
struct IFont;
struct IOleUndoManager;
struct IBindHost;
struct IOleControlSite;
struct IServiceProvider;

typedef DWORD OLE_COLOR;

// ---------------------------------------------------------------------------
// Connection points

typedef struct tagCONNECTDATA {
    IUnknown* pUnk;
    DWORD dwCookie;
} CONNECTDATA, *LPCONNECTDATA;

struct IEnumConnections : public IUnknown {
    STDMETHOD(Next)(ULONG cConnections, LPCONNECTDATA rgcd, ULONG* pcFetched) PURE;
    STDMETHOD(Skip)(ULONG cConnections) PURE;
    STDMETHOD(Reset)() PURE;
    STDMETHOD(Clone)(IEnumConnections** ppEnum) PURE;
};

struct IConnectionPoint : public IUnknown {
    STDMETHOD(GetConnectionInterface)(IID* pIID) PURE;
    STDMETHOD(GetConnectionPointContainer)(IConnectionPointContainer** ppCPC) PURE;
    STDMETHOD(Advise)(IUnknown* pUnkSink, DWORD* pdwCookie) PURE;
    STDMETHOD(Unadvise)(DWORD dwCookie) PURE;
    STDMETHOD(EnumConnections)(IEnumConnections** ppEnum) PURE;
};
typedef IConnectionPoint* LPCONNECTIONPOINT;

struct IEnumConnectionPoints : public IUnknown {
    STDMETHOD(Next)(ULONG cConnections, LPCONNECTIONPOINT* ppCP, ULONG* pcFetched) PURE;
    STDMETHOD(Skip)(ULONG cConnections) PURE;
    STDMETHOD(Reset)() PURE;
    STDMETHOD(Clone)(IEnumConnectionPoints** ppEnum) PURE;
};

struct IConnectionPointContainer : public IUnknown {
    STDMETHOD(EnumConnectionPoints)(IEnumConnectionPoints** ppEnum) PURE;
    STDMETHOD(FindConnectionPoint)(REFIID riid, IConnectionPoint** ppCP) PURE;
};

struct IPropertyNotifySink : public IUnknown {
    STDMETHOD(OnChanged)(DISPID dispID) PURE;
    STDMETHOD(OnRequestEdit)(DISPID dispID) PURE;
};

// ---------------------------------------------------------------------------
// Class information

#define GUIDKIND_DEFAULT_SOURCE_DISP_IID 1

struct IProvideClassInfo : public IUnknown {
    STDMETHOD(GetClassInfo)(ITypeInfo** ppTI) PURE;
};

struct IProvideClassInfo2 : public IProvideClassInfo {
    STDMETHOD(GetGUID)(DWORD dwGuidKind, GUID* pGUID) PURE;
};

// ---------------------------------------------------------------------------
// Controls

typedef struct tagCONTROLINFO {
    ULONG cb;
    HACCEL hAccel;
    USHORT cAccel;
    DWORD dwFlags;
} CONTROLINFO, *LPCONTROLINFO;

struct IOleControl : public IUnknown {
    STDMETHOD(GetControlInfo)(CONTROLINFO* pCI) PURE;
    STDMETHOD(OnMnemonic)(MSG* pMsg) PURE;
    STDMETHOD(OnAmbientPropertyChange)(DISPID dispID) PURE;
    STDMETHOD(FreezeEvents)(BOOL bFreeze) PURE;
};

struct IAdviseSinkEx : public IAdviseSink {
    STDMETHOD_(void, OnViewStatusChange)(DWORD dwViewStatus) PURE;
};

typedef struct tagExtentInfo {
    ULONG cb;
    DWORD dwExtentMode;
    SIZEL sizelProposed;
} DVEXTENTINFO;

#define VIEWSTATUS_OPAQUE 0x1
#define VIEWSTATUS_SOLIDBKGND 0x2
#define VIEWSTATUS_DVASPECTOPAQUE 0x4
#define VIEWSTATUS_DVASPECTTRANSPARENT 0x8

#define HITRESULT_OUTSIDE 0
#define HITRESULT_TRANSPARENT 1
#define HITRESULT_CLOSE 2
#define HITRESULT_HIT 3

struct IViewObjectEx : public IViewObject2 {
    STDMETHOD(GetRect)(DWORD dwAspect, LPRECTL pRect) PURE;
    STDMETHOD(GetViewStatus)(DWORD* pdwStatus) PURE;
    STDMETHOD(QueryHitPoint)
    (DWORD dwAspect, LPCRECT pRectBounds, POINT ptlLoc, LONG lCloseHint, DWORD* pHitResult) PURE;
    STDMETHOD(QueryHitRect)
    (DWORD dwAspect, LPCRECT pRectBounds, LPCRECT pRectLoc, LONG lCloseHint,
     DWORD* pHitResult) PURE;
    STDMETHOD(GetNaturalExtent)
    (DWORD dwAspect, LONG lindex, DVTARGETDEVICE* ptd, HDC hicTargetDev, DVEXTENTINFO* pExtentInfo,
     LPSIZEL pSizel) PURE;
};

struct IOleInPlaceObjectWindowless : public IOleInPlaceObject {
    STDMETHOD(OnWindowMessage)(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* plResult) PURE;
    STDMETHOD(GetDropTarget)(IDropTarget** ppDropTarget) PURE;
};

struct IPersistStreamInit : public IPersist {
    STDMETHOD(IsDirty)() PURE;
    STDMETHOD(Load)(LPSTREAM pStm) PURE;
    STDMETHOD(Save)(LPSTREAM pStm, BOOL fClearDirty) PURE;
    STDMETHOD(GetSizeMax)(ULARGE_INTEGER* pCbSize) PURE;
    STDMETHOD(InitNew)() PURE;
};

typedef struct tagQACONTAINER {
    ULONG cbSize;
    IOleClientSite* pClientSite;
    IAdviseSinkEx* pAdviseSink;
    IPropertyNotifySink* pPropertyNotifySink;
    IUnknown* pUnkEventSink;
    DWORD dwAmbientFlags;
    OLE_COLOR colorFore;
    OLE_COLOR colorBack;
    IFont* pFont;
    IOleUndoManager* pUndoMgr;
    DWORD dwAppearance;
    LONG lcid;
    HPALETTE hpal;
    IBindHost* pBindHost;
    IOleControlSite* pOleControlSite;
    IServiceProvider* pServiceProvider;
} QACONTAINER;

typedef struct tagQACONTROL {
    ULONG cbSize;
    DWORD dwMiscStatus;
    DWORD dwViewStatus;
    DWORD dwEventCookie;
    DWORD dwPropNotifyCookie;
    DWORD dwPointerActivationPolicy;
} QACONTROL;

struct IQuickActivate : public IUnknown {
    STDMETHOD(QuickActivate)(QACONTAINER* pQaContainer, QACONTROL* pQaControl) PURE;
    STDMETHOD(SetContentExtent)(LPSIZEL pSizel) PURE;
    STDMETHOD(GetContentExtent)(LPSIZEL pSizel) PURE;
};

typedef struct tagCAUUID {
    ULONG cElems;
    GUID* pElems;
} CAUUID;

struct ISpecifyPropertyPages : public IUnknown {
    STDMETHOD(GetPages)(CAUUID* pPages) PURE;
};

extern "C" const IID IID_IConnectionPointContainer;
extern "C" const IID IID_IConnectionPoint;
extern "C" const IID IID_IEnumConnections;
extern "C" const IID IID_IEnumConnectionPoints;
extern "C" const IID IID_IPropertyNotifySink;
extern "C" const IID IID_IProvideClassInfo;
extern "C" const IID IID_IProvideClassInfo2;
extern "C" const IID IID_IOleControl;
extern "C" const IID IID_IViewObjectEx;
extern "C" const IID IID_IAdviseSinkEx;
extern "C" const IID IID_IOleInPlaceObjectWindowless;
extern "C" const IID IID_IPersistStreamInit;
extern "C" const IID IID_IQuickActivate;
extern "C" const IID IID_ISpecifyPropertyPages;

#endif  // ORVALEX_PLATFORM_OCIDL_H_
