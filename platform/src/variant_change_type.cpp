// VariantChangeType: conversion between the scalar VARIANT types the
// component exchanges with scripting hosts (integers, VT_BOOL, VT_R4, VT_R8,
// VT_BSTR), BSTR <-> byte arrays, and objects through their default value.
//
// Every scalar is first read into a Number (an exact signed or unsigned
// 64-bit integer, or a double), which is then range-checked and stored in the
// target type. Text is invariant: '.' is the decimal point, no thousands
// separators, no currency symbols.
#include <oleauto.h>
#include <winnls.h>

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <system_error>

#include "automation_internal.h"

namespace {

using namespace orvalex::platform;

// The kind selects which one of s, u and d holds the value; the other two stay zero and must not
// be read. A default Number is a signed 0.
struct Number {
    enum Kind { Signed, Unsigned, Real } kind = Signed;
    int64_t s = 0;
    uint64_t u = 0;
    double d = 0;
    bool fromBool = false;  // True is -1, and all ones in an unsigned target
};

Number signedNumber(int64_t v) {
    Number n;
    n.s = v;
    return n;
}

Number unsignedNumber(uint64_t v) {
    Number n;
    n.kind = Number::Unsigned;
    n.u = v;
    return n;
}

// VT_R4 values also come through here, widened to double without loss.
Number realNumber(double v) {
    Number n;
    n.kind = Number::Real;
    n.d = v;
    return n;
}

bool isNumericType(VARTYPE vt) {
    switch (vt) {
        case VT_I1:
        case VT_UI1:
        case VT_I2:
        case VT_UI2:
        case VT_I4:
        case VT_UI4:
        case VT_INT:
        case VT_UINT:
        case VT_I8:
        case VT_UI8:
        case VT_R4:
        case VT_R8:
            return true;
        default:
            return false;
    }
}

// VT_EMPTY is accepted as a source, where it reads as 0 or empty text, but not as a target, which
// convertAny settles earlier. Types missing from both lists, such as VT_DATE, VT_CY and
// VT_DECIMAL, end in DISP_E_TYPEMISMATCH.
bool isScalarSource(VARTYPE vt) {
    return vt == VT_EMPTY || vt == VT_BOOL || vt == VT_BSTR || isNumericType(vt);
}
bool isScalarTarget(VARTYPE vt) {
    return vt == VT_BOOL || vt == VT_BSTR || isNumericType(vt);
}

// ---------------------------------------------------------------------------
// Text

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// The BSTR as ASCII with surrounding blanks removed; false when it holds a
// character that no number or boolean word contains.
bool trimmedAscii(BSTR text, std::string* out) {
    // A null BSTR has length 0 and passes as empty text, which parseNumber then rejects because it
    // has no digits.
    const UINT length = SysStringLen(text);
    out->clear();
    out->reserve(length);
    for (UINT i = 0; i < length; ++i) {
        // An embedded zero is refused too, so "12", a zero character and more text cannot pass as
        // 12.
        if (text[i] == 0 || text[i] > 0x7F) return false;
        out->push_back(static_cast<char>(text[i]));
    }
    size_t first = 0, last = out->size();
    while (first < last && isBlank((*out)[first])) ++first;
    while (last > first && isBlank((*out)[last - 1])) --last;
    *out = out->substr(first, last - first);
    return true;
}

// Folds ASCII letters alone, so the result does not depend on the C locale. Both strings must end
// together: "tru" and "trueish" both differ from "true".
bool equalsIgnoringCase(const std::string& text, const char* word) {
    size_t i = 0;
    for (; text[i] != 0 && word[i] != 0; ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        char w = word[i];
        if (w >= 'A' && w <= 'Z') w = static_cast<char>(w - 'A' + 'a');
        if (c != w) return false;
    }
    return i == text.size() && word[i] == 0;
}

// Parses [sign] digits [. digits] [(e|E) [sign] digits]. Integers that fit
// 64 bits stay exact; everything else becomes a double.
HRESULT parseNumber(const std::string& text, Number* out) {
    const char* p = text.data();
    const char* end = p + text.size();
    bool negative = false;
    // The sign is consumed here, and numberStart marks the character after it, which lets the
    // conversion to double step back over a minus.
    if (p < end && (*p == '+' || *p == '-')) negative = (*p++ == '-');
    const char* numberStart = p;
    const char* intStart = p;
    while (p < end && *p >= '0' && *p <= '9') ++p;
    const char* intEnd = p;
    const char* fracStart = p;
    const char* fracEnd = p;
    bool hasPoint = false;
    if (p < end && *p == '.') {
        hasPoint = true;
        fracStart = ++p;
        while (p < end && *p >= '0' && *p <= '9') ++p;
        fracEnd = p;
    }
    // One side of the point may be empty, so "5." and ".5" are numbers, while "." and empty text
    // are not.
    if (intEnd == intStart && fracEnd == fracStart) return DISP_E_TYPEMISMATCH;
    bool hasExponent = false;
    long exponent = 0;
    if (p < end && (*p == 'e' || *p == 'E')) {
        hasExponent = true;
        ++p;
        bool negativeExponent = false;
        if (p < end && (*p == '+' || *p == '-')) negativeExponent = (*p++ == '-');
        const char* digits = p;
        while (p < end && *p >= '0' && *p <= '9') {
            // The exponent stops growing once it reaches six digits, so it cannot exceed 999999
            // and a long run of digits cannot overflow it. That is still far outside the range of
            // a double.
            if (exponent < 100000) exponent = exponent * 10 + (*p - '0');
            ++p;
        }
        // An exponent mark needs at least one digit: "1e" and "1e+" are mismatches.
        if (p == digits) return DISP_E_TYPEMISMATCH;
        if (negativeExponent) exponent = -exponent;
    }
    // The whole text must have been used, which rejects "12abc" and "1,000".
    if (p != end) return DISP_E_TYPEMISMATCH;

    // Only plain digits take the exact path. "1.0" and "1e3" become doubles even though their
    // values are whole.
    if (!hasPoint && !hasExponent) {
        uint64_t magnitude = 0;
        bool fits = true;
        for (const char* q = intStart; q < intEnd && fits; ++q) {
            const unsigned digit = static_cast<unsigned>(*q - '0');
            // Tests before multiplying, because the product itself could wrap. For a last digit of
            // 5 the limit is 1844674407370955161, so 18446744073709551615 fits; for a 6 the limit
            // is one lower and 18446744073709551616 goes on to the double path.
            if (magnitude > (UINT64_MAX - digit) / 10)
                fits = false;
            else
                magnitude = magnitude * 10 + digit;
        }
        if (fits && !negative) {
            *out = magnitude <= INT64_MAX ? signedNumber(static_cast<int64_t>(magnitude))
                                          : unsignedNumber(magnitude);
            return S_OK;
        }
        // The negative range reaches one further than the positive. For -9223372036854775808 the
        // magnitude is INT64_MAX + 1, and subtracting it from 0 in unsigned arithmetic avoids
        // negating a signed value that has no positive counterpart.
        if (fits && magnitude <= static_cast<uint64_t>(INT64_MAX) + 1) {
            *out = signedNumber(static_cast<int64_t>(0 - magnitude));
            return S_OK;
        }
    }

    double value = 0;
    // from_chars accepts a leading minus but not a plus, so the start is chosen to suit it.
    const char* realStart = negative ? numberStart - 1 : numberStart;  // keeps '-', drops '+'
    const auto result = std::from_chars(realStart, end, value, std::chars_format::general);
    // from_chars reports both extremes with the same error and leaves value unchanged, so the text
    // itself has to decide.
    if (result.ec == std::errc::result_out_of_range) {
        // Too large, or too small to represent: tell them apart by the decimal
        // exponent of the first significant digit.
        long leading = 0;
        const char* q = intStart;
        while (q < intEnd && *q == '0') ++q;
        if (q < intEnd) {
            // Counts the integer digits after the first significant one: "123" gives 2. For
            // "1e400" this is 0, and 0 + 400 means overflow.
            leading = static_cast<long>(intEnd - q) - 1;
        } else {
            const char* f = fracStart;
            while (f < fracEnd && *f == '0') ++f;
            // For "0.001" two zeros are skipped, giving -3. With "0.001e-400" the sum is -403, so
            // the text is too small and becomes zero.
            leading = -static_cast<long>(f - fracStart) - 1;
        }
        if (leading + exponent >= 0) return DISP_E_OVERFLOW;
        value = negative ? -0.0 : 0.0;
    } else if (result.ec != std::errc() || result.ptr != end) {
        return DISP_E_TYPEMISMATCH;
    }
    *out = realNumber(value);
    return S_OK;
}

// Widens ASCII text into a new BSTR that the caller owns; null means that the allocation failed.
// SysAllocStringLen sets the length and terminator, so the loop fills in characters alone.
BSTR textOf(const char* text, size_t length) {
    BSTR s = SysAllocStringLen(nullptr, static_cast<UINT>(length));
    if (!s) return nullptr;
    for (size_t i = 0; i < length; ++i)
        s[i] = static_cast<OLECHAR>(static_cast<unsigned char>(text[i]));
    return s;
}

// Shortest form with at most `digits` significant digits, like %G: exponent
// form ("1E+20", "1E-05") outside 1e-5 .. 10^digits.
template <typename Real>
BSTR realText(Real value, int digits) {
    if (value == 0) return textOf("0", 1);  // also for -0
    // NaN and the infinities get fixed words here and do not reach to_chars, whose own spellings
    // differ.
    if (std::isnan(value)) return textOf("NaN", 3);
    if (std::isinf(value)) return value < 0 ? textOf("-Infinity", 9) : textOf("Infinity", 8);
    char buffer[64];
    // At most 15 digits, a sign, a point, leading zeros and an exponent fit easily in 64
    // characters, so the error code is not checked. With 15 digits, 0.1 + 0.2 gives "0.3"; with 7,
    // a float near 123456789 gives "1.234568E+08".
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, digits);
    for (char* p = buffer; p < result.ptr; ++p) {
        if (*p == 'e') *p = 'E';
    }
    return textOf(buffer, static_cast<size_t>(result.ptr - buffer));
}

