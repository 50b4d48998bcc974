// The umbrella header: base types, error codes, last-error, library loading,
// code pages, the registry, the memory canvas (GDI) and, unless
// WIN32_LEAN_AND_MEAN is defined (as on Windows), COM and Automation.
// The connection-point and self-registration codes need <olectl.h>, as on
// Windows.
#ifndef ORVALEX_PLATFORM_WINDOWS_H_
#define ORVALEX_PLATFORM_WINDOWS_H_

#include "guiddef.h"
#include "winbase.h"
#include "windef.h"
#include "winerror.h"
#include "wingdi.h"
#include "winnls.h"
#include "winreg.h"

#ifndef WIN32_LEAN_AND_MEAN
#include "ole2.h"
#endif

#endif  // ORVALEX_PLATFORM_WINDOWS_H_
