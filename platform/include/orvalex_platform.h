// Process-wide settings of this platform that have no Windows counterpart.
//
// The HTTP answer limit: the most bytes an HTTP answer may have in this
// process (0: no limit of the platform's own). The component's HTTP client
// reads it when a client is made, unless the client's own settings already
// name a limit, and fails a post whose answer grows past it. A program that
// hosts the component (the oxml tool's --max-size) sets it; the component
// exports nothing for it, so its library keeps to its four entry points.
#ifndef ORVALEX_PLATFORM_ORVALEX_PLATFORM_H_
#define ORVALEX_PLATFORM_ORVALEX_PLATFORM_H_

#include <stdint.h>

#include "windef.h"

ORVALEX_PLATFORM_API_BEGIN

// Sets the limit (a negative value counts as 0) and returns the one it replaces.
int64_t OrvalexSetHttpAnswerLimit(int64_t maxBytes);
int64_t OrvalexHttpAnswerLimit(void);

ORVALEX_PLATFORM_API_END

#endif  // ORVALEX_PLATFORM_ORVALEX_PLATFORM_H_
