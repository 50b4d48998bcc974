// GUID, IID and CLSID with the Windows memory layout (16 bytes: Data1 32 bits,
// Data2 and Data3 16 bits, Data4 eight bytes), their const-reference forms and
// comparisons.
//
// Promises: the REF* types are const references in C++ and const pointers in
// C (as on Windows), IsEqualGUID compares all 16 bytes, DEFINE_GUID declares
// an identifier (or defines it when INITGUID is defined before inclusion).
// GUID_NULL is defined in the platform library.
// Deviation: Data1 is uint32_t rather than `unsigned long`.
#ifndef ORVALEX_PLATFORM_GUIDDEF_H_
#define ORVALEX_PLATFORM_GUIDDEF_H_

#ifdef __cplusplus
#include <cstdint>
#include <cstring>
#else
#include <stdint.h>
#include <string.h>
#endif

#include "windef.h"

typedef struct GUID {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
} GUID;

typedef GUID IID;
typedef GUID CLSID;
typedef GUID* LPGUID;
typedef IID* LPIID;
typedef CLSID* LPCLSID;
#ifdef __cplusplus
typedef const GUID& REFGUID;
typedef const IID& REFIID;
typedef const CLSID& REFCLSID;

inline bool IsEqualGUID(REFGUID a, REFGUID b) {
    return memcmp(&a, &b, sizeof(GUID)) == 0;
}
inline bool IsEqualIID(REFIID a, REFIID b) {
    return IsEqualGUID(a, b);
}
inline bool IsEqualCLSID(REFCLSID a, REFCLSID b) {
    return IsEqualGUID(a, b);
}
inline bool operator==(REFGUID a, REFGUID b) {
    return IsEqualGUID(a, b);
}
inline bool operator!=(REFGUID a, REFGUID b) {
    return !IsEqualGUID(a, b);
}
#else
typedef const GUID* REFGUID;
typedef const IID* REFIID;
typedef const CLSID* REFCLSID;
#define IsEqualGUID(a, b) (memcmp((a), (b), sizeof(GUID)) == 0)
#define IsEqualIID(a, b) IsEqualGUID(a, b)
#define IsEqualCLSID(a, b) IsEqualGUID(a, b)
#endif

#ifdef INITGUID
#define DEFINE_GUID(name, l, w1, w2, b1, b2, b3, b4, b5, b6, b7, b8) \
    EXTERN_C const GUID name = {l, w1, w2, {b1, b2, b3, b4, b5, b6, b7, b8}}
#else
#define DEFINE_GUID(name, l, w1, w2, b1, b2, b3, b4, b5, b6, b7, b8) EXTERN_C const GUID name
#endif

ORVALEX_PLATFORM_API_BEGIN
extern const GUID GUID_NULL;
ORVALEX_PLATFORM_API_END
#define IID_NULL GUID_NULL
#define CLSID_NULL GUID_NULL

#endif  // ORVALEX_PLATFORM_GUIDDEF_H_
