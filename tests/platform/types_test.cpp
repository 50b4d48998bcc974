// Layout and constants the component relies on to match Windows: type sizes,
// the VARIANT layout behind the V_* macros, and HRESULT composition.
#include <gtest/gtest.h>
#include <oleauto.h>
#include <olectl.h>
#include <windows.h>

#include <cstddef>
#include <cstring>
#include <type_traits>

// On 64-bit Linux and macOS the C++ type long has 8 bytes, so these names cannot simply be aliases
// of long there.
static_assert(sizeof(LONG) == 4 && sizeof(ULONG) == 4 && sizeof(DWORD) == 4, "32-bit LONG family");
static_assert(std::is_signed<LONG>::value && !std::is_signed<ULONG>::value,
              "LONG signed, ULONG not");
// The sign matters as much as the size: FAILED and SUCCEEDED work by testing whether the value is
// negative.
static_assert(sizeof(HRESULT) == 4 && std::is_signed<HRESULT>::value, "HRESULT is int32");
// Lets u"" literals be passed directly as OLECHAR text. wchar_t would not do, since it has 32 bits
// on most platforms other than Windows.
static_assert(std::is_same<OLECHAR, char16_t>::value && std::is_same<WCHAR, char16_t>::value,
              "UTF-16");
static_assert(sizeof(VARIANT_BOOL) == 2 && sizeof(VARTYPE) == 2, "16-bit");
// Data1 takes 4 bytes and Data2 and Data3 take 2 each, so Data4 begins at 8 with no padding.
static_assert(sizeof(GUID) == 16 && offsetof(GUID, Data4) == 8, "GUID layout");
static_assert(sizeof(CY) == 8 && sizeof(DECIMAL) == 16, "CY and DECIMAL sizes");
// The first two bytes of a DECIMAL are reserved. They have to stay free for the type tag when a
// DECIMAL is stored in a VARIANT.
static_assert(offsetof(DECIMAL, scale) == 2 && offsetof(DECIMAL, Hi32) == 4 &&
                  offsetof(DECIMAL, Lo32) == 8 && offsetof(DECIMAL, Mid32) == 12,
              "DECIMAL layout");
// An 8-byte header is followed by the value union, whose largest member besides the DECIMAL is the
// record pair of two pointers. That gives 8 + 16 = 24 bytes in a 64-bit build and 8 + 8 = 16 in a
// 32-bit one.
static_assert(sizeof(VARIANT) == (sizeof(void*) == 8 ? 24 : 16), "VARIANT size");
static_assert(offsetof(VARIANT, vt) == 0 && offsetof(VARIANT, wReserved3) == 6 &&
                  offsetof(VARIANT, lVal) == 8 && offsetof(VARIANT, bstrVal) == 8 &&
                  offsetof(VARIANT, pRecInfo) == 8 + sizeof(void*) &&
                  offsetof(VARIANT, decVal) == 0,
              "VARIANT layout");
// The fields before cLocks take 2 + 2 + 4 = 8 bytes and cLocks ends at 12. A 64-bit build then
// pads to 16 so that the data pointer is aligned.
static_assert(sizeof(SAFEARRAYBOUND) == 8 && offsetof(SAFEARRAY, cLocks) == 8 &&
                  offsetof(SAFEARRAY, pvData) == (sizeof(void*) == 8 ? 16 : 12) &&
                  offsetof(SAFEARRAY, rgsabound) == offsetof(SAFEARRAY, pvData) + sizeof(void*),
              "SAFEARRAY layout");

TEST(PlatformTypes, AccessorMacrosAliasTheVariantMembers) {
    VARIANT v;
    VariantInit(&v);
    V_VT(&v) = VT_I4;
    V_I4(&v) = 0x01020304;
    EXPECT_EQ(VT_I4, v.vt);
    EXPECT_EQ(0x01020304, v.lVal);
    EXPECT_EQ(0x04, V_UI1(&v));  // little-endian overlay of the value union
    LONG target = 9;
    // The tag can be overwritten without clearing first because a plain integer owns nothing. A
    // by-reference value owns nothing either: it only points at target.
    V_VT(&v) = VT_I4 | VT_BYREF;
    V_I4REF(&v) = &target;
    EXPECT_TRUE(V_ISBYREF(&v));
    EXPECT_EQ(&target, v.plVal);
    EXPECT_EQ(static_cast<void*>(&target), V_BYREF(&v));
    // DECIMAL overlays the whole VARIANT, its first WORD on vt.
    V_DECIMAL(&v).Lo64 = 77;
    // The tag shares its two bytes with the reserved field of the DECIMAL. Code that assigns a
    // whole DECIMAL overwrites it, so the tag has to be set after the value.
    V_VT(&v) = VT_DECIMAL;
    EXPECT_EQ(77u, v.decVal.Lo64);
    EXPECT_EQ(VT_DECIMAL, v.decVal.wReserved);
}

