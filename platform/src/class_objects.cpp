// Object creation through the registry: CLSIDFromProgID, ProgIDFromCLSID,
// CoGetClassObject, CoCreateInstance, and the table of server libraries
// loaded for them (CoFreeUnusedLibraries).
#include <objbase.h>
#include <windows.h>
#include <winreg.h>

#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "com_runtime_internal.h"

namespace {

// One loaded server DLL with the two entry points looked up in it. Each entry in the table stands
// for exactly one outstanding LoadLibraryW, which CoFreeUnusedLibraries gives back with one
// FreeLibrary.
struct ServerLibrary {
    HMODULE module;
    LPFNGETCLASSOBJECT getClassObject;
    LPFNCANUNLOADNOW canUnloadNow;  // may be null: such a library stays loaded
};

// Guards the table; recursive because a library's entry points may create
// objects of other servers while they run.
std::recursive_mutex g_lock;
std::vector<ServerLibrary>& libraries() {
    // Allocated once and never deleted, so no destructor runs at exit and the table stays usable
    // for calls made during static destruction. Callers hold g_lock while they use the reference.
    static std::vector<ServerLibrary>* table = new std::vector<ServerLibrary>();
    return *table;
}

// The default value of HKEY_CLASSES_ROOT\path as text; false when missing,
// not a string or empty.
bool readDefault(const std::u16string& path, std::u16string& out) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return false;
    }
    DWORD type = 0, size = 0;
    // The first query asks only for type and size. Sizes are in bytes, so the minimum of 2 is one
    // UTF-16 unit.
    bool ok = RegQueryValueExW(key, nullptr, nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
              (type == REG_SZ || type == REG_EXPAND_SZ) && size >= 2;
    if (ok) {
        std::u16string text(size / 2, u'\0');
        ok = RegQueryValueExW(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(&text[0]),
                              &size) == ERROR_SUCCESS;
        // The stored NUL is counted in size: "A" arrives as 4 bytes, makes two units and is
        // trimmed to one. A value holding only a NUL ends up empty and counts as missing.
        text.resize(size / 2);
        while (!text.empty() && text.back() == 0) text.pop_back();
        out = text;
        ok = ok && !out.empty();
    }
    RegCloseKey(key);
    return ok;
}

std::u16string clsidText(REFCLSID clsid) {
    // The braced text form is 38 characters plus a NUL, so 40 is enough.
    OLECHAR text[40];
    StringFromGUID2(clsid, text, 40);
    return text;
}

// An export as the function type it has (through void(*)(), the cast GCC
// accepts between unrelated function types).
template <class Function>
Function exportOf(HMODULE module, const char* name) {
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

// The registered library's entry point, loading the library on first use.
HRESULT classObjectFunction(REFCLSID rclsid, LPFNGETCLASSOBJECT* out) {
    // The CLSID's InprocServer32 default value gives the path. A missing or empty value means the
    // class is not registered.
    std::u16string path;
    if (!readDefault(u"CLSID\\" + clsidText(rclsid) + u"\\InprocServer32", path)) {
        return REGDB_E_CLASSNOTREG;
    }
    HMODULE module = LoadLibraryW(path.c_str());
    if (!module) return HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND);
    std::lock_guard<std::recursive_mutex> hold(g_lock);
    for (const ServerLibrary& library : libraries()) {
        if (library.module == module) {  // loaded before: keep one load only
            // LoadLibraryW counts every load, so the extra one is given back here and the table's
            // own load keeps the module in memory.
            FreeLibrary(module);
            *out = library.getClassObject;
            return S_OK;
        }
    }
    auto get = exportOf<LPFNGETCLASSOBJECT>(module, "DllGetClassObject");
    if (!get) {
        FreeLibrary(module);
        return CO_E_ERRORINDLL;
    }
    auto canUnload = exportOf<LPFNCANUNLOADNOW>(module, "DllCanUnloadNow");
    // Growing the table can throw. The exception is turned into an HRESULT here, before it can
    // reach the extern "C" callers, and the load is undone because no entry would own it.
    try {
        libraries().push_back(ServerLibrary{module, get, canUnload});
    } catch (const std::bad_alloc&) {
        FreeLibrary(module);
        return E_OUTOFMEMORY;
    }
    *out = get;
    return S_OK;
}

}  // namespace