template <typename Integer>
BSTR integerText(Integer value) {
    // The longest results, -9223372036854775808 and 18446744073709551615, take 20 characters, so
    // 24 are enough.
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return textOf(buffer, static_cast<size_t>(result.ptr - buffer));
}

// ---------------------------------------------------------------------------
// Reading and storing numbers

HRESULT readNumber(const VARIANT* src, bool forBool, Number* out, bool* boolValue) {
    // S_OK means that out holds a number. S_FALSE, possible only with forBool set, means that the
    // text was a boolean word and the answer is in boolValue, with out untouched. Callers must
    // look for S_FALSE themselves, since FAILED does not catch it.
    switch (src->vt) {
        case VT_EMPTY:
            *out = signedNumber(0);
            return S_OK;
        case VT_I1:
            *out = signedNumber(src->cVal);
            return S_OK;
        case VT_UI1:
            *out = unsignedNumber(src->bVal);
            return S_OK;
        case VT_I2:
            *out = signedNumber(src->iVal);
            return S_OK;
        case VT_UI2:
            *out = unsignedNumber(src->uiVal);
            return S_OK;
        case VT_I4:
            *out = signedNumber(src->lVal);
            return S_OK;
        case VT_UI4:
            *out = unsignedNumber(src->ulVal);
            return S_OK;
        case VT_INT:
            *out = signedNumber(src->intVal);
            return S_OK;
        case VT_UINT:
            *out = unsignedNumber(src->uintVal);
            return S_OK;
        case VT_I8:
            *out = signedNumber(src->llVal);
            return S_OK;
        case VT_UI8:
            *out = unsignedNumber(src->ullVal);
            return S_OK;
        case VT_R4:
            *out = realNumber(src->fltVal);
            return S_OK;
        case VT_R8:
            *out = realNumber(src->dblVal);
            return S_OK;
        case VT_BOOL:
            *out = signedNumber(src->boolVal ? -1 : 0);
            // The flag lets toUnsigned tell True from an ordinary -1, which would overflow there.
            out->fromBool = true;
            return S_OK;
        case VT_BSTR: {
            std::string text;
            if (!trimmedAscii(src->bstrVal, &text)) return DISP_E_TYPEMISMATCH;
            // The words count for a boolean target alone. "True" converted to VT_I4 goes to
            // parseNumber and is a mismatch, while "0" and "2.5" work for both.
            if (forBool) {
                if (equalsIgnoringCase(text, "true")) {
                    *boolValue = true;
                    return S_FALSE;
                }
                if (equalsIgnoringCase(text, "false")) {
                    *boolValue = false;
                    return S_FALSE;
                }
            }
            return parseNumber(text, out);
        }
        default:
            return DISP_E_TYPEMISMATCH;
    }
}

// Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. For -2.5 the floor is -3, which is
// odd, so the result is -2. NaN and infinities come back as they are and are left to the callers'
// range checks.
double roundHalfEven(double d) {
    double whole = std::floor(d);
    const double fraction = d - whole;
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(whole, 2.0) != 0)) whole += 1;
    return whole;
}

HRESULT toSigned(const Number& n, int64_t lo, int64_t hi, int64_t* out) {
    int64_t v;
    switch (n.kind) {
        case Number::Signed:
            v = n.s;
            break;
        case Number::Unsigned:
            // This must come before the cast, as a larger value would turn negative and could pass
            // the range check at the end.
            if (n.u > static_cast<uint64_t>(INT64_MAX)) return DISP_E_OVERFLOW;
            v = static_cast<int64_t>(n.u);
            break;
        default: {
            const double r = roundHalfEven(n.d);
            // The negated form makes NaN fail as well, since its comparisons are false. The upper
            // bound is exclusive because 2^63 is a double but INT64_MAX is not, and casting an
            // out-of-range double is undefined.
            if (!(r >= -9223372036854775808.0 && r < 9223372036854775808.0)) return DISP_E_OVERFLOW;
            v = static_cast<int64_t>(r);
            break;
        }
    }
    // Rounding comes before this check, so for VT_I1 the value 127.4 is stored as 127 while 127.5
    // rounds to 128 and overflows.
    if (v < lo || v > hi) return DISP_E_OVERFLOW;
    *out = v;
    return S_OK;
}

