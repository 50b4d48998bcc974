// The control interfaces of the server's classes.
#include "com/control_object.h"

#include <wingdi.h>

#include <algorithm>
#include <cstring>

#include "com/control_bitmap.h"
#include "com/module_type_library.h"

namespace {

// HIMETRIC units of a pixel length at 96 pixels per inch.
LONG himetricOf(int pixels) {
    // An inch is 2540 HIMETRIC units. Multiplying first keeps the fraction until the division,
    // which then drops it: 96 pixels give 2540 and 32 give 846.
    return static_cast<LONG>(pixels * 2540 / 96);
}

// Must list the same interface ids as the branches of answer, since serves looks only here and
// answer only there. An id added in one place needs adding in the other.
const IID* const kServed[] = {
    &IID_IOleObject,
    &IID_IOleWindow,
    &IID_IOleInPlaceObject,
    &IID_IOleInPlaceObjectWindowless,
    &IID_IOleInPlaceActiveObject,
    &IID_IOleControl,
    &IID_IViewObject,
    &IID_IViewObject2,
    &IID_IViewObjectEx,
    &IID_IPersist,
    &IID_IPersistStreamInit,
    &IID_IPersistStorage,
    &IID_IQuickActivate,
    &IID_IDataObject,
    &IID_ISpecifyPropertyPages,
    &IID_IProvideClassInfo,
    &IID_IProvideClassInfo2,
};

template <class T>
void replace(T*& slot, T* value) {
    // The new value is counted before the old one is released, so storing the pointer already held
    // cannot drop its count to zero. A null value simply empties the slot.
    if (value) value->AddRef();
    T* old = slot;
    slot = value;
    if (old) old->Release();
}

bool contains(LPCRECT r, LONG x, LONG y) {
    // Left and top belong to the rectangle, right and bottom do not: for 0 to 10, x = 9 is inside
    // and x = 10 is outside. A null rectangle contains nothing.
    return r && x >= r->left && x < r->right && y >= r->top && y < r->bottom;
}

}  // namespace

ControlObject::ControlObject(IUnknown* controlling, REFCLSID clsid, const IID* defaultSource)
    : m_controlling(controlling), m_clsid(clsid), m_defaultSource(defaultSource) {
    // The natural size is the picture's (none when the library lacks it).
    const ControlBitmap* picture = ControlBitmap::byId(kControlBitmap);
    m_extent.cx = picture ? himetricOf(picture->width) : 0;
    m_extent.cy = picture ? himetricOf(picture->height) : 0;
}

ControlObject::~ControlObject() {
    // The type is named because it cannot be deduced from nullptr. Storing null releases the
    // reference held, if there is one.
    replace<IOleClientSite>(m_site, nullptr);
    replace<IAdviseSink>(m_viewSink, nullptr);
}

bool ControlObject::serves(REFIID riid) {
    for (const IID* iid : kServed) {
        if (IsEqualIID(*iid, riid)) return true;
    }
    return false;
}

// Finds the base for riid and hands it out with a reference on the controlling unknown. For an id
// without a branch, IID_IUnknown included, it returns false and leaves *ppv untouched, so the
// caller must handle identity and clear the result itself.
bool ControlObject::answer(REFIID riid, void** ppv) {
    void* p = nullptr;
    // Each cast selects one base, because the object has several interface tables and the client
    // needs the pointer to the one it asked for. Where more than one base inherits an interface,
    // as with IOleWindow and IPersist, one fixed path is chosen, so repeated queries give the same
    // pointer.
    if (IsEqualIID(riid, IID_IOleObject))
        p = static_cast<IOleObject*>(this);
    else if (IsEqualIID(riid, IID_IOleWindow) || IsEqualIID(riid, IID_IOleInPlaceObject) ||
             IsEqualIID(riid, IID_IOleInPlaceObjectWindowless))
        p = static_cast<IOleInPlaceObjectWindowless*>(this);
    else if (IsEqualIID(riid, IID_IOleInPlaceActiveObject))
        p = static_cast<IOleInPlaceActiveObject*>(this);
    else if (IsEqualIID(riid, IID_IOleControl))
        p = static_cast<IOleControl*>(this);
    else if (IsEqualIID(riid, IID_IViewObject) || IsEqualIID(riid, IID_IViewObject2) ||
             IsEqualIID(riid, IID_IViewObjectEx))
        p = static_cast<IViewObjectEx*>(this);
    else if (IsEqualIID(riid, IID_IPersist) || IsEqualIID(riid, IID_IPersistStreamInit))
        p = static_cast<IPersistStreamInit*>(this);
    else if (IsEqualIID(riid, IID_IPersistStorage))
        p = static_cast<IPersistStorage*>(this);
    else if (IsEqualIID(riid, IID_IQuickActivate))
        p = static_cast<IQuickActivate*>(this);
    else if (IsEqualIID(riid, IID_IDataObject))
        p = static_cast<IDataObject*>(this);
    else if (IsEqualIID(riid, IID_ISpecifyPropertyPages))
        p = static_cast<ISpecifyPropertyPages*>(this);
    else if (IsEqualIID(riid, IID_IProvideClassInfo) || IsEqualIID(riid, IID_IProvideClassInfo2))
        p = static_cast<IProvideClassInfo2*>(this);
    if (!p) return false;
    m_controlling->AddRef();
    *ppv = p;
    return true;
}

