// EventSinks: the sinks connected to one outgoing dispinterface of an object,
// in connection order, each under the cookie it was advised with. Firing an
// event calls Invoke on every sink and ignores the results.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

class EventSinks {
  public:
    EventSinks() = default;
    EventSinks(const EventSinks&) = delete;
    EventSinks& operator=(const EventSinks&) = delete;
    ~EventSinks();

    // Holds a reference on sink; returns its cookie (never 0), or 0 for null.
    DWORD advise(IDispatch* sink);
    // False when no sink has that cookie.
    bool unadvise(DWORD cookie);
    size_t count() const { return m_sinks.size(); }
    IDispatch* sinkAt(size_t i) const { return m_sinks[i].sink; }
    DWORD cookieAt(size_t i) const { return m_sinks[i].cookie; }

    // Calls Invoke(dispid) with one VT_I4 argument on every sink.
    void fireLong(DISPID dispid, LONG value);

  private:
    struct Entry {
        DWORD cookie;
        IDispatch* sink;
    };
    std::vector<Entry> m_sinks;
    DWORD m_nextCookie = 1;
};
