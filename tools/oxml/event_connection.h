// EventConnection: a sink connected to a node object's _IOrvalexXmlEvents
// connection point (IConnectionPointContainer, FindConnectionPoint, Advise)
// for as long as the connection lives; it is unadvised when it goes. A
// connection that cannot be made leaves the object as it was: the events
// are a nicety for the tool, never a reason to fail.
#pragma once

#include <ocidl.h>

#include "OrvalexXml.h"

class EventConnection {
  public:
    EventConnection(IOrvalexXml* node, IDispatch* sink);
    ~EventConnection();
    EventConnection(const EventConnection&) = delete;
    EventConnection& operator=(const EventConnection&) = delete;

    bool connected() const { return m_point != nullptr; }

  private:
    IConnectionPoint* m_point = nullptr;
    DWORD m_cookie = 0;
};
