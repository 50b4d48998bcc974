// COM and OLE Automation together, as <windows.h> pulls them in.
#ifndef ORVALEX_PLATFORM_OLE2_H_
#define ORVALEX_PLATFORM_OLE2_H_

#include "oaidl.h"
#include "objbase.h"
#include "oleauto.h"
#include "oleidl.h"

#endif  // ORVALEX_PLATFORM_OLE2_H_
