// COM base services: task-memory allocation, the text form of GUIDs, the
// per-thread COM initialisation and object creation through the registry.
//
// Promises: CoTaskMem* memory is malloc-compatible only through these three
// functions; CoTaskMemAlloc(0) gives a valid, freeable pointer;
// CoTaskMemRealloc(p, 0) frees p and returns null. StringFromGUID2 writes the
// braced upper-case form and CLSIDFromString reads it in either case.
// Deviation: CLSIDFromString does not look up ProgIDs: text that is not a
// braced GUID gives CO_E_CLASSSTRING (and CLSID_NULL). A null string gives
// CLSID_NULL with S_OK, as on Windows.
//
// Object creation: CoGetClassObject looks the class up in the registry
// stand-in (<winreg.h>) under HKEY_CLASSES_ROOT\CLSID\{clsid}\InprocServer32,
// loads the library named by its default value with LoadLibrary (once per
// process; later calls reuse it) and calls its DllGetClassObject. Only
// in-process servers exist: a context without CLSCTX_INPROC_SERVER gives
// REGDB_E_CLASSNOTREG. The calling thread must have called CoInitialize(Ex)
// (CO_E_NOTINITIALIZED otherwise). Results: REGDB_E_CLASSNOTREG for a class
// without that key or with an empty path, HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND)
// when the library cannot be loaded, CO_E_ERRORINDLL when it has no
// DllGetClassObject, E_POINTER for a null result pointer; otherwise what the
// library answers. CLSIDFromProgID reads HKEY_CLASSES_ROOT\<ProgID>\CLSID
// (CO_E_CLASSSTRING when missing or not a GUID); ProgIDFromCLSID reads
// HKEY_CLASSES_ROOT\CLSID\{clsid}\ProgID into CoTaskMem memory.
// Deviations: no apartments are enforced: objects are called directly on
// whatever thread calls them (the component's objects are Apartment objects
// used on the thread that made them), and nothing is marshalled.
// CoUninitialize, when it ends a thread's last initialisation, frees the
// libraries that answer DllCanUnloadNow with S_OK (as CoFreeUnusedLibraries),
// rather than every library of the apartment, so no live object is unloaded.
#ifndef ORVALEX_PLATFORM_OBJBASE_H_
#define ORVALEX_PLATFORM_OBJBASE_H_

#include "guiddef.h"
#include "objidl.h"
#include "unknwn.h"
#include "windef.h"
#include "winerror.h"
#include "wtypes.h"

// Server contexts (only in-process servers exist here).
#define CLSCTX_INPROC_SERVER 0x1
#define CLSCTX_INPROC_HANDLER 0x2
#define CLSCTX_LOCAL_SERVER 0x4
#define CLSCTX_REMOTE_SERVER 0x10
#define CLSCTX_INPROC (CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER)
#define CLSCTX_SERVER (CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER)
#define CLSCTX_ALL \
    (CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER)

// CoInitializeEx models.
#define COINIT_MULTITHREADED 0x0
#define COINIT_APARTMENTTHREADED 0x2
#define COINIT_DISABLE_OLE1DDE 0x4
#define COINIT_SPEED_OVER_MEMORY 0x8

// Names a remote machine on Windows; only null is accepted here.
typedef struct _COSERVERINFO COSERVERINFO;

// The entry points an in-process server library exports.
typedef HRESULT(STDAPICALLTYPE* LPFNGETCLASSOBJECT)(REFCLSID, REFIID, LPVOID*);
typedef HRESULT(STDAPICALLTYPE* LPFNCANUNLOADNOW)(void);

ORVALEX_PLATFORM_API_BEGIN

LPVOID CoTaskMemAlloc(SIZE_T cb);
LPVOID CoTaskMemRealloc(LPVOID pv, SIZE_T cb);
void CoTaskMemFree(LPVOID pv);

// Writes "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" and a NUL: returns 39, or 0
// when cchMax is smaller than that.
int StringFromGUID2(REFGUID rguid, LPOLESTR lpsz, int cchMax);
HRESULT CLSIDFromString(LPCOLESTR lpsz, LPCLSID pclsid);

// COM initialisation of the calling thread: S_OK for its first call, S_FALSE
// for a nested one, RPC_E_CHANGED_MODE when it asks for another model.
HRESULT CoInitialize(LPVOID pvReserved);
HRESULT CoInitializeEx(LPVOID pvReserved, DWORD dwCoInit);
void CoUninitialize(void);

HRESULT CoGetClassObject(REFCLSID rclsid, DWORD dwClsContext, COSERVERINFO* pServerInfo,
                         REFIID riid, LPVOID* ppv);
HRESULT CoCreateInstance(REFCLSID rclsid, LPUNKNOWN pUnkOuter, DWORD dwClsContext, REFIID riid,
                         LPVOID* ppv);
HRESULT CLSIDFromProgID(LPCOLESTR lpszProgID, LPCLSID lpclsid);
HRESULT ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* lplpszProgID);
// Calls DllCanUnloadNow of every library loaded for object creation and
// unloads those that answer S_OK.
void CoFreeUnusedLibraries(void);

ORVALEX_PLATFORM_API_END

#endif  // ORVALEX_PLATFORM_OBJBASE_H_
