// The node object's connection points.
#include "com/connection_point_container.h"

#include <new>

#include "com/connection_point_enumerators.h"

// Offers the object's two outgoing interfaces, the one named by eventIid and IPropertyNotifySink,
// by lookup or enumeration. Both points are members, so they live as long as this container, and
// all three share the controlling unknown's reference count. Passing eventSinks to the first point
// sends its connections to the owner's list, while the null given to the second makes it keep its
// own.
ConnectionPointContainer::ConnectionPointContainer(IUnknown* controlling, REFIID eventIid,
                                                   EventSinks& eventSinks)
    : m_controlling(controlling),
      m_events(controlling, this, eventIid, &eventSinks),
      m_propertyNotify(controlling, this, IID_IPropertyNotifySink, nullptr) {}

HRESULT ConnectionPointContainer::QueryInterface(REFIID riid, void** ppv) {
    return m_controlling->QueryInterface(riid, ppv);
}

ULONG ConnectionPointContainer::AddRef() {
    return m_controlling->AddRef();
}

ULONG ConnectionPointContainer::Release() {
    return m_controlling->Release();
}

HRESULT ConnectionPointContainer::EnumConnectionPoints(IEnumConnectionPoints** points) {
    if (!points) return E_POINTER;
    *points = nullptr;
    try {
        *points = EnumConnectionPointsObject::create({&m_events, &m_propertyNotify});
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    return *points ? S_OK : E_OUTOFMEMORY;
}

HRESULT ConnectionPointContainer::FindConnectionPoint(REFIID riid, IConnectionPoint** point) {
    if (!point) return E_POINTER;
    *point = nullptr;
    ConnectionPoint* found = nullptr;
    if (IsEqualIID(riid, m_events.iid()))
        found = &m_events;
    else if (IsEqualIID(riid, m_propertyNotify.iid()))
        found = &m_propertyNotify;
    if (!found) return CONNECT_E_NOCONNECTION;
    // This counts on the controlling unknown, so the caller's pointer keeps the whole object
    // alive.
    found->AddRef();
    *point = found;
    return S_OK;
}
