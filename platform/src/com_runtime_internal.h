// What the COM runtime's parts share; not part of the platform's public surface.
#ifndef ORVALEX_PLATFORM_COM_RUNTIME_INTERNAL_H_
#define ORVALEX_PLATFORM_COM_RUNTIME_INTERNAL_H_

#include "automation_internal.h"

namespace orvalex::platform {

// True between the calling thread's first CoInitialize(Ex) and its last CoUninitialize.
ORVALEX_PLATFORM_INTERNAL bool comInitializedOnThisThread();

}  // namespace orvalex::platform

#endif  // ORVALEX_PLATFORM_COM_RUNTIME_INTERNAL_H_
