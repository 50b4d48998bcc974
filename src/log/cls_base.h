// ClsBase: the base of the component objects (the zip container, its entry
// handles, the password-based encryption object). Each object carries its own
// activity log, which it discards with itself; every operation enters a
// context named after itself in that log, records why it failed, and leaves
// the context again (Context does the entering and leaving).
#pragma once

#include "log/logger.h"

class ClsBase {
  public:
    ClsBase() = default;
    ClsBase(const ClsBase&) = delete;
    ClsBase& operator=(const ClsBase&) = delete;
    virtual ~ClsBase();

    Logger& log() { return m_log; }
    const Logger& log() const { return m_log; }

  protected:
    // Enters a log context for one operation and leaves it at scope end.
    class Context {
      public:
        Context(ClsBase& owner, const char* operation) : m_log(owner.m_log) {
            m_log.enterContext(operation, true);
        }
        Context(const Context&) = delete;
        Context& operator=(const Context&) = delete;
        ~Context() { m_log.leaveContext(); }

      private:
        Logger& m_log;
    };

    Logger m_log;
};
