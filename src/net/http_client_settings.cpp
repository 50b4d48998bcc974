/*
 * Keeps one settings object for the process, copied in and out under one lock.
 */
#include "net/http_client_settings.h"

#include "sys/os_mutex.h"

namespace {
// Constructed on first use, so other static initializers may call it.
OsMutex& settingsLock() {
    static OsMutex lock;
    return lock;
}

HttpClientSettings& installed() {
    static HttpClientSettings settings;
    return settings;
}
}  // namespace

HttpClientSettings HttpClientSettings::current() {
    std::lock_guard<OsMutex> hold(settingsLock());
    return installed();
}

HttpClientSettings HttpClientSettings::replace(const HttpClientSettings& settings) {
    std::lock_guard<OsMutex> hold(settingsLock());
    // Copied before the overwrite, under the same lock.
    HttpClientSettings old = installed();
    installed() = settings;
    return old;
}