HRESULT toUnsigned(const Number& n, uint64_t hi, uint64_t* out) {
    uint64_t v;
    switch (n.kind) {
        case Number::Signed:
            // True fills the target with ones by taking its maximum: 255 for VT_UI1, 65535 for
            // VT_UI2. A VT_I2 holding -1 lacks the flag and overflows below.
            if (n.fromBool) {
                *out = n.s ? hi : 0;
                return S_OK;
            }
            if (n.s < 0) return DISP_E_OVERFLOW;
            v = static_cast<uint64_t>(n.s);
            break;
        case Number::Unsigned:
            v = n.u;
            break;
        default: {
            const double r = roundHalfEven(n.d);
            // The test sees the rounded value, so -0.5 becomes 0 and is accepted, while -0.6
            // becomes -1 and overflows.
            if (!(r >= 0.0 && r < 18446744073709551616.0)) return DISP_E_OVERFLOW;
            v = static_cast<uint64_t>(r);
            break;
        }
    }
    if (v > hi) return DISP_E_OVERFLOW;
    *out = v;
    return S_OK;
}

// Integers beyond 2^53 in magnitude may be rounded to the nearest double; this is not reported as
// an error.
double asDouble(const Number& n) {
    switch (n.kind) {
        case Number::Signed:
            return static_cast<double>(n.s);
        case Number::Unsigned:
            return static_cast<double>(n.u);
        default:
            return n.d;
    }
}

// Tests the value before any rounding, so 0.4 counts as true although it would be stored as 0 in
// an integer. NaN differs from 0 and is true as well.
bool isNonZero(const Number& n) {
    switch (n.kind) {
        case Number::Signed:
            return n.s != 0;
        case Number::Unsigned:
            return n.u != 0;
        default:
            return n.d != 0;
    }
}

