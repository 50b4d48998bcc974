// The calling thread's last Win32 error code, as set by the platform
// functions that report failure that way (MultiByteToWideChar,
// WideCharToMultiByte and the library loader). The component itself uses errno for POSIX calls.
// Promises: one value per thread, initially ERROR_SUCCESS; successful calls
// leave it unchanged, as on Windows. Library loading comes with this header
// (<libloaderapi.h>), as on Windows.
#ifndef ORVALEX_PLATFORM_WINBASE_H_
#define ORVALEX_PLATFORM_WINBASE_H_

#include "libloaderapi.h"
#include "windef.h"

ORVALEX_PLATFORM_API_BEGIN
DWORD GetLastError(void);
void SetLastError(DWORD dwErrCode);
ORVALEX_PLATFORM_API_END

#endif  // ORVALEX_PLATFORM_WINBASE_H_
