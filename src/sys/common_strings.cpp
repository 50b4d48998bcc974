#include "sys/common_strings.h"

#include "sys/hash_map.h"
#include "sys/os_mutex.h"
#include "sys/ref_counted_object.h"

namespace {
OsMutex& registryMutex() {
    static OsMutex* m = new OsMutex();  // never destroyed: used until exit
    return *m;
}
}  // namespace

CommonStrings::CommonStrings() : m_map(new HashMap(100)) {
    // Documents may carry very many distinct tag names: let the registry grow.
    m_map->enableGrowth();
}

CommonStrings::~CommonStrings() { delete m_map; }

CommonStrings& CommonStrings::instance() {
    // Lives until the process ends; tags may be released by static objects.
    static CommonStrings* registry = new CommonStrings();
    return *registry;
}

const char* CommonStrings::intern(const char* text) {
    if (!text) text = "";
    std::lock_guard<OsMutex> lock(registryMutex());
    OrvalexObject* value = nullptr;
    const char* own = m_map->findWithName(text, &value);
    if (!own) {
        RefCountedMarker* marker = new RefCountedMarker();
        try {
            m_map->put(text, marker);
        } catch (...) {
            // A failed put leaves the marker with us unless its entry went in.
            if (m_map->find(text) != marker) delete marker;
            throw;
        }
        own = m_map->findWithName(text, &value);
    }
    static_cast<RefCountedMarker*>(value)->addRef();
    return own;
}

void CommonStrings::release(const char* text) {
    if (!text) return;
    std::lock_guard<OsMutex> lock(registryMutex());
    OrvalexObject* value = nullptr;
    if (!m_map->findWithName(text, &value)) return;
    RefCountedMarker* marker = static_cast<RefCountedMarker*>(value);
    if (marker->refCount() < 2) {
        m_map->remove(text);
    } else {
        marker->decRef();
    }
}

int32_t CommonStrings::userCount(const char* text) const {
    std::lock_guard<OsMutex> lock(registryMutex());
    OrvalexObject* value = m_map->find(text ? text : "");
    return value ? static_cast<RefCountedMarker*>(value)->refCount() : 0;
}