// Writes the member that belongs to vt after its range check. On failure out keeps the VT_EMPTY
// that convertAny gave it, so no half-made value escapes.
HRESULT storeNumber(const Number& n, VARTYPE vt, VARIANT* out) {
    int64_t s = 0;
    uint64_t u = 0;
    HRESULT hr = S_OK;
    switch (vt) {
        case VT_I1:
            if (SUCCEEDED(hr = toSigned(n, INT8_MIN, INT8_MAX, &s)))
                out->cVal = static_cast<CHAR>(s);
            break;
        case VT_I2:
            if (SUCCEEDED(hr = toSigned(n, INT16_MIN, INT16_MAX, &s)))
                out->iVal = static_cast<SHORT>(s);
            break;
        case VT_I4:
            if (SUCCEEDED(hr = toSigned(n, INT32_MIN, INT32_MAX, &s)))
                out->lVal = static_cast<LONG>(s);
            break;
        case VT_INT:
            if (SUCCEEDED(hr = toSigned(n, INT32_MIN, INT32_MAX, &s)))
                out->intVal = static_cast<INT>(s);
            break;
        case VT_I8:
            if (SUCCEEDED(hr = toSigned(n, INT64_MIN, INT64_MAX, &s))) out->llVal = s;
            break;
        case VT_UI1:
            if (SUCCEEDED(hr = toUnsigned(n, UINT8_MAX, &u))) out->bVal = static_cast<BYTE>(u);
            break;
        case VT_UI2:
            if (SUCCEEDED(hr = toUnsigned(n, UINT16_MAX, &u))) out->uiVal = static_cast<USHORT>(u);
            break;
        case VT_UI4:
            if (SUCCEEDED(hr = toUnsigned(n, UINT32_MAX, &u))) out->ulVal = static_cast<ULONG>(u);
            break;
        case VT_UINT:
            if (SUCCEEDED(hr = toUnsigned(n, UINT32_MAX, &u))) out->uintVal = static_cast<UINT>(u);
            break;
        case VT_UI8:
            if (SUCCEEDED(hr = toUnsigned(n, UINT64_MAX, &u))) out->ullVal = u;
            break;
        case VT_R4: {
            const double d = asDouble(n);
            // Must precede the narrowing cast, which is undefined for finite values outside the
            // float range. Infinity and NaN exist in float and pass through.
            if (std::isfinite(d) && std::fabs(d) > FLT_MAX) return DISP_E_OVERFLOW;
            out->fltVal = static_cast<float>(d);
            break;
        }
        case VT_R8:
            out->dblVal = asDouble(n);
            break;
        default:
            return DISP_E_TYPEMISMATCH;
    }
    // The type is set last, and only on success, so it always agrees with the stored member.
    if (SUCCEEDED(hr)) out->vt = vt;
    return hr;
}

// ---------------------------------------------------------------------------
// Conversion