// --- IUnknown ---------------------------------------------------------------------

HRESULT ControlObject::QueryInterface(REFIID riid, void** ppv) {
    // Goes through the controlling unknown, so a query made on a control interface sees the same
    // identity as one made on the object itself, aggregated or not.
    return m_controlling->QueryInterface(riid, ppv);
}
ULONG ControlObject::AddRef() {
    return m_controlling->AddRef();
}
ULONG ControlObject::Release() {
    return m_controlling->Release();
}

// --- IOleObject -------------------------------------------------------------------

HRESULT ControlObject::SetClientSite(IOleClientSite* site) {
    replace(m_site, site);
    return S_OK;
}

HRESULT ControlObject::GetClientSite(IOleClientSite** site) {
    if (!site) return E_POINTER;
    *site = m_site;
    if (m_site) m_site->AddRef();
    return S_OK;
}

HRESULT ControlObject::SetHostNames(LPCOLESTR, LPCOLESTR) {
    return S_OK;
}
HRESULT ControlObject::Close(DWORD) {
    return S_OK;
}
HRESULT ControlObject::SetMoniker(DWORD, IMoniker*) {
    return E_NOTIMPL;
}

HRESULT ControlObject::GetMoniker(DWORD, DWORD, IMoniker** moniker) {
    if (moniker) *moniker = nullptr;
    return E_NOTIMPL;
}

HRESULT ControlObject::InitFromData(IDataObject*, BOOL, DWORD) {
    return E_NOTIMPL;
}

HRESULT ControlObject::GetClipboardData(DWORD, IDataObject** data) {
    if (data) *data = nullptr;
    return E_NOTIMPL;
}

HRESULT ControlObject::DoVerb(LONG verb, LPMSG, IOleClientSite*, LONG, HWND, LPCRECT position) {
    // Invisible at run time: showing, hiding and activating change nothing to see.
    switch (verb) {
        case OLEIVERB_PRIMARY:
        case OLEIVERB_SHOW:
        case OLEIVERB_INPLACEACTIVATE:
        case OLEIVERB_UIACTIVATE:
        case OLEIVERB_HIDE:
        case OLEIVERB_DISCARDUNDOSTATE:
            // The accepted verbs only record the rectangle, and a null position keeps the earlier
            // one.
            if (position) m_position = *position;
            return S_OK;
        case OLEIVERB_OPEN:
            return E_NOTIMPL;
        default:
            // OLEOBJ_S_INVALIDVERB is a success code, used for a positive verb that has no case
            // here; a negative one, from the range OLE reserves, fails instead. So verb 1 gives
            // OLEOBJ_S_INVALIDVERB and verb -7 gives E_NOTIMPL.
            return verb > 0 ? OLEOBJ_S_INVALIDVERB : E_NOTIMPL;
    }
}

HRESULT ControlObject::EnumVerbs(IEnumOLEVERB** verbs) {
    if (verbs) *verbs = nullptr;
    return OLEOBJ_E_NOVERBS;
}

