// The type library embedded in the module, loaded once per process.
#include "com/module_type_library.h"

#include <oleauto.h>
#include <windows.h>

namespace {

ITypeLib* load() {
    HMODULE module = nullptr;
    if (!GetModuleHandleExW(
            GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
            reinterpret_cast<LPCWSTR>(&moduleTypeLibrary), &module)) {
        return nullptr;
    }
    wchar_t path[MAX_PATH + 1];
    const DWORD length = GetModuleFileNameW(module, path, MAX_PATH + 1);
    if (length == 0 || length > MAX_PATH) return nullptr;
    ITypeLib* library = nullptr;
    return SUCCEEDED(LoadTypeLibEx(path, REGKIND_NONE, &library)) ? library : nullptr;
}

}  // namespace

HRESULT moduleTypeLibrary(ITypeLib** library) {
    if (!library) return E_POINTER;
    // Loaded on first use (a function's static is initialised once, whatever
    // the threads) and kept while the process lives: the objects' dispatch
    // needs it on every call, and OLE Automation reads it from the file, not
    // from this module's memory.
    static ITypeLib* const loaded = load();
    *library = loaded;
    if (!loaded) return TYPE_E_CANTLOADLIBRARY;
    loaded->AddRef();
    return S_OK;
}
