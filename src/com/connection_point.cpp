// One connection point of an object.
#include "com/connection_point.h"

#include <new>

#include "com/connection_point_enumerators.h"

// Connects sinks to one outgoing interface and issues cookies for them, using one of two stores
// fixed at construction: the list behind dispatchSinks when given, otherwise m_sinks. Advise,
// Unadvise and EnumConnections branch on that pointer, so a cookie has meaning only in the store
// that issued it. AddRef and Release go to the controlling unknown, so a client holding the point
// keeps the whole owner alive. The controlling and container pointers are stored without a
// reference, as counting them would make the owner hold itself.
ConnectionPoint::ConnectionPoint(IUnknown* controlling, IConnectionPointContainer* container,
                                 REFIID iid, EventSinks* dispatchSinks)
    : m_controlling(controlling),
      m_container(container),
      m_iid(iid),
      m_dispatchSinks(dispatchSinks) {}

ConnectionPoint::~ConnectionPoint() {
    // Gives back the references Advise took for sinks still connected; those in a dispatchSinks
    // list are not touched.
    for (Entry& e : m_sinks) e.sink->Release();
}

HRESULT ConnectionPoint::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    // A connection point is a separate identity in COM: it answers only itself.
    if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_IConnectionPoint))
        return E_NOINTERFACE;
    *ppv = static_cast<IConnectionPoint*>(this);
    AddRef();
    return S_OK;
}

ULONG ConnectionPoint::AddRef() {
    return m_controlling->AddRef();
}

ULONG ConnectionPoint::Release() {
    return m_controlling->Release();
}

HRESULT ConnectionPoint::GetConnectionInterface(IID* iid) {
    if (!iid) return E_POINTER;
    *iid = m_iid;
    return S_OK;
}

HRESULT ConnectionPoint::GetConnectionPointContainer(IConnectionPointContainer** container) {
    if (!container) return E_POINTER;
    m_container->AddRef();
    *container = m_container;
    return S_OK;
}

HRESULT ConnectionPoint::Advise(IUnknown* sink, DWORD* cookie) {
    if (!cookie) return E_POINTER;
    *cookie = 0;
    if (!sink) return E_POINTER;
    IUnknown* typed = nullptr;
    // A successful query leaves a counted reference in typed, which each path below must release
    // or hand to m_sinks.
    if (FAILED(sink->QueryInterface(m_iid, reinterpret_cast<void**>(&typed))) || !typed) {
        typed = nullptr;
        if (!m_dispatchSinks ||
            FAILED(sink->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&typed))) ||
            !typed) {
            return CONNECT_E_CANNOTCONNECT;
        }
    }
    if (m_dispatchSinks) {
        // A dispinterface pointer is an IDispatch pointer.
        const DWORD given =
            m_dispatchSinks->advise(static_cast<IDispatch*>(static_cast<void*>(typed)));
        typed->Release();
        if (!given) return CONNECT_E_CANNOTCONNECT;
        *cookie = given;
        return S_OK;
    }
    try {
        // The cookie advances only after the entry is stored, so a failed Advise uses up no
        // number: the first success gives 1, the next 2.
        m_sinks.push_back(Entry{m_nextCookie, typed});
    } catch (const std::bad_alloc&) {
        typed->Release();
        return E_OUTOFMEMORY;
    }
    *cookie = m_nextCookie++;
    return S_OK;
}

HRESULT ConnectionPoint::Unadvise(DWORD cookie) {
    if (m_dispatchSinks) return m_dispatchSinks->unadvise(cookie) ? S_OK : CONNECT_E_NOCONNECTION;
    for (size_t i = 0; i < m_sinks.size(); ++i) {
        if (m_sinks[i].cookie == cookie) {
            IUnknown* sink = m_sinks[i].sink;
            // The entry leaves the list before Release, because releasing a sink can run client
            // code that calls back into this point.
            m_sinks.erase(m_sinks.begin() + static_cast<std::ptrdiff_t>(i));
            sink->Release();
            return S_OK;
        }
    }
    return CONNECT_E_NOCONNECTION;
}

HRESULT ConnectionPoint::EnumConnections(IEnumConnections** connections) {
    if (!connections) return E_POINTER;
    *connections = nullptr;
    std::vector<CONNECTDATA> snapshot;
    try {
        if (m_dispatchSinks) {
            for (size_t i = 0; i < m_dispatchSinks->count(); ++i) {
                snapshot.push_back(
                    CONNECTDATA{m_dispatchSinks->sinkAt(i), m_dispatchSinks->cookieAt(i)});
            }
        } else {
            // These are borrowed pointers; the enumerator adds its own references when it is made.
            for (const Entry& e : m_sinks) snapshot.push_back(CONNECTDATA{e.sink, e.cookie});
        }
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    *connections = EnumConnectionsObject::create(std::move(snapshot));
    return *connections ? S_OK : E_OUTOFMEMORY;
}