extern "C" {

HRESULT CLSIDFromProgID(LPCOLESTR lpszProgID, LPCLSID lpclsid) {
    if (!lpszProgID || !lpclsid) return E_INVALIDARG;
    *lpclsid = GUID_NULL;
    std::u16string text;
    // The empty name is tested first, since it would otherwise produce a path that starts with a
    // backslash.
    if (!*lpszProgID || !readDefault(std::u16string(lpszProgID) + u"\\CLSID", text)) {
        return CO_E_CLASSSTRING;
    }
    if (CLSIDFromString(text.c_str(), lpclsid) != S_OK) {
        *lpclsid = GUID_NULL;
        return CO_E_CLASSSTRING;
    }
    return S_OK;
}

HRESULT ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* lplpszProgID) {
    if (!lplpszProgID) return E_INVALIDARG;
    *lplpszProgID = nullptr;
    std::u16string text;
    if (!readDefault(u"CLSID\\" + clsidText(clsid) + u"\\ProgID", text)) return REGDB_E_CLASSNOTREG;
    // One extra OLECHAR for the NUL, which text.copy does not write. The caller owns the block and
    // frees it with CoTaskMemFree.
    auto* copy = static_cast<LPOLESTR>(CoTaskMemAlloc((text.size() + 1) * sizeof(OLECHAR)));
    if (!copy) return E_OUTOFMEMORY;
    text.copy(copy, text.size());
    copy[text.size()] = 0;
    *lplpszProgID = copy;
    return S_OK;
}

HRESULT CoGetClassObject(REFCLSID rclsid, DWORD dwClsContext, COSERVERINFO* pServerInfo,
                         REFIID riid, LPVOID* ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (pServerInfo) return E_INVALIDARG;
    if (!orvalex::platform::comInitializedOnThisThread()) return CO_E_NOTINITIALIZED;
    // Other context bits may be set as well; only the in-process bit matters.
    if (!(dwClsContext & CLSCTX_INPROC_SERVER)) return REGDB_E_CLASSNOTREG;
    LPFNGETCLASSOBJECT get = nullptr;
    const HRESULT hr = classObjectFunction(rclsid, &get);
    if (FAILED(hr)) return hr;
    // g_lock was released when classObjectFunction returned, so the server's code runs here
    // without it.
    return get(rclsid, riid, ppv);
}

HRESULT CoCreateInstance(REFCLSID rclsid, LPUNKNOWN pUnkOuter, DWORD dwClsContext, REFIID riid,
                         LPVOID* ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    IClassFactory* factory = nullptr;
    HRESULT hr = CoGetClassObject(rclsid, dwClsContext, nullptr, IID_IClassFactory,
                                  reinterpret_cast<void**>(&factory));
    if (FAILED(hr)) return hr;
    // Covers a server that reports success but hands back no factory.
    if (!factory) return E_NOINTERFACE;
    hr = factory->CreateInstance(pUnkOuter, riid, ppv);
    // The factory is needed for this one call only and is released whether or not creation
    // succeeded.
    factory->Release();
    if (FAILED(hr)) *ppv = nullptr;
    return hr;
}

void CoFreeUnusedLibraries(void) {
    std::lock_guard<std::recursive_mutex> hold(g_lock);
    std::vector<ServerLibrary>& table = libraries();
    // The index moves on only when an entry stays: after erasing entry 0 of three, the old entry 1
    // sits at 0 and is tested next.
    for (size_t i = 0; i < table.size();) {
        if (table[i].canUnloadNow && table[i].canUnloadNow() == S_OK) {
            // The handle is copied out because erase destroys the entry. The entry goes before the
            // module is freed, so the table never holds pointers into unloaded code.
            HMODULE module = table[i].module;
            table.erase(table.begin() + static_cast<std::ptrdiff_t>(i));
            FreeLibrary(module);
        } else {
            ++i;
        }
    }
}

}  // extern "C"
