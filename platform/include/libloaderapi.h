// Loading libraries and finding their exports and paths: LoadLibrary,
// GetProcAddress, FreeLibrary, GetModuleFileName and GetModuleHandleEx over
// dlopen/dlsym/dladdr.
//
// Promises: LoadLibrary loads with every symbol bound at once and the
// library's symbols kept to itself (RTLD_NOW | RTLD_LOCAL), sets
// ERROR_MOD_NOT_FOUND on failure and, like Windows, counts loads: each
// successful call needs its own FreeLibrary. GetProcAddress sets
// ERROR_PROC_NOT_FOUND for a missing name. GetModuleFileName gives the
// library's absolute path (a null module: the running program's), truncated
// to the buffer with a NUL and ERROR_INSUFFICIENT_BUFFER as on Windows.
// GetModuleHandleEx supports GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS (the
// library holding an address) with or without ..._UNCHANGED_REFCOUNT.
// Deviations: a name without a slash is searched the dlopen way (LD_LIBRARY_PATH,
// the loader's cache, the system directories), not in the program's or the
// current directory; DisableThreadLibraryCalls does nothing, since no
// library gets thread notifications here; resource ordinals are not supported.
#ifndef ORVALEX_PLATFORM_LIBLOADERAPI_H_
#define ORVALEX_PLATFORM_LIBLOADERAPI_H_

#include "windef.h"

#define GET_MODULE_HANDLE_EX_FLAG_PIN 0x1
#define GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT 0x2
#define GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS 0x4

// DllMain notifications.
#define DLL_PROCESS_DETACH 0
#define DLL_PROCESS_ATTACH 1
#define DLL_THREAD_ATTACH 2
#define DLL_THREAD_DETACH 3

ORVALEX_PLATFORM_API_BEGIN

HMODULE LoadLibraryA(LPCSTR lpLibFileName);
HMODULE LoadLibraryW(LPCWSTR lpLibFileName);
BOOL FreeLibrary(HMODULE hLibModule);
FARPROC GetProcAddress(HMODULE hModule, LPCSTR lpProcName);
DWORD GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize);
DWORD GetModuleFileNameW(HMODULE hModule, LPWSTR lpFilename, DWORD nSize);
BOOL GetModuleHandleExA(DWORD dwFlags, LPCSTR lpModuleName, HMODULE* phModule);
BOOL GetModuleHandleExW(DWORD dwFlags, LPCWSTR lpModuleName, HMODULE* phModule);
BOOL DisableThreadLibraryCalls(HMODULE hLibModule);

ORVALEX_PLATFORM_API_END

#ifdef UNICODE
#define LoadLibrary LoadLibraryW
#define GetModuleFileName GetModuleFileNameW
#define GetModuleHandleEx GetModuleHandleExW
#else
#define LoadLibrary LoadLibraryA
#define GetModuleFileName GetModuleFileNameA
#define GetModuleHandleEx GetModuleHandleExA
#endif

#endif  // ORVALEX_PLATFORM_LIBLOADERAPI_H_