HRESULT convertScalar(VARIANT* out, const VARIANT* src, USHORT flags, VARTYPE vt) {
    // Text is handled apart from the numeric targets because booleans have words and reals need
    // the precision of their source type, which a Number no longer carries.
    if (vt == VT_BSTR) {
        BSTR text = nullptr;
        switch (src->vt) {
            case VT_EMPTY:
                // Gives a zero-length BSTR and not null, so that null can mean out of memory in
                // the check after the switch.
                text = SysAllocStringLen(nullptr, 0);
                break;
            case VT_BOOL:
                // Both flags produce the same English words; without them True is written as its
                // numeric value, "-1".
                if (flags & (VARIANT_ALPHABOOL | VARIANT_LOCALBOOL)) {
                    text = src->boolVal ? textOf("True", 4) : textOf("False", 5);
                } else {
                    text = src->boolVal ? textOf("-1", 2) : textOf("0", 1);
                }
                break;
            case VT_R4:
                // Uses the precision of a float: 0.1 held as VT_R4 gives "0.1", where 15 digits
                // would show the error of the widened value.
                text = realText(src->fltVal, 7);
                break;
            case VT_R8:
                text = realText(src->dblVal, 15);
                break;
            default: {
                Number n;
                bool unused = false;
                const HRESULT hr = readNumber(src, false, &n, &unused);
                if (FAILED(hr)) return hr;
                // Reals, booleans and empty values were taken by the cases above and a BSTR source
                // by convertAny, so the Number here is a signed or unsigned integer.
                text = n.kind == Number::Unsigned ? integerText(n.u) : integerText(n.s);
                break;
            }
        }
        if (!text) return E_OUTOFMEMORY;
        out->vt = VT_BSTR;
        out->bstrVal = text;
        return S_OK;
    }
    Number n;
    bool word = false;
    const HRESULT hr = readNumber(src, vt == VT_BOOL, &n, &word);
    if (FAILED(hr)) return hr;
    if (vt == VT_BOOL) {
        // S_FALSE is a success code that passed the FAILED test; in that case n was not filled and
        // word holds the answer.
        const bool value = hr == S_FALSE ? word : isNonZero(n);
        out->vt = VT_BOOL;
        out->boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    return storeNumber(n, vt, out);
}

HRESULT convertArray(VARIANT* out, const VARIANT* src, VARTYPE vt) {
    // Copies the raw bytes of the string, not one byte per character: "AB" becomes an array of 4.
    // A null BSTR has length 0 and gives an empty array, with the copy skipped.
    if (src->vt == VT_BSTR && vt == (VT_ARRAY | VT_UI1)) {
        const UINT bytes = SysStringByteLen(src->bstrVal);
        SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, bytes);
        if (!array) return E_OUTOFMEMORY;
        if (bytes > 0) std::memcpy(array->pvData, src->bstrVal, bytes);
        out->vt = vt;
        out->parray = array;
        return S_OK;
    }
    if (src->vt == (VT_ARRAY | VT_UI1) && vt == VT_BSTR) {
        SAFEARRAY* array = src->parray;
        // The length is taken from the first bound alone, so the array must have one dimension of
        // single-byte elements.
        if (!array || SafeArrayGetDim(array) != 1 || array->cbElements != 1)
            return DISP_E_TYPEMISMATCH;
        void* data = nullptr;
        HRESULT hr = SafeArrayAccessData(array, &data);
        if (FAILED(hr)) return hr;
        // The byte-counted allocation keeps odd lengths, so bytes that came from a BSTR return
        // unchanged.
        BSTR text = SysAllocStringByteLen(static_cast<LPCSTR>(data), array->rgsabound[0].cElements);
        // The array is unlocked before the allocation is checked, so that both outcomes leave the
        // source unlocked.
        SafeArrayUnaccessData(array);
        if (!text) return E_OUTOFMEMORY;
        out->vt = VT_BSTR;
        out->bstrVal = text;
        return S_OK;
    }
    return DISP_E_TYPEMISMATCH;
}

// Declared ahead because convertObject and convertAny call each other.
HRESULT convertAny(VARIANT* out, const VARIANT* src, USHORT flags, VARTYPE vt, int depth);

HRESULT convertObject(VARIANT* out, const VARIANT* src, USHORT flags, VARTYPE vt, int depth) {
    // IDispatch derives from IUnknown, so this member can be read for either object type.
    IUnknown* object = src->punkVal;
    if (vt == VT_UNKNOWN || vt == VT_DISPATCH) {
        void* other = nullptr;
        // A null object stays null and converts successfully to the other interface type.
        if (object) {
            const HRESULT hr =
                object->QueryInterface(vt == VT_DISPATCH ? IID_IDispatch : IID_IUnknown, &other);
            if (FAILED(hr) || !other) return DISP_E_TYPEMISMATCH;
        }
        out->vt = vt;
        // The reference added by QueryInterface passes to out, so there is no further AddRef.
        out->punkVal = static_cast<IUnknown*>(other);  // IDispatch* shares the address
        return S_OK;
    }
    // Any other target reads the object's default property, once.
    if (!object || (flags & VARIANT_NOVALUEPROP) || depth > 0) return DISP_E_TYPEMISMATCH;
    IDispatch* dispatch = nullptr;
    if (src->vt == VT_DISPATCH) {
        dispatch = src->pdispVal;
        // Takes a reference to match the one QueryInterface adds on the other branch, so the
        // single Release below suits both. It also keeps the object alive during the call.
        dispatch->AddRef();
    } else if (FAILED(object->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch))) ||
               !dispatch) {
        return DISP_E_TYPEMISMATCH;
    }
    VARIANT value;
    // Invoke may fail without writing a result, and VariantClear below needs a valid type in that
    // case too.
    VariantInit(&value);
    DISPPARAMS noArguments = {nullptr, nullptr, 0, 0};
    HRESULT hr = dispatch->Invoke(DISPID_VALUE, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET,
                                  &noArguments, &value, nullptr, nullptr);
    dispatch->Release();
    // The raised depth stops a default value that is itself an object from being followed further,
    // which also ends cycles between objects.
    if (SUCCEEDED(hr)) hr = convertAny(out, &value, flags, vt, depth + 1);
    VariantClear(&value);
    return hr;
}

