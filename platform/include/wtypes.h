// Automation base types: BSTR, VARTYPE and the VT_* values, VARIANT_BOOL, CY,
// DECIMAL and DATE, with the Windows values and layouts.
//
// Promises: VT_* constants have their Windows values; CY is 8 bytes and
// DECIMAL 16 with the Windows field offsets. Deviation: BSTR is a pointer to
// char16_t (OLECHAR), not to wchar_t.
#ifndef ORVALEX_PLATFORM_WTYPES_H_
#define ORVALEX_PLATFORM_WTYPES_H_

#include "guiddef.h"
#include "windef.h"

typedef OLECHAR* BSTR;
typedef BSTR* LPBSTR;

// An OLECHAR text literal: OLESTR("text") (L"text" on Windows).
#define OLESTR(str) u##str

typedef SHORT VARIANT_BOOL;
#define VARIANT_TRUE ((VARIANT_BOOL)-1)
#define VARIANT_FALSE ((VARIANT_BOOL)0)

typedef USHORT VARTYPE;
typedef double DATE;

enum VARENUM {
    VT_EMPTY = 0,
    VT_NULL = 1,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_R4 = 4,
    VT_R8 = 5,
    VT_CY = 6,
    VT_DATE = 7,
    VT_BSTR = 8,
    VT_DISPATCH = 9,
    VT_ERROR = 10,
    VT_BOOL = 11,
    VT_VARIANT = 12,
    VT_UNKNOWN = 13,
    VT_DECIMAL = 14,
    VT_I1 = 16,
    VT_UI1 = 17,
    VT_UI2 = 18,
    VT_UI4 = 19,
    VT_I8 = 20,
    VT_UI8 = 21,
    VT_INT = 22,
    VT_UINT = 23,
    VT_VOID = 24,
    VT_HRESULT = 25,
    VT_PTR = 26,
    VT_SAFEARRAY = 27,
    VT_CARRAY = 28,
    VT_USERDEFINED = 29,
    VT_LPSTR = 30,
    VT_LPWSTR = 31,
    VT_RECORD = 36,
    VT_INT_PTR = 37,
    VT_UINT_PTR = 38,
    VT_FILETIME = 64,
    VT_BLOB = 65,
    VT_CLSID = 72,
    VT_VECTOR = 0x1000,
    VT_ARRAY = 0x2000,
    VT_BYREF = 0x4000,
    VT_RESERVED = 0x8000,
    VT_ILLEGAL = 0xFFFF,
    VT_ILLEGALMASKED = 0x0FFF,
    VT_TYPEMASK = 0x0FFF
};

// Currency: a 64-bit integer scaled by 10000.
typedef union tagCY {
    struct {
        ULONG Lo;
        LONG Hi;
    };
    LONGLONG int64;
} CY;

// 96-bit unsigned integer (Hi32:Mid32:Lo32) with a sign and a power-of-ten
// scale. The first WORD overlaps a VARIANT's vt.
typedef struct tagDEC {
    USHORT wReserved;
    union {
        struct {
            BYTE scale;
            BYTE sign;
        };
        USHORT signscale;
    };
    ULONG Hi32;
    union {
        struct {
            ULONG Lo32;
            ULONG Mid32;
        };
        ULONGLONG Lo64;
    };
} DECIMAL;
#define DECIMAL_NEG ((BYTE)0x80)

#endif  // ORVALEX_PLATFORM_WTYPES_H_