HRESULT ControlObject::Update() {
    return S_OK;
}
HRESULT ControlObject::IsUpToDate() {
    return S_OK;
}

HRESULT ControlObject::GetUserClassID(CLSID* clsid) {
    if (!clsid) return E_POINTER;
    *clsid = m_clsid;
    return S_OK;
}

HRESULT ControlObject::GetUserType(DWORD, LPOLESTR* userType) {
    if (userType) *userType = nullptr;
    return OLE_S_USEREG;  // the class's registry name
}

HRESULT ControlObject::SetExtent(DWORD aspect, SIZEL* size) {
    if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
    if (!size) return E_POINTER;
    // Any size is stored as given. Draw works from the bounds passed to it, so this changes what
    // GetExtent reports and not the picture.
    m_extent = *size;
    return S_OK;
}

HRESULT ControlObject::GetExtent(DWORD aspect, SIZEL* size) {
    if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
    if (!size) return E_POINTER;
    *size = m_extent;
    return S_OK;
}

HRESULT ControlObject::Advise(IAdviseSink*, DWORD* connection) {
    if (connection) *connection = 0;
    return OLE_E_ADVISENOTSUPPORTED;
}

HRESULT ControlObject::Unadvise(DWORD) {
    return OLE_E_NOCONNECTION;
}

HRESULT ControlObject::EnumAdvise(IEnumSTATDATA** advise) {
    if (advise) *advise = nullptr;
    return OLE_E_ADVISENOTSUPPORTED;
}

HRESULT ControlObject::GetMiscStatus(DWORD, DWORD* status) {
    // The same flags are given for any aspect. QuickActivate reports them too, so the two must
    // stay alike.
    if (!status) return E_POINTER;
    *status = kMiscStatus;
    return S_OK;
}

HRESULT ControlObject::SetColorScheme(LOGPALETTE*) {
    return E_NOTIMPL;
}

// --- In-place interfaces (windowless) ---------------------------------------------------

HRESULT ControlObject::GetWindow(HWND* window) {
    if (!window) return E_POINTER;
    *window = nullptr;
    return E_FAIL;
}

HRESULT ControlObject::ContextSensitiveHelp(BOOL) {
    return E_NOTIMPL;
}
HRESULT ControlObject::InPlaceDeactivate() {
    return S_OK;
}
HRESULT ControlObject::UIDeactivate() {
    return S_OK;
}

HRESULT ControlObject::SetObjectRects(LPCRECT position, LPCRECT) {
    if (!position) return E_POINTER;
    // The clipping rectangle is ignored; DoVerb writes the same m_position.
    m_position = *position;
    return S_OK;
}

HRESULT ControlObject::ReactivateAndUndo() {
    return E_NOTIMPL;
}

HRESULT ControlObject::OnWindowMessage(UINT, WPARAM, LPARAM, LRESULT* result) {
    if (result) *result = 0;
    return S_FALSE;  // not handled
}

HRESULT ControlObject::GetDropTarget(IDropTarget** target) {
    if (target) *target = nullptr;
    return E_NOTIMPL;
}

HRESULT ControlObject::TranslateAccelerator(LPMSG) {
    // S_FALSE says the key was not used, so the container can process it.
    return S_FALSE;
}
HRESULT ControlObject::OnFrameWindowActivate(BOOL) {
    return S_OK;
}
HRESULT ControlObject::OnDocWindowActivate(BOOL) {
    return S_OK;
}
HRESULT ControlObject::ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, BOOL) {
    return S_OK;
}
HRESULT ControlObject::EnableModeless(BOOL) {
    return S_OK;
}

// --- IOleControl --------------------------------------------------------------------

HRESULT ControlObject::GetControlInfo(CONTROLINFO* info) {
    if (!info) return E_POINTER;
    return E_NOTIMPL;  // no mnemonics
}

HRESULT ControlObject::OnMnemonic(MSG*) {
    return E_NOTIMPL;
}
HRESULT ControlObject::OnAmbientPropertyChange(DISPID) {
    return S_OK;
}
HRESULT ControlObject::FreezeEvents(BOOL) {
    return S_OK;
}

// --- Views ------------------------------------------------------------------------