// Converts src into out (uninitialised); on failure out stays VT_EMPTY.
HRESULT convertAny(VARIANT* out, const VARIANT* src, USHORT flags, VARTYPE vt, int depth) {
    VariantInit(out);
    if (!isValidVariantType(src->vt)) return DISP_E_BADVARTYPE;
    if (src->vt & VT_BYREF) {
        // Resolves the reference into an owned copy and converts that. A reference to a VARIANT
        // which is itself by reference comes back by reference and is resolved by the next call.
        // The depth stays the same because no default property was read.
        VARIANT value;
        VariantInit(&value);
        HRESULT hr = VariantCopyInd(&value, src);
        if (SUCCEEDED(hr)) hr = convertAny(out, &value, flags, vt, depth);
        VariantClear(&value);
        return hr;
    }
    const VARTYPE from = src->vt;
    // Equal types get an independent copy, or one more reference for an interface. Objects are
    // therefore not asked for their default value here.
    if (from == vt) return copyVariantInto(out, src);
    // Emptying succeeds for a source of any valid type, since out is already VT_EMPTY.
    if (vt == VT_EMPTY) return S_OK;
    if (vt == VT_NULL) {
        if (from != VT_EMPTY) return DISP_E_TYPEMISMATCH;
        out->vt = VT_NULL;
        return S_OK;
    }
    // Objects come before arrays because a default property may itself supply the byte array or
    // string that was asked for.
    if (from == VT_UNKNOWN || from == VT_DISPATCH) return convertObject(out, src, flags, vt, depth);
    if ((from & VT_ARRAY) || (vt & VT_ARRAY)) return convertArray(out, src, vt);
    if (!isScalarSource(from) || !isScalarTarget(vt)) return DISP_E_TYPEMISMATCH;
    return convertScalar(out, src, flags, vt);
}

}  // namespace

extern "C" {

// Builds the converted value in a local VARIANT and replaces the destination at the end. A failed
// conversion leaves the destination as it was, and source and destination may be the same VARIANT.
HRESULT VariantChangeType(VARIANTARG* pvargDest, const VARIANTARG* pvarSrc, USHORT wFlags,
                          VARTYPE vt) {
    if (!pvargDest || !pvarSrc) return E_INVALIDARG;
    // A by-reference target is refused because the result would need storage to point at, and the
    // caller supplies none.
    if ((vt & VT_BYREF) || !isValidVariantType(vt)) return DISP_E_BADVARTYPE;
    VARIANT result;
    HRESULT hr;
    // Parsing text uses std::string, which can throw; the exception must not cross the C interface
    // and is turned into an HRESULT.
    try {
        hr = convertAny(&result, pvarSrc, wFlags, vt, 0);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    if (FAILED(hr)) return hr;
    // The result is complete before the destination (possibly the source) is cleared.
    hr = VariantClear(pvargDest);
    if (FAILED(hr)) {
        // Clearing fails, for example, when the destination holds a locked array. The result has
        // not been handed over yet and must be freed here; on success the plain assignment moves
        // its ownership to the destination.
        VariantClear(&result);
        return hr;
    }
    *pvargDest = result;
    return S_OK;
}

// The locale is ignored because text is read and written in the same invariant form for all
// locales.
HRESULT VariantChangeTypeEx(VARIANTARG* pvargDest, const VARIANTARG* pvarSrc, LCID /*lcid*/,
                            USHORT wFlags, VARTYPE vt) {
    return VariantChangeType(pvargDest, pvarSrc, wFlags, vt);
}

}  // extern "C"
