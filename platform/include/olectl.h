// Status codes of connection points and self-registration, kept apart from
// <winerror.h> because Windows declares them here: code that uses them must
// include this header on both systems. As on Windows, it brings the control
// interfaces (<ocidl.h>) with it.
#ifndef ORVALEX_PLATFORM_OLECTL_H_
#define ORVALEX_PLATFORM_OLECTL_H_

#include "ocidl.h"
#include "winerror.h"

#define CONNECT_E_NOCONNECTION ((HRESULT)0x80040200)
#define CONNECT_E_ADVISELIMIT ((HRESULT)0x80040201)
#define CONNECT_E_CANNOTCONNECT ((HRESULT)0x80040202)
#define CONNECT_E_OVERRIDDEN ((HRESULT)0x80040203)
#define SELFREG_E_TYPELIB ((HRESULT)0x80040200)
#define SELFREG_E_CLASS ((HRESULT)0x80040201)

#endif  // ORVALEX_PLATFORM_OLECTL_H_
