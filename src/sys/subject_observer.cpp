#include "sys/subject_observer.h"

#include <vector>

#include "sys/hash_table.h"
#include "sys/os_mutex.h"

namespace {
// The registries live until the process ends. The mutex is recursive because
// a subject-gone notification may destroy other subjects or observers.
struct Registries {
    OsRecursiveMutex mutex;
    HashTable subjects{1000};
    HashTable observers{1000};
    uint32_t nextSubjectId = 1;
    uint32_t nextObserverId = 1;
};

Registries& registries() {
    static Registries* r = new Registries();
    return *r;
}
}  // namespace

Subject::Subject() : m_observerIds(20, 20) {
    Registries& r = registries();
    std::lock_guard<OsRecursiveMutex> lock(r.mutex);
    m_subjectId = r.nextSubjectId++;
    r.subjects.put(m_subjectId, this);
}

Subject::~Subject() {
    Registries& r = registries();
    std::lock_guard<OsRecursiveMutex> lock(r.mutex);
    r.subjects.remove(m_subjectId);
    // Work on a copy: notifications may change the list. A vector has no fixed
    // limit, so every attached observer is told however many there are.
    std::vector<int32_t> ids(static_cast<size_t>(m_observerIds.getSize()));
    m_observerIds.copyTo(ids.data());
    for (int32_t id : ids) {
        Observer* observer = static_cast<Observer*>(r.observers.find(static_cast<uint32_t>(id)));
        if (!observer) continue;
        observer->subjectGone(m_notifyArg);
        // The notification may have destroyed the observer.
        observer = static_cast<Observer*>(r.observers.find(static_cast<uint32_t>(id)));
        if (observer) observer->m_subjectIds.removeValue(static_cast<int32_t>(m_subjectId));
    }
}

void Subject::attach(Observer* observer) {
    if (!observer) return;
    std::lock_guard<OsRecursiveMutex> lock(registries().mutex);
    int32_t oid = static_cast<int32_t>(observer->m_observerId);
    if (m_observerIds.indexOf(oid) >= 0) return;
    m_observerIds.append(oid);
    observer->m_subjectIds.append(static_cast<int32_t>(m_subjectId));
}

Observer::Observer() : m_subjectIds(20, 20) {
    Registries& r = registries();
    std::lock_guard<OsRecursiveMutex> lock(r.mutex);
    m_observerId = r.nextObserverId++;
    r.observers.put(m_observerId, this);
}

Observer::~Observer() {
    Registries& r = registries();
    std::lock_guard<OsRecursiveMutex> lock(r.mutex);
    r.observers.remove(m_observerId);
    for (int32_t i = 0; i < m_subjectIds.getSize(); ++i) {
        Subject* subject =
            static_cast<Subject*>(r.subjects.find(static_cast<uint32_t>(m_subjectIds.valueAt(i))));
        if (subject) subject->m_observerIds.removeValue(static_cast<int32_t>(m_observerId));
    }
}
