// COM base services: task-memory allocation and the text form of GUIDs.
//
// Promises: CoTaskMem* memory is malloc-compatible only through these three
// functions; CoTaskMemAlloc(0) gives a valid, freeable pointer;
// CoTaskMemRealloc(p, 0) frees p and returns null. StringFromGUID2 writes the
// braced upper-case form and CLSIDFromString reads it in either case.
// Deviation: CLSIDFromString does not look up ProgIDs: text that is not a
// braced GUID gives CO_E_CLASSSTRING (and CLSID_NULL). A null string gives
// CLSID_NULL with S_OK, as on Windows.
#ifndef ORVALEX_PLATFORM_OBJBASE_H_
#define ORVALEX_PLATFORM_OBJBASE_H_

#include "guiddef.h"
#include "unknwn.h"
#include "windef.h"
#include "winerror.h"
#include "wtypes.h"

extern "C" {

LPVOID CoTaskMemAlloc(SIZE_T cb);
LPVOID CoTaskMemRealloc(LPVOID pv, SIZE_T cb);
void CoTaskMemFree(LPVOID pv);

// Writes "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" and a NUL: returns 39, or 0
// when cchMax is smaller than that.
int StringFromGUID2(REFGUID rguid, LPOLESTR lpsz, int cchMax);
HRESULT CLSIDFromString(LPCOLESTR lpsz, LPCLSID pclsid);

}  // extern "C"

#endif  // ORVALEX_PLATFORM_OBJBASE_H_