TEST(PlatformTypes, HresultsComposeFromFacilityAndCode) {
    struct Case {
        HRESULT code;
        HRESULT composed;
    };
    // MAKE_HRESULT places the severity in bit 31, the facility from bit 16 up and the code in the
    // low 16 bits. With facility 2 for dispatch errors, DISP_E_BADINDEX becomes 0x80020000 + 11 =
    // 0x8002000B.
    const Case cases[] = {
        {E_ACCESSDENIED, HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED)},
        {E_HANDLE, HRESULT_FROM_WIN32(ERROR_INVALID_HANDLE)},
        {E_OUTOFMEMORY, HRESULT_FROM_WIN32(ERROR_OUTOFMEMORY)},
        {E_INVALIDARG, HRESULT_FROM_WIN32(ERROR_INVALID_PARAMETER)},
        {S_OK, HRESULT_FROM_WIN32(ERROR_SUCCESS)},
        {E_FAIL, HRESULT_FROM_WIN32(static_cast<DWORD>(E_FAIL))},  // HRESULTs pass through
        {DISP_E_MEMBERNOTFOUND, MAKE_HRESULT(SEVERITY_ERROR, FACILITY_DISPATCH, 3)},
        {DISP_E_TYPEMISMATCH, MAKE_HRESULT(SEVERITY_ERROR, FACILITY_DISPATCH, 5)},
        {DISP_E_BADVARTYPE, MAKE_HRESULT(SEVERITY_ERROR, FACILITY_DISPATCH, 8)},
        {DISP_E_OVERFLOW, MAKE_HRESULT(SEVERITY_ERROR, FACILITY_DISPATCH, 10)},
        {DISP_E_BADINDEX, MAKE_HRESULT(SEVERITY_ERROR, FACILITY_DISPATCH, 11)},
        {DISP_E_ARRAYISLOCKED, MAKE_HRESULT(SEVERITY_ERROR, FACILITY_DISPATCH, 13)},
        {CONNECT_E_NOCONNECTION, MAKE_HRESULT(SEVERITY_ERROR, FACILITY_ITF, 0x200)},
        {CONNECT_E_CANNOTCONNECT, MAKE_HRESULT(SEVERITY_ERROR, FACILITY_ITF, 0x202)},
        {SELFREG_E_TYPELIB, MAKE_HRESULT(SEVERITY_ERROR, FACILITY_ITF, 0x200)},
        {SELFREG_E_CLASS, MAKE_HRESULT(SEVERITY_ERROR, FACILITY_ITF, 0x201)},
        {CLASS_E_NOAGGREGATION, MAKE_HRESULT(SEVERITY_ERROR, FACILITY_ITF, 0x110)},
        {CLASS_E_CLASSNOTAVAILABLE, MAKE_HRESULT(SEVERITY_ERROR, FACILITY_ITF, 0x111)},
        {REGDB_E_CLASSNOTREG, MAKE_HRESULT(SEVERITY_ERROR, FACILITY_ITF, 0x154)},
        {CO_E_CLASSSTRING, MAKE_HRESULT(SEVERITY_ERROR, FACILITY_ITF, 0x1F3)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.code, c.composed) << std::hex << static_cast<uint32_t>(c.code);
    }
    EXPECT_EQ(static_cast<HRESULT>(0x80004005u), E_FAIL);
    // E_INVALIDARG is 0x80070057, which splits into facility 7 and code 0x57, or 87.
    EXPECT_EQ(FACILITY_WIN32, HRESULT_FACILITY(E_INVALIDARG));
    EXPECT_EQ(ERROR_INVALID_PARAMETER, HRESULT_CODE(E_INVALIDARG));
    // S_FALSE is 1, a success code that is not S_OK. Code that compares with S_OK and code that
    // uses SUCCEEDED therefore treat it differently.
    EXPECT_TRUE(SUCCEEDED(S_FALSE));
    EXPECT_FALSE(FAILED(S_FALSE));
    EXPECT_TRUE(FAILED(E_UNEXPECTED));
    EXPECT_TRUE(IS_ERROR(DISP_E_EXCEPTION));
}

TEST(PlatformTypes, TaskMemoryAllocatesResizesAndFrees) {
    // A request for zero bytes still returns a pointer that has to be freed, so null can be taken
    // to mean failure.
    void* empty = CoTaskMemAlloc(0);
    ASSERT_NE(nullptr, empty);
    CoTaskMemFree(empty);

    char* p = static_cast<char*>(CoTaskMemAlloc(4));
    ASSERT_NE(nullptr, p);
    // Four bytes include the terminator, which the string comparison after the resize relies on.
    std::memcpy(p, "abc", 4);
    // The block may move, so the old address must not be used after this call. The first four
    // bytes keep their contents.
    p = static_cast<char*>(CoTaskMemRealloc(p, 4096));
    ASSERT_NE(nullptr, p);
    EXPECT_STREQ("abc", p);
    // Resizing to zero frees the block and returns null, which here does not signal a failure. p
    // is dangling from now on and must not be freed again.
    EXPECT_EQ(nullptr, CoTaskMemRealloc(p, 0));  // frees
    void* fresh = CoTaskMemRealloc(nullptr, 8);  // allocates
    EXPECT_NE(nullptr, fresh);
    CoTaskMemFree(fresh);
    CoTaskMemFree(nullptr);
}
