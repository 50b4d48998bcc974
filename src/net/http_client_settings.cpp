#include "net/http_client_settings.h"

#include <mutex>

namespace {
std::mutex& settingsLock() {
    static std::mutex lock;
    return lock;
}

HttpClientSettings& installed() {
    static HttpClientSettings settings;
    return settings;
}
}  // namespace

HttpClientSettings HttpClientSettings::current() {
    std::lock_guard<std::mutex> hold(settingsLock());
    return installed();
}

HttpClientSettings HttpClientSettings::replace(const HttpClientSettings& settings) {
    std::lock_guard<std::mutex> hold(settingsLock());
    HttpClientSettings old = installed();
    installed() = settings;
    return old;
}
