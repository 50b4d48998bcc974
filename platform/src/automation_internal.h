// Helpers shared by the BSTR, VARIANT and SAFEARRAY implementations; not part
// of the platform's public surface.
#ifndef ORVALEX_PLATFORM_AUTOMATION_INTERNAL_H_
#define ORVALEX_PLATFORM_AUTOMATION_INTERNAL_H_

#include <oleauto.h>

#include <cstddef>
#include <vector>

#if defined(__GNUC__) && !defined(_WIN32)
#define ORVALEX_PLATFORM_INTERNAL __attribute__((visibility("hidden")))
#else
#define ORVALEX_PLATFORM_INTERNAL
#endif

namespace orvalex::platform {

// An exact copy of a BSTR, byte length included; null stays null. A null
// result for a non-null source means out of memory.
ORVALEX_PLATFORM_INTERNAL BSTR copyBstr(BSTR source);

// True when vt may appear in a VARIANT that these functions manage.
ORVALEX_PLATFORM_INTERNAL bool isValidVariantType(VARTYPE vt);

// The size of one value of the base type (no VT_ARRAY/VT_BYREF bits), as a
// SAFEARRAY element or the target of a by-reference VARIANT; 0 when the type
// has no values (VT_EMPTY, VT_NULL, unsupported types).
ORVALEX_PLATFORM_INTERNAL size_t valueSize(VARTYPE base);

// Copies src (a valid type) into dest, which is treated as uninitialised:
// strings and arrays are duplicated, interfaces AddRef'd, by-reference values
// copied as pointers. On failure dest is VT_EMPTY.
ORVALEX_PLATFORM_INTERNAL HRESULT copyVariantInto(VARIANT* dest, const VARIANT* src);

// Releases what v owns, except that an owned array is appended to
// nestedArrays instead of being destroyed, so that nested arrays are freed by
// the caller's loop rather than by recursion. v is left VT_EMPTY.
ORVALEX_PLATFORM_INTERNAL void releaseVariantContents(VARIANT* v,
                                                      std::vector<SAFEARRAY*>& nestedArrays);

}  // namespace orvalex::platform

#endif  // ORVALEX_PLATFORM_AUTOMATION_INTERNAL_H_
