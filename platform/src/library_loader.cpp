// LoadLibrary, GetProcAddress, FreeLibrary, GetModuleFileName and
// GetModuleHandleEx over the dynamic loader.
#include <dlfcn.h>
#include <link.h>
#include <stdlib.h>
#include <windows.h>

#include <climits>
#include <string>

namespace {

std::string utf8Of(LPCWSTR text) {
    if (!text) return std::string();
    // A length of -1 makes the count include the NUL, which pop_back() removes after the second
    // call. Two ASCII letters count as 3 bytes and end as a string of 2.
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) return std::string();
    std::string out(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, &out[0], bytes, nullptr, nullptr);
    out.pop_back();
    return out;
}

HMODULE moduleOf(void* handle) {
    // An HMODULE is the dlopen handle itself, so dlsym, dlclose and dlinfo take it unchanged.
    return static_cast<HMODULE>(handle);
}

// The absolute path of a loaded module; empty when unknown.
std::string pathOf(HMODULE module) {
    const char* name = nullptr;
    struct link_map* map = nullptr;
    if (module) {
        if (dlinfo(module, RTLD_DI_LINKMAP, &map) != 0 || !map) return std::string();
        name = map->l_name;
    }
    // Reached with a null module, and also with the program's own handle, whose link map has an
    // empty name.
    if (!name || !*name) name = "/proc/self/exe";  // the program itself
    char resolved[PATH_MAX];
    if (!realpath(name, resolved)) return std::string();
    return resolved;
}

// Sizes are in Char units and include the NUL. Ten characters with size 11 fit and return 10; with
// size 8, seven are copied, a NUL follows and 8 is returned with the error set. A caller thus
// knows a cut result by a return value equal to size.
template <class Char>
DWORD copyOut(const std::basic_string<Char>& text, Char* out, DWORD size) {
    if (!out || size == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    if (text.size() + 1 > size) {
        text.copy(out, size - 1);
        out[size - 1] = 0;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
    text.copy(out, text.size());
    out[text.size()] = 0;
    return static_cast<DWORD>(text.size());
}

std::u16string utf16Of(const std::string& text) {
    // MultiByteToWideChar rejects a length of 0, so empty text is answered here.
    if (text.empty()) return std::u16string();
    const int n = static_cast<int>(text.size());
    // The explicit length leaves the NUL out of the count, so nothing has to be trimmed
    // afterwards.
    const int units = MultiByteToWideChar(CP_UTF8, 0, text.data(), n, nullptr, 0);
    std::u16string out(static_cast<size_t>(units > 0 ? units : 0), u'\0');
    if (units > 0) MultiByteToWideChar(CP_UTF8, 0, text.data(), n, &out[0], units);
    return out;
}

// Each branch gets its handle from dlopen, which adds a reference. The caller gives it back with
// FreeLibrary unless the unchanged-refcount flag is set.
BOOL handleOf(DWORD flags, const void* nameOrAddress, bool wide, HMODULE* result) {
    if (!result) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *result = nullptr;
    void* handle = nullptr;
    if (flags & GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS) {
        Dl_info info;
        struct link_map* map = nullptr;
        // Finds the link map of the module that contains the address; its name is then used to get
        // a real, counted handle.
        if (!dladdr1(nameOrAddress, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) ||
            !map) {
            SetLastError(ERROR_MOD_NOT_FOUND);
            return FALSE;
        }
        // An empty name means the main program, which dlopen knows as null. RTLD_NOLOAD only finds
        // modules already in memory.
        handle =
            dlopen(map->l_name && *map->l_name ? map->l_name : nullptr, RTLD_LAZY | RTLD_NOLOAD);
    } else if (!nameOrAddress) {
        handle = dlopen(nullptr, RTLD_LAZY);
    } else {
        const std::string name = wide ? utf8Of(static_cast<LPCWSTR>(nameOrAddress))
                                      : std::string(static_cast<LPCSTR>(nameOrAddress));
        // Asking for a handle must not load anything, so a module that is not loaded yields null.
        handle = dlopen(name.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    }
    if (!handle) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return FALSE;
    }
    // The module stays loaded while an address in it is in use.
    if (flags & GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT) dlclose(handle);
    *result = moduleOf(handle);
    return TRUE;
}

}  // namespace

extern "C" {

HMODULE LoadLibraryA(LPCSTR lpLibFileName) {
    if (!lpLibFileName || !*lpLibFileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // RTLD_NOW makes a library with unresolved functions fail here rather than at a first call.
    // RTLD_LOCAL keeps its symbols from resolving references in libraries loaded later.
    void* handle = dlopen(lpLibFileName, RTLD_NOW | RTLD_LOCAL);
    if (!handle) SetLastError(ERROR_MOD_NOT_FOUND);
    return moduleOf(handle);
}

HMODULE LoadLibraryW(LPCWSTR lpLibFileName) {
    if (!lpLibFileName || !*lpLibFileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // The temporary string lives until the call returns. If the conversion fails it is empty, and
    // LoadLibraryA reports an invalid parameter.
    return LoadLibraryA(utf8Of(lpLibFileName).c_str());
}

BOOL FreeLibrary(HMODULE hLibModule) {
    // Drops one reference; the module stays loaded while others remain.
    if (!hLibModule || dlclose(hLibModule) != 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

FARPROC GetProcAddress(HMODULE hModule, LPCSTR lpProcName) {
    if (!hModule || !lpProcName) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    void* symbol = dlsym(hModule, lpProcName);
    if (!symbol) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    return reinterpret_cast<FARPROC>(symbol);
}

DWORD GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize) {
    const std::string path = pathOf(hModule);
    if (path.empty()) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return 0;
    }
    return copyOut(path, lpFilename, nSize);
}

DWORD GetModuleFileNameW(HMODULE hModule, LPWSTR lpFilename, DWORD nSize) {
    const std::string path = pathOf(hModule);
    if (path.empty()) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return 0;
    }
    // Converted before copying, so nSize and the result count UTF-16 units, not UTF-8 bytes.
    return copyOut(utf16Of(path), lpFilename, nSize);
}

BOOL GetModuleHandleExA(DWORD dwFlags, LPCSTR lpModuleName, HMODULE* phModule) {
    // With the from-address flag lpModuleName is only an address and is never read as text, so the
    // wide argument matters for names alone.
    return handleOf(dwFlags, lpModuleName, false, phModule);
}

BOOL GetModuleHandleExW(DWORD dwFlags, LPCWSTR lpModuleName, HMODULE* phModule) {
    return handleOf(dwFlags, lpModuleName, true, phModule);
}

BOOL DisableThreadLibraryCalls(HMODULE hLibModule) {
    // Changes nothing in the module; it only tells null from non-null and leaves the last error
    // alone.
    return hLibModule ? TRUE : FALSE;
}

}  // extern "C"