HRESULT ControlObject::Draw(DWORD aspect, LONG, void*, DVTARGETDEVICE*, HDC, HDC draw,
                            LPCRECTL bounds, LPCRECTL, BOOL(STDMETHODCALLTYPE*)(ULONG_PTR),
                            ULONG_PTR) {
    if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
    if (!draw || !bounds) return E_INVALIDARG;
    const ControlBitmap* picture = ControlBitmap::byId(kControlBitmap);
    if (!picture) return E_UNEXPECTED;  // the library lacks its picture resource
    // Fills and outlines the whole bounds with the brush and pen selected in draw, so the area
    // beyond the picture is covered too. The opaque flag in GetViewStatus rests on this.
    if (!Rectangle(draw, bounds->left, bounds->top, bounds->right, bounds->bottom)) return E_FAIL;
    HBITMAP bitmap = CreateBitmap(picture->width, picture->height, 1, 32, picture->bgra.data());
    HDC memory = CreateCompatibleDC(draw);
    // Both handles are checked together, and the clean-up below tests each one, so if just one was
    // made it is still freed.
    HRESULT hr = bitmap && memory ? S_OK : E_OUTOFMEMORY;
    if (SUCCEEDED(hr)) {
        HGDIOBJ old = SelectObject(memory, bitmap);
        // Copies the smaller of picture and bounds, without scaling; reversed bounds count as 0. A
        // picture 16 wide in bounds from 10 to 20 is cut to 10, and in bounds from 10 to 50 it
        // stays 16.
        const int width =
            std::min<int>(picture->width, std::max<LONG>(bounds->right - bounds->left, 0));
        const int height =
            std::min<int>(picture->height, std::max<LONG>(bounds->bottom - bounds->top, 0));
        if (!BitBlt(draw, bounds->left, bounds->top, width, height, memory, 0, 0, SRCCOPY))
            hr = E_FAIL;
        // The old bitmap goes back first, since a bitmap should not be deleted while it is
        // selected into a device context.
        SelectObject(memory, old);
    }
    if (memory) DeleteDC(memory);
    if (bitmap) DeleteObject(bitmap);
    return hr;
}

HRESULT ControlObject::GetColorSet(DWORD, LONG, void*, DVTARGETDEVICE*, HDC, LOGPALETTE** colors) {
    if (colors) *colors = nullptr;
    return S_FALSE;  // no particular palette
}

HRESULT ControlObject::Freeze(DWORD, LONG, void*, DWORD* freeze) {
    if (freeze) *freeze = 0;
    return E_NOTIMPL;
}

HRESULT ControlObject::Unfreeze(DWORD) {
    return E_NOTIMPL;
}

HRESULT ControlObject::SetAdvise(DWORD aspects, DWORD advf, IAdviseSink* sink) {
    // One sink is held at a time: a new one replaces the last and null removes it. The aspects and
    // flags are stored with it for GetAdvise.
    replace(m_viewSink, sink);
    m_viewAspects = aspects;
    m_viewAdvf = advf;
    return S_OK;
}

HRESULT ControlObject::GetAdvise(DWORD* aspects, DWORD* advf, IAdviseSink** sink) {
    // Each output is optional; the sink may come back null and otherwise carries a reference for
    // the caller.
    if (aspects) *aspects = m_viewAspects;
    if (advf) *advf = m_viewAdvf;
    if (sink) {
        *sink = m_viewSink;
        if (m_viewSink) m_viewSink->AddRef();
    }
    return S_OK;
}

HRESULT ControlObject::GetExtent(DWORD aspect, LONG, DVTARGETDEVICE*, LPSIZEL size) {
    // The view and object interfaces share one extent, so a size set through SetExtent shows in
    // both; index and device play no part.
    return GetExtent(aspect, size);
}

HRESULT ControlObject::GetRect(DWORD, LPRECTL) {
    return E_NOTIMPL;
}

HRESULT ControlObject::GetViewStatus(DWORD* status) {
    if (!status) return E_POINTER;
    *status = VIEWSTATUS_OPAQUE | VIEWSTATUS_SOLIDBKGND;
    return S_OK;
}

