/*
 * Keeps a list of event sinks and calls each of them when an event fires. Every entry owns one
 * reference, taken in advise and given back by unadvise or the destructor.
 */
#include "com/event_sinks.h"

#include <oleauto.h>

EventSinks::~EventSinks() {
    for (Entry& e : m_sinks) e.sink->Release();
}

DWORD EventSinks::advise(IDispatch* sink) {
    if (!sink) return 0;
    // Stored before AddRef, so a push_back that throws leaves no stray reference.
    m_sinks.push_back(Entry{m_nextCookie, sink});
    sink->AddRef();
    return m_nextCookie++;
}

bool EventSinks::unadvise(DWORD cookie) {
    for (size_t i = 0; i < m_sinks.size(); ++i) {
        if (m_sinks[i].cookie == cookie) {
            IDispatch* sink = m_sinks[i].sink;
            // Erased before Release, which may run the sink's own code and reenter this object.
            m_sinks.erase(m_sinks.begin() + static_cast<std::ptrdiff_t>(i));
            sink->Release();
            return true;
        }
    }
    return false;
}

void EventSinks::fireLong(DISPID dispid, LONG value) {
    // A copy with references held: a sink may unadvise itself while called.
    std::vector<Entry> sinks = m_sinks;
    for (Entry& e : sinks) e.sink->AddRef();
    for (Entry& e : sinks) {
        VARIANTARG arg;
        VariantInit(&arg);
        arg.vt = VT_I4;
        arg.lVal = value;
        DISPPARAMS params = {&arg, nullptr, 1, 0};
        e.sink->Invoke(dispid, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr);
    }
    for (Entry& e : sinks) e.sink->Release();
}
