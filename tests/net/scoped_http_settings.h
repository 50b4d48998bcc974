// ScopedHttpSettings: installs HTTP client settings for one test (short time
// limits, a test authority to trust) and puts the previous ones back. Test
// posts go straight to the loopback servers, never through a proxy that the
// machine's environment may name.
#pragma once

#include <cstdlib>

#include "net/http_client_settings.h"

class ScopedHttpSettings {
  public:
    explicit ScopedHttpSettings(const HttpClientSettings& settings)
        : m_previous(HttpClientSettings::replace(settings)) {
        setenv("no_proxy", "*", 1);
    }
    ScopedHttpSettings(const ScopedHttpSettings&) = delete;
    ScopedHttpSettings& operator=(const ScopedHttpSettings&) = delete;
    ~ScopedHttpSettings() { HttpClientSettings::replace(m_previous); }

  private:
    HttpClientSettings m_previous;
};