HRESULT ControlObject::QueryHitPoint(DWORD aspect, LPCRECT bounds, POINT location, LONG,
                                     DWORD* hit) {
    // The aspect is checked before the pointers, so a wrong aspect gives DV_E_DVASPECT even with a
    // null hit. A miss is still S_OK, with HITRESULT_OUTSIDE.
    if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
    if (!hit || !bounds) return E_POINTER;
    *hit = contains(bounds, location.x, location.y) ? HITRESULT_HIT : HITRESULT_OUTSIDE;
    return S_OK;
}

HRESULT ControlObject::QueryHitRect(DWORD aspect, LPCRECT bounds, LPCRECT location, LONG,
                                    DWORD* hit) {
    if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
    if (!hit || !bounds || !location) return E_POINTER;
    // Strict comparisons mean that rectangles which only touch do not overlap: bounds from 0 to 10
    // and a location from 10 to 20 give HITRESULT_OUTSIDE, while 9 to 20 is a hit if they also
    // overlap vertically.
    const bool overlap = location->left < bounds->right && bounds->left < location->right &&
                         location->top < bounds->bottom && bounds->top < location->bottom;
    *hit = overlap ? HITRESULT_HIT : HITRESULT_OUTSIDE;
    return S_OK;
}

HRESULT ControlObject::GetNaturalExtent(DWORD, LONG, DVTARGETDEVICE*, HDC, DVEXTENTINFO*, LPSIZEL) {
    return E_NOTIMPL;
}

// --- Persistence: nothing is persisted ------------------------------------------------

HRESULT ControlObject::GetClassID(CLSID* clsid) {
    if (!clsid) return E_POINTER;
    *clsid = m_clsid;
    return S_OK;
}

HRESULT ControlObject::IsDirty() {
    // Reporting no changes gives a container that asks first no reason to save.
    return S_FALSE;
}

HRESULT ControlObject::Load(LPSTREAM stream) {
    return stream ? S_OK : E_POINTER;
}

HRESULT ControlObject::Save(LPSTREAM stream, BOOL) {
    // Writes no bytes, in line with the 0 of GetSizeMax, and Load reads none, so the stream
    // position stays where the caller left it.
    return stream ? S_OK : E_POINTER;
}

HRESULT ControlObject::GetSizeMax(ULARGE_INTEGER* size) {
    if (!size) return E_POINTER;
    size->QuadPart = 0;
    return S_OK;
}

HRESULT ControlObject::InitNew() {
    return S_OK;
}

HRESULT ControlObject::InitNew(IStorage* storage) {
    // The storage is checked for null but not kept, so HandsOffStorage and SaveCompleted have
    // nothing to give up or take back.
    return storage ? S_OK : E_POINTER;
}

HRESULT ControlObject::Load(IStorage* storage) {
    return storage ? S_OK : E_POINTER;
}

HRESULT ControlObject::Save(IStorage* storage, BOOL) {
    return storage ? S_OK : E_POINTER;
}

HRESULT ControlObject::SaveCompleted(IStorage*) {
    return S_OK;
}
HRESULT ControlObject::HandsOffStorage() {
    return S_OK;
}

// --- IQuickActivate ---------------------------------------------------------------

HRESULT ControlObject::QuickActivate(QACONTAINER* container, QACONTROL* control) {
    if (!container || !control) return E_POINTER;
    // Larger structures are accepted, as only the fields of the known size are used.
    if (container->cbSize < sizeof(QACONTAINER) || control->cbSize < sizeof(QACONTROL))
        return E_INVALIDARG;
    // A null site here clears the one held, while a null advise sink on the next line leaves the
    // present view sink in place.
    SetClientSite(container->pClientSite);
    if (container->pAdviseSink) SetAdvise(DVASPECT_CONTENT, 0, container->pAdviseSink);
    control->dwMiscStatus = kMiscStatus;
    GetViewStatus(&control->dwViewStatus);
    // Cookies start at 0, meaning not connected, and a successful Advise below replaces them.
    control->dwEventCookie = 0;
    control->dwPropNotifyCookie = 0;
    control->dwPointerActivationPolicy = 0;
    IConnectionPointContainer* points = nullptr;
    // Asked of the controlling unknown, since the connection points belong to the owner and not to
    // this class.
    if (FAILED(m_controlling->QueryInterface(IID_IConnectionPointContainer,
                                             reinterpret_cast<void**>(&points))) ||
        !points) {
        return S_OK;  // a class without events
    }
    // Connects one sink if there is a sink and a matching point. A failure is not passed on: the
    // cookie stays 0 and QuickActivate still gives S_OK, so the container must look at the
    // cookies.
    auto connect = [points](const IID& iid, IUnknown* sink, DWORD* cookie) {
        IConnectionPoint* point = nullptr;
        if (!sink || FAILED(points->FindConnectionPoint(iid, &point)) || !point) return;
        point->Advise(sink, cookie);
        point->Release();
    };
    if (m_defaultSource)
        connect(*m_defaultSource, container->pUnkEventSink, &control->dwEventCookie);
    connect(IID_IPropertyNotifySink, container->pPropertyNotifySink, &control->dwPropNotifyCookie);
    points->Release();
    return S_OK;
}

