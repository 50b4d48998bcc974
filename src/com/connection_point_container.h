// ConnectionPointContainer: the IConnectionPointContainer of the node object,
// with its two connection points: the event dispinterface (whose sinks are
// the owner's EventSinks, fired in connection order) and IPropertyNotifySink
// (accepted and kept, never fired: no property is bindable). Part of its
// owner, which creates it on first use: its IUnknown is the owner's
// controlling unknown. FindConnectionPoint of another IID gives
// CONNECT_E_NOCONNECTION.
#pragma once

#include <ocidl.h>
#include <olectl.h>
#include <windows.h>

#include "com/connection_point.h"
#include "com/event_sinks.h"

class ConnectionPointContainer final : public IConnectionPointContainer {
  public:
    ConnectionPointContainer(IUnknown* controlling, REFIID eventIid, EventSinks& eventSinks);
    ConnectionPointContainer(const ConnectionPointContainer&) = delete;
    ConnectionPointContainer& operator=(const ConnectionPointContainer&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE EnumConnectionPoints(IEnumConnectionPoints** points) override;
    HRESULT STDMETHODCALLTYPE FindConnectionPoint(REFIID riid, IConnectionPoint** point) override;

  private:
    IUnknown* m_controlling;
    ConnectionPoint m_events;
    ConnectionPoint m_propertyNotify;
};
