// RegistryScope: points the platform's registry stand-in at a file of the
// test's own (ORVALEX_REGISTRY) for the scope's life, then restores the
// variable. The file lives in a temporary directory removed afterwards.
#pragma once

#include <cstdlib>
#include <string>

#include "support/temp_dir.h"

class RegistryScope {
  public:
    RegistryScope() {
        const char* old = std::getenv("ORVALEX_REGISTRY");
        m_hadOld = old != nullptr;
        if (old) m_old = old;
        use(m_dir.file("registry.txt"));
    }
    ~RegistryScope() {
        if (m_hadOld) {
            setenv("ORVALEX_REGISTRY", m_old.c_str(), 1);
        } else {
            unsetenv("ORVALEX_REGISTRY");
        }
    }
    RegistryScope(const RegistryScope&) = delete;
    RegistryScope& operator=(const RegistryScope&) = delete;

    void use(const std::string& path) {
        m_path = path;
        setenv("ORVALEX_REGISTRY", path.c_str(), 1);
    }
    const std::string& path() const { return m_path; }
    const TempDir& dir() const { return m_dir; }
    std::string text() const { return TempDir::read(m_path); }

  private:
    TempDir m_dir;
    std::string m_path;
    std::string m_old;
    bool m_hadOld = false;
};
