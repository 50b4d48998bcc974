// RegistryScope: points the platform's registry stand-in at files of the
// test's own for the scope's life: the user's registry (ORVALEX_REGISTRY) and
// the machine-wide one (ORVALEX_SYSTEM_REGISTRY, a file that does not exist
// unless the test writes it), then restores both variables. The files live
// in a temporary directory removed afterwards.
#pragma once

#include <cstdlib>
#include <string>

#include "support/temp_dir.h"

class RegistryScope {
  public:
    RegistryScope() : m_user("ORVALEX_REGISTRY"), m_machine("ORVALEX_SYSTEM_REGISTRY") {
        use(m_dir.file("registry.txt"));
        useMachine(m_dir.file("system-registry.txt"));
    }
    RegistryScope(const RegistryScope&) = delete;
    RegistryScope& operator=(const RegistryScope&) = delete;

    void use(const std::string& path) {
        m_path = path;
        setenv("ORVALEX_REGISTRY", path.c_str(), 1);
    }
    void useMachine(const std::string& path) {
        m_machinePath = path;
        setenv("ORVALEX_SYSTEM_REGISTRY", path.c_str(), 1);
    }
    const std::string& path() const { return m_path; }
    const std::string& machinePath() const { return m_machinePath; }
    const TempDir& dir() const { return m_dir; }
    std::string text() const { return TempDir::read(m_path); }

  private:
    // Restores one environment variable at scope end.
    class SavedVariable {
      public:
        explicit SavedVariable(const char* name) : m_name(name) {
            const char* old = std::getenv(name);
            m_hadOld = old != nullptr;
            if (old) m_old = old;
        }
        ~SavedVariable() {
            if (m_hadOld) {
                setenv(m_name, m_old.c_str(), 1);
            } else {
                unsetenv(m_name);
            }
        }
        SavedVariable(const SavedVariable&) = delete;
        SavedVariable& operator=(const SavedVariable&) = delete;

      private:
        const char* m_name;
        std::string m_old;
        bool m_hadOld = false;
    };

    SavedVariable m_user, m_machine;
    TempDir m_dir;
    std::string m_path, m_machinePath;
};
