/*
 * Finds the event connection point of a node object and advises the sink on it; a step that fails
 * returns early and leaves the connection unmade.
 */
#include "event_connection.h"

EventConnection::EventConnection(IOrvalexXml* node, IDispatch* sink) {
    IConnectionPointContainer* container = nullptr;
    if (FAILED(node->QueryInterface(IID_IConnectionPointContainer,
                                    reinterpret_cast<void**>(&container))) ||
        !container)
        return;
    IConnectionPoint* point = nullptr;
    HRESULT found = container->FindConnectionPoint(DIID__IOrvalexXmlEvents, &point);
    container->Release();
    if (FAILED(found) || !point) return;
    if (FAILED(point->Advise(sink, &m_cookie))) {
        point->Release();
        return;
    }
    // Kept only once Advise has succeeded, so the destructor never unadvises a cookie it was not
    // given.
    m_point = point;
}

EventConnection::~EventConnection() {
    if (!m_point) return;
    m_point->Unadvise(m_cookie);
    m_point->Release();
}
