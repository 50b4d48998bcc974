// Resources from the resource section of the module this code is in: the
// DLL, or a test program that links the component and the resource script.
#include "com/module_resources.h"

#include <windows.h>

bool findModuleResource(ResourceKind kind, int id, ResourceData* out) {
    HMODULE module = nullptr;
    if (!GetModuleHandleExW(
            GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
            reinterpret_cast<LPCWSTR>(&findModuleResource), &module)) {
        return false;
    }
    HRSRC info = FindResourceW(module, MAKEINTRESOURCEW(id),
                               kind == ResourceKind::Bitmap ? MAKEINTRESOURCEW(2) /* RT_BITMAP */
                                                            : L"REGISTRY");
    if (!info) return false;
    HGLOBAL loaded = LoadResource(module, info);
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    if (!bytes) return false;
    out->bytes = static_cast<const uint8_t*>(bytes);
    out->size = SizeofResource(module, info);
    return true;
}
