// Enumerators of connections and connection points.
#include "com/connection_point_enumerators.h"

#include <new>
#include <utility>

#include "com/com_module.h"

namespace {

// Next over a vector: copies up to count items (each with a reference).
template <class Item, class Give>
HRESULT nextOf(const std::vector<Item>& items, size_t& position, ULONG count, ULONG* fetched,
               Give give) {
    // A count of 0 with a null fetched is refused too, since only 1 is exempt.
    if (count != 1 && !fetched)
        return E_POINTER;  // as Windows: fetched may be null only for one item
    // Copying stops at count or at the end of the items, whichever comes first. With 2 items,
    // position 0 and count 3, done and position both end at 2 and the result is S_FALSE; a count
    // of 0 with a valid fetched gives S_OK.
    ULONG done = 0;
    while (done < count && position < items.size()) give(done++, items[position++]);
    if (fetched) *fetched = done;
    return done == count ? S_OK : S_FALSE;
}

HRESULT skipOf(size_t size, size_t& position, ULONG count) {
    // The position never passes size, so this subtraction cannot wrap below zero.
    const size_t left = size - position;
    // Going past the end stops at the end: with 5 items and position 3, a count of 2 moves to 5
    // and gives S_OK, while a count of 3 also moves to 5 but gives S_FALSE.
    if (count > left) {
        position = size;
        return S_FALSE;
    }
    position += count;
    return S_OK;
}

}  // namespace

// --- Connections --------------------------------------------------------------------

EnumConnectionsObject* EnumConnectionsObject::create(std::vector<CONNECTDATA> connections,
                                                     size_t position) {
    // With nothrow, a failed allocation gives null before the constructor runs, so no sink has
    // been counted yet.
    return new (std::nothrow) EnumConnectionsObject(std::move(connections), position);
}

EnumConnectionsObject::EnumConnectionsObject(std::vector<CONNECTDATA> connections, size_t position)
    : m_items(std::move(connections)), m_position(position) {
    // Each item is held for the enumerator's lifetime, so a sink unadvised in the meantime stays
    // valid for Next.
    for (CONNECTDATA& c : m_items) c.pUnk->AddRef();
    ComModule::objectCreated();
}

EnumConnectionsObject::~EnumConnectionsObject() {
    // Matches the constructor's AddRef item by item, which works because m_items does not change
    // in between.
    for (CONNECTDATA& c : m_items) c.pUnk->Release();
    ComModule::objectDestroyed();
}

HRESULT EnumConnectionsObject::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_IEnumConnections))
        return E_NOINTERFACE;
    *ppv = static_cast<IEnumConnections*>(this);
    AddRef();
    return S_OK;
}

ULONG EnumConnectionsObject::AddRef() {
    return ++m_refs;
}

ULONG EnumConnectionsObject::Release() {
    const ULONG left = --m_refs;
    if (left == 0) delete this;
    return left;
}

HRESULT EnumConnectionsObject::Next(ULONG count, LPCONNECTDATA out, ULONG* fetched) {
    if (!out) return E_POINTER;
    return nextOf(m_items, m_position, count, fetched, [out](ULONG i, const CONNECTDATA& c) {
        // The caller owns this reference and must release it; the enumerator keeps its own.
        c.pUnk->AddRef();
        out[i] = c;
    });
}

HRESULT EnumConnectionsObject::Skip(ULONG count) {
    return skipOf(m_items.size(), m_position, count);
}

HRESULT EnumConnectionsObject::Reset() {
    m_position = 0;
    return S_OK;
}

HRESULT EnumConnectionsObject::Clone(IEnumConnections** copy) {
    if (!copy) return E_POINTER;
    // Two allocations can fail here: copying m_items throws bad_alloc, while a failed object
    // allocation comes back as null. Both end as E_OUTOFMEMORY with a null copy. The clone starts
    // at the current position and then moves independently.
    try {
        *copy = create(m_items, m_position);
    } catch (const std::bad_alloc&) {
        *copy = nullptr;
    }
    return *copy ? S_OK : E_OUTOFMEMORY;
}

// --- Connection points --------------------------------------------------------------

EnumConnectionPointsObject* EnumConnectionPointsObject::create(
    std::vector<IConnectionPoint*> points, size_t position) {
    return new (std::nothrow) EnumConnectionPointsObject(std::move(points), position);
}

EnumConnectionPointsObject::EnumConnectionPointsObject(std::vector<IConnectionPoint*> points,
                                                       size_t position)
    : m_items(std::move(points)), m_position(position) {
    // For the two points of a container this adds two references to the same controlling unknown,
    // given back in the destructor.
    for (IConnectionPoint* p : m_items) p->AddRef();
    ComModule::objectCreated();
}

EnumConnectionPointsObject::~EnumConnectionPointsObject() {
    for (IConnectionPoint* p : m_items) p->Release();
    ComModule::objectDestroyed();
}

HRESULT EnumConnectionPointsObject::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_IEnumConnectionPoints))
        return E_NOINTERFACE;
    *ppv = static_cast<IEnumConnectionPoints*>(this);
    AddRef();
    return S_OK;
}

ULONG EnumConnectionPointsObject::AddRef() {
    return ++m_refs;
}

ULONG EnumConnectionPointsObject::Release() {
    const ULONG left = --m_refs;
    if (left == 0) delete this;
    return left;
}

HRESULT EnumConnectionPointsObject::Next(ULONG count, LPCONNECTIONPOINT* out, ULONG* fetched) {
    if (!out) return E_POINTER;
    return nextOf(m_items, m_position, count, fetched, [out](ULONG i, IConnectionPoint* p) {
        // Counted before the pointer is handed over, for the caller to release.
        p->AddRef();
        out[i] = p;
    });
}

HRESULT EnumConnectionPointsObject::Skip(ULONG count) {
    return skipOf(m_items.size(), m_position, count);
}

HRESULT EnumConnectionPointsObject::Reset() {
    m_position = 0;
    return S_OK;
}

HRESULT EnumConnectionPointsObject::Clone(IEnumConnectionPoints** copy) {
    if (!copy) return E_POINTER;
    // The clone counts the points again, so original and copy can be released in either order.
    try {
        *copy = create(m_items, m_position);
    } catch (const std::bad_alloc&) {
        *copy = nullptr;
    }
    return *copy ? S_OK : E_OUTOFMEMORY;
}
