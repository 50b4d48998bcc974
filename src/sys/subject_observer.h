// Subject and Observer: weak links between objects by id. Each lives in a
// process-wide registry (id -> live object) while it exists. An observer
// attached to a subject is told, through subjectGone(), when the subject dies,
// and clears its pointer to it there; a dying observer takes itself off the
// lists of the subjects it watched. The registries are guarded by one mutex.
#pragma once

#include <cstdint>

#include "sys/ext_int_array.h"

class Observer;

class Subject {
  public:
    Subject();
    Subject(const Subject&) = delete;
    Subject& operator=(const Subject&) = delete;
    virtual ~Subject();

    void attach(Observer* observer);
    uint32_t subjectId() const { return m_subjectId; }
    int32_t observerCount() const { return m_observerIds.getSize(); }

  protected:
    int32_t m_notifyArg = 0;  // passed to subjectGone(); derived classes may set it

  private:
    friend class Observer;
    uint32_t m_subjectId;
    ExtIntArray m_observerIds;
};

class Observer {
  public:
    Observer();
    Observer(const Observer&) = delete;
    Observer& operator=(const Observer&) = delete;
    virtual ~Observer();
    virtual void hook() {}
    // The subject this observer watched is being destroyed.
    virtual void subjectGone(int32_t /*notifyArg*/) {}

    uint32_t observerId() const { return m_observerId; }
    int32_t subjectCount() const { return m_subjectIds.getSize(); }

  private:
    friend class Subject;
    uint32_t m_observerId;
    ExtIntArray m_subjectIds;
};
