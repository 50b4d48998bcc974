// The library's four entry points (DllGetClassObject, DllCanUnloadNow,
// DllRegisterServer, DllUnregisterServer) and its process attach and detach.
// Only this file is built into liborvalexxml.so beside the component's core;
// exports.map keeps every other symbol inside the library.
#include <olectl.h>
#include <windows.h>

#include <atomic>

#include "com/class_factory.h"
#include "com/com_module.h"
#include "com/registration.h"
#include "text/string_buffer.h"

namespace {

HINSTANCE g_module = nullptr;
std::atomic<bool> g_initialised{false};

std::basic_string<OLECHAR> modulePath() {
    OLECHAR path[4096];
    const DWORD length = GetModuleFileNameW(g_module, path, 4096);
    if (length == 0 || length >= 4096) return std::basic_string<OLECHAR>();
    return std::basic_string<OLECHAR>(path, length);
}

}  // namespace

// Process attach initialises the module; the library wants no thread notifications.
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        g_module = instance;
        DisableThreadLibraryCalls(instance);
        g_initialised = true;
    } else if (reason == DLL_PROCESS_DETACH) {
        g_initialised = false;
    }
    return TRUE;
}

#ifndef _WIN32
// Without a DllMain on Linux, the loader's constructor and destructor hooks
// stand for process attach and detach.
namespace {
__attribute__((constructor)) void processAttach() {
    HMODULE self = nullptr;
    GetModuleHandleExW(
        GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
        reinterpret_cast<LPCWSTR>(&g_module), &self);
    DllMain(self, DLL_PROCESS_ATTACH, nullptr);
}
__attribute__((destructor)) void processDetach() {
    DllMain(g_module, DLL_PROCESS_DETACH, nullptr);
}
}  // namespace
#endif

STDAPI DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv) {
    return ClassFactory::getClassObject(rclsid, riid, ppv);
}

STDAPI DllCanUnloadNow(void) {
    if (ComModule::liveObjects() > 0 || ComModule::serverLocks() > 0) return S_FALSE;
    StringBuffer::releaseBlockPool();
    return S_OK;
}

STDAPI DllRegisterServer(void) {
    const std::basic_string<OLECHAR> path = modulePath();
    if (path.empty()) return SELFREG_E_CLASS;
    return Registration::registerServer(path);
}

STDAPI DllUnregisterServer(void) {
    if (!g_initialised) return E_INVALIDARG;
    return Registration::unregisterServer();
}