HRESULT ControlObject::SetContentExtent(LPSIZEL size) {
    return SetExtent(DVASPECT_CONTENT, size);
}

HRESULT ControlObject::GetContentExtent(LPSIZEL size) {
    return GetExtent(DVASPECT_CONTENT, size);
}

// --- IDataObject: no formats ----------------------------------------------------------

HRESULT ControlObject::GetData(FORMATETC*, STGMEDIUM*) {
    return DV_E_FORMATETC;
}
HRESULT ControlObject::GetDataHere(FORMATETC*, STGMEDIUM*) {
    return DV_E_FORMATETC;
}
HRESULT ControlObject::QueryGetData(FORMATETC*) {
    return DV_E_FORMATETC;
}

HRESULT ControlObject::GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) {
    // The target device pointer is cleared even though the call fails, so a caller that frees it
    // does not act on a stray value.
    if (out) out->ptd = nullptr;
    return E_NOTIMPL;
}

HRESULT ControlObject::SetData(FORMATETC*, STGMEDIUM*, BOOL) {
    return E_NOTIMPL;
}

HRESULT ControlObject::EnumFormatEtc(DWORD, IEnumFORMATETC** formats) {
    if (formats) *formats = nullptr;
    return E_NOTIMPL;
}

HRESULT ControlObject::DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD* connection) {
    if (connection) *connection = 0;
    return OLE_E_ADVISENOTSUPPORTED;
}

HRESULT ControlObject::DUnadvise(DWORD) {
    return OLE_E_ADVISENOTSUPPORTED;
}

HRESULT ControlObject::EnumDAdvise(IEnumSTATDATA** advise) {
    if (advise) *advise = nullptr;
    return OLE_E_ADVISENOTSUPPORTED;
}

// --- ISpecifyPropertyPages --------------------------------------------------------

HRESULT ControlObject::GetPages(CAUUID* pages) {
    if (!pages) return E_POINTER;
    // An empty list is a success here: no array is allocated, so the caller has nothing to free.
    pages->cElems = 0;
    pages->pElems = nullptr;
    return S_OK;
}

// --- IProvideClassInfo2 -----------------------------------------------------------

HRESULT ControlObject::GetClassInfo(ITypeInfo** typeInfo) {
    if (!typeInfo) return E_POINTER;
    *typeInfo = nullptr;
    ITypeLib* library = nullptr;
    HRESULT hr = moduleTypeLibrary(&library);
    if (FAILED(hr)) return hr;
    // A class id missing from the library comes back as this call's error. The library reference
    // is released either way.
    hr = library->GetTypeInfoOfGuid(m_clsid, typeInfo);
    library->Release();
    return hr;
}

HRESULT ControlObject::GetGUID(DWORD kind, GUID* guid) {
    if (!guid) return E_POINTER;
    // There are three outcomes: the default source id when the class has one, E_FAIL when it has
    // none, and E_INVALIDARG for any other kind. Both failures set the result to GUID_NULL.
    if (kind == GUIDKIND_DEFAULT_SOURCE_DISP_IID && m_defaultSource) {
        *guid = *m_defaultSource;
        return S_OK;
    }
    *guid = GUID_NULL;
    return kind == GUIDKIND_DEFAULT_SOURCE_DISP_IID ? E_FAIL : E_INVALIDARG;
}
