// The enumerators a connection point and a connection point container hand
// out: EnumConnectionsObject (a snapshot of a point's connections, each sink
// held) and EnumConnectionPointsObject (a container's points, each held,
// which keeps the container's object alive). Both are objects of the server
// of their own (counted as live objects) with the usual Next / Skip / Reset /
// Clone: Next gives S_FALSE when it returns fewer than asked for.
#pragma once

#include <ocidl.h>
#include <windows.h>

#include <atomic>
#include <vector>

class EnumConnectionsObject final : public IEnumConnections {
  public:
    // Takes the snapshot (it adds its own references); null when out of memory.
    static EnumConnectionsObject* create(std::vector<CONNECTDATA> connections, size_t position = 0);

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE Next(ULONG count, LPCONNECTDATA out, ULONG* fetched) override;
    HRESULT STDMETHODCALLTYPE Skip(ULONG count) override;
    HRESULT STDMETHODCALLTYPE Reset() override;
    HRESULT STDMETHODCALLTYPE Clone(IEnumConnections** copy) override;

  private:
    EnumConnectionsObject(std::vector<CONNECTDATA> connections, size_t position);
    ~EnumConnectionsObject();

    std::atomic<ULONG> m_refs{1};
    std::vector<CONNECTDATA> m_items;
    size_t m_position;
};

class EnumConnectionPointsObject final : public IEnumConnectionPoints {
  public:
    static EnumConnectionPointsObject* create(std::vector<IConnectionPoint*> points,
                                              size_t position = 0);

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE Next(ULONG count, LPCONNECTIONPOINT* out, ULONG* fetched) override;
    HRESULT STDMETHODCALLTYPE Skip(ULONG count) override;
    HRESULT STDMETHODCALLTYPE Reset() override;
    HRESULT STDMETHODCALLTYPE Clone(IEnumConnectionPoints** copy) override;

  private:
    EnumConnectionPointsObject(std::vector<IConnectionPoint*> points, size_t position);
    ~EnumConnectionPointsObject();

    std::atomic<ULONG> m_refs{1};
    std::vector<IConnectionPoint*> m_items;
    size_t m_position;
};
