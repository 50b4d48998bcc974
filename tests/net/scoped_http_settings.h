// ScopedHttpSettings: installs HTTP client settings for one test (short time
// limits, a test authority to trust) and puts the previous ones back.
#pragma once

#include "net/http_client_settings.h"

class ScopedHttpSettings {
public:
    explicit ScopedHttpSettings(const HttpClientSettings& settings)
        : m_previous(HttpClientSettings::replace(settings)) {}
    ScopedHttpSettings(const ScopedHttpSettings&) = delete;
    ScopedHttpSettings& operator=(const ScopedHttpSettings&) = delete;
    ~ScopedHttpSettings() { HttpClientSettings::replace(m_previous); }

private:
    HttpClientSettings m_previous;
};
