// ConnectionPoint: one outgoing interface of an object and the sinks
// connected to it, in connection order. For a dispinterface the sinks live
// in the owner's EventSinks (which the owner fires through); for another
// interface (IPropertyNotifySink) the point keeps them itself.
//
// Promises: Advise asks the sink for the point's interface (for a
// dispinterface, IDispatch will do) and gives CONNECT_E_CANNOTCONNECT when it
// has neither; cookies are never 0; Unadvise of an unknown cookie gives
// CONNECT_E_NOCONNECTION; EnumConnections enumerates a snapshot. The point is
// part of its owner: its IUnknown is the owner's controlling unknown.
#pragma once

#include <ocidl.h>
#include <olectl.h>
#include <windows.h>

#include <vector>

#include "com/event_sinks.h"

class ConnectionPoint final : public IConnectionPoint {
  public:
    // dispatchSinks: the list behind a dispinterface point, or null.
    ConnectionPoint(IUnknown* controlling, IConnectionPointContainer* container, REFIID iid,
                    EventSinks* dispatchSinks);
    ConnectionPoint(const ConnectionPoint&) = delete;
    ConnectionPoint& operator=(const ConnectionPoint&) = delete;
    ~ConnectionPoint();

    const IID& iid() const { return m_iid; }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    HRESULT STDMETHODCALLTYPE GetConnectionInterface(IID* iid) override;
    HRESULT STDMETHODCALLTYPE
    GetConnectionPointContainer(IConnectionPointContainer** container) override;
    HRESULT STDMETHODCALLTYPE Advise(IUnknown* sink, DWORD* cookie) override;
    HRESULT STDMETHODCALLTYPE Unadvise(DWORD cookie) override;
    HRESULT STDMETHODCALLTYPE EnumConnections(IEnumConnections** connections) override;

  private:
    struct Entry {
        DWORD cookie;
        IUnknown* sink;
    };

    IUnknown* m_controlling;
    IConnectionPointContainer* m_container;
    IID m_iid;
    EventSinks* m_dispatchSinks;
    std::vector<Entry> m_sinks;  // used when m_dispatchSinks is null
    DWORD m_nextCookie = 1;
};
