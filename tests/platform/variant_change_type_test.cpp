// VariantChangeType: a table of scalar conversions (text, booleans, ranges,
// rounding), then by-reference sources, in-place conversion, byte arrays and
// objects converted through their default value.
#include <gtest/gtest.h>
#include <oleauto.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "platform/automation_test_support.h"

using platform_test::CountedObject;
using platform_test::ScopedBstr;
using platform_test::ScopedVariant;
using platform_test::textOf;

namespace {

// A scalar VARIANT value described in a table row.
struct Value {
    // Selects which one of the other fields carries the value. The rest stay at their defaults and
    // are not read.
    VARTYPE vt;
    // Holds the signed integers and also VT_ERROR, VT_CY and VT_BOOL.
    int64_t i = 0;
    // Separate from i because values above INT64_MAX, such as UINT64_MAX, would not fit there.
    uint64_t u = 0;
    double d = 0;
    // Borrowed from a string literal and never freed. build makes a BSTR from it whenever a
    // VARIANT needs one.
    const char16_t* text = nullptr;
};

// This and the following helpers fill Value by position, so the order of its fields must not
// change without changing them too.
Value emptyValue() {
    return {VT_EMPTY};
}
Value nullValue() {
    return {VT_NULL};
}
Value signedValue(VARTYPE vt, int64_t i) {
    return {vt, i};
}
// The explicit 0 skips the signed field so that u lands in its own.
Value unsignedValue(VARTYPE vt, uint64_t u) {
    return {vt, 0, u};
}
Value realValue(VARTYPE vt, double d) {
    return {vt, 0, 0, d};
}
// Uses -1 for true, the same number as VARIANT_TRUE, though both build and expectHolds only ask
// whether it is zero.
Value boolValue(bool b) {
    return {VT_BOOL, b ? -1 : 0};
}
Value textValue(const char16_t* text) {
    return {VT_BSTR, 0, 0, 0, text};
}

// Sets up v from scratch without releasing earlier contents, so it must be given a VARIANT that
// owns nothing. The caller clears v afterwards, since a text value allocates a string.
void build(const Value& value, VARIANT* v) {
    VariantInit(v);
    v->vt = value.vt;
    switch (value.vt) {
        case VT_I1:
            v->cVal = static_cast<CHAR>(value.i);
            break;
        case VT_I2:
            v->iVal = static_cast<SHORT>(value.i);
            break;
        case VT_I4:
            v->lVal = static_cast<LONG>(value.i);
            break;
        case VT_INT:
            v->intVal = static_cast<INT>(value.i);
            break;
        case VT_I8:
            v->llVal = value.i;
            break;
        case VT_ERROR:
            v->scode = static_cast<SCODE>(value.i);
            break;
        case VT_CY:
            // The raw integer is stored unscaled by this helper. A currency counts in
            // ten-thousandths, so the 10000 used in the table stands for 1.
            v->cyVal.int64 = value.i;
            break;
        case VT_UI1:
            v->bVal = static_cast<BYTE>(value.u);
            break;
        case VT_UI2:
            v->uiVal = static_cast<USHORT>(value.u);
            break;
        case VT_UI4:
            v->ulVal = static_cast<ULONG>(value.u);
            break;
        case VT_UINT:
            v->uintVal = static_cast<UINT>(value.u);
            break;
        case VT_UI8:
            v->ullVal = value.u;
            break;
        case VT_R4:
            v->fltVal = static_cast<float>(value.d);
            break;
        case VT_R8:
            v->dblVal = value.d;
            break;
        case VT_BOOL:
            v->boolVal = value.i ? VARIANT_TRUE : VARIANT_FALSE;
            break;
        case VT_BSTR:
            // Allocates a new BSTR that v then owns. This is the only case here that needs
            // freeing.
            v->bstrVal = SysAllocString(value.text);
            break;
        // Reached by VT_EMPTY and VT_NULL, which have no value, and by the invalid type 15, for
        // which the tag alone is what the test needs.
        default:
            break;
    }
}

void expectHolds(const Value& expected, const VARIANT& actual, const std::string& row) {
    // The tag has to match before a union member is read, as the wrong member would give a
    // meaningless number. ASSERT leaves only this helper, so the caller goes on with the next row.
    ASSERT_EQ(expected.vt, actual.vt) << row;
    switch (expected.vt) {
        case VT_I1:
            EXPECT_EQ(expected.i, actual.cVal) << row;
            break;
        case VT_I2:
            EXPECT_EQ(expected.i, actual.iVal) << row;
            break;
        case VT_I4:
            EXPECT_EQ(expected.i, actual.lVal) << row;
            break;
        case VT_INT:
            EXPECT_EQ(expected.i, actual.intVal) << row;
            break;
        case VT_I8:
            EXPECT_EQ(expected.i, actual.llVal) << row;
            break;
        case VT_UI1:
            EXPECT_EQ(expected.u, actual.bVal) << row;
            break;
        case VT_UI2:
            EXPECT_EQ(expected.u, actual.uiVal) << row;
            break;
        case VT_UI4:
            EXPECT_EQ(expected.u, actual.ulVal) << row;
            break;
        case VT_UINT:
            EXPECT_EQ(expected.u, actual.uintVal) << row;
            break;
        case VT_UI8:
            EXPECT_EQ(expected.u, actual.ullVal) << row;
            break;
        case VT_R4:
            // The expected double is narrowed first. A value such as 3.14 has no exact binary
            // form, so its float and double versions are not equal when compared directly.
            EXPECT_EQ(static_cast<float>(expected.d), actual.fltVal) << row;
            break;
        case VT_R8:
            EXPECT_EQ(expected.d, actual.dblVal) << row;
            // Negative and positive zero compare equal, so the sign needs its own check. It
            // matters for the row where 1e-400 has to become plain zero.
            EXPECT_EQ(std::signbit(expected.d), std::signbit(actual.dblVal)) << row;
            break;
        case VT_BOOL:
            EXPECT_EQ(expected.i ? VARIANT_TRUE : VARIANT_FALSE, actual.boolVal) << row;
            break;
        case VT_BSTR:
            // A null BSTR also stands for empty text, but a conversion has to return a real
            // string, even for VT_EMPTY.
            ASSERT_NE(nullptr, actual.bstrVal) << row;
            EXPECT_EQ(std::u16string(expected.text), textOf(actual.bstrVal)) << row;
            break;
        default:
            break;
    }
}

struct ChangeCase {
    // Printed with each failed check, because all rows run inside one test and the line number
    // would not tell them apart.
    const char* row;
    Value from;
    VARTYPE to;
    // Passed on unchanged. VARIANT_ALPHABOOL, for example, makes true convert to "True" instead of
    // "-1".
    USHORT flags;
    HRESULT hr;
    Value expected;  // when hr is S_OK
};

// Not a number has no integer counterpart, so the table expects an overflow rather than some
// arbitrary integer.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

const ChangeCase kCases[] = {
    // Numbers to text: invariant decimal, up to 15 (R8) or 7 (R4) significant digits.
    {"I4 to text", signedValue(VT_I4, 42), VT_BSTR, 0, S_OK, textValue(u"42")},
    {"negative I2 to text", signedValue(VT_I2, -7), VT_BSTR, 0, S_OK, textValue(u"-7")},
    {"I8 min to text", signedValue(VT_I8, INT64_MIN), VT_BSTR, 0, S_OK,
     textValue(u"-9223372036854775808")},
    {"UI8 max to text", unsignedValue(VT_UI8, UINT64_MAX), VT_BSTR, 0, S_OK,
     textValue(u"18446744073709551615")},
    {"R8 fraction to text", realValue(VT_R8, 1.5), VT_BSTR, 0, S_OK, textValue(u"1.5")},
    {"R8 0.1 to text", realValue(VT_R8, 0.1), VT_BSTR, 0, S_OK, textValue(u"0.1")},
    {"R8 third to text", realValue(VT_R8, 1.0 / 3), VT_BSTR, 0, S_OK,
     textValue(u"0.333333333333333")},
    {"R8 large to text", realValue(VT_R8, 1e20), VT_BSTR, 0, S_OK, textValue(u"1E+20")},
    {"R8 1e15 to text", realValue(VT_R8, 1e15), VT_BSTR, 0, S_OK, textValue(u"1E+15")},
    {"R8 1e14 to text", realValue(VT_R8, 1e14), VT_BSTR, 0, S_OK, textValue(u"100000000000000")},
    {"R8 small to text", realValue(VT_R8, 0.00001), VT_BSTR, 0, S_OK, textValue(u"1E-05")},
    {"R8 negative zero to text", realValue(VT_R8, -0.0), VT_BSTR, 0, S_OK, textValue(u"0")},
    {"R4 to text", realValue(VT_R4, 3.14), VT_BSTR, 0, S_OK, textValue(u"3.14")},
    // Booleans and text.
    {"true to text", boolValue(true), VT_BSTR, 0, S_OK, textValue(u"-1")},
    {"false to text", boolValue(false), VT_BSTR, 0, S_OK, textValue(u"0")},
    {"true to alpha text", boolValue(true), VT_BSTR, VARIANT_ALPHABOOL, S_OK, textValue(u"True")},
    {"false to alpha text", boolValue(false), VT_BSTR, VARIANT_ALPHABOOL, S_OK,
     textValue(u"False")},
    {"True text to bool", textValue(u"True"), VT_BOOL, 0, S_OK, boolValue(true)},
    {"padded false text to bool", textValue(u" fALSE\t"), VT_BOOL, 0, S_OK, boolValue(false)},
    {"-1 text to bool", textValue(u"-1"), VT_BOOL, 0, S_OK, boolValue(true)},
    {"0 text to bool", textValue(u"0"), VT_BOOL, 0, S_OK, boolValue(false)},
    {"word text to bool", textValue(u"yes"), VT_BOOL, 0, DISP_E_TYPEMISMATCH, {}},
    {"True text to I4", textValue(u"True"), VT_I4, 0, DISP_E_TYPEMISMATCH, {}},
    // Text to numbers.
    {"text to I4", textValue(u"123"), VT_I4, 0, S_OK, signedValue(VT_I4, 123)},
    {"padded negative text to I4", textValue(u" -45 "), VT_I4, 0, S_OK, signedValue(VT_I4, -45)},
    {"plus text to I4", textValue(u"+7"), VT_I4, 0, S_OK, signedValue(VT_I4, 7)},
    {"half rounds to even (down)", textValue(u"2.5"), VT_I4, 0, S_OK, signedValue(VT_I4, 2)},
    {"half rounds to even (up)", textValue(u"3.5"), VT_I4, 0, S_OK, signedValue(VT_I4, 4)},
    {"negative half rounds to even", textValue(u"-2.5"), VT_I4, 0, S_OK, signedValue(VT_I4, -2)},
    {"exponent text to I4", textValue(u"1e3"), VT_I4, 0, S_OK, signedValue(VT_I4, 1000)},
    {"I4 min text", textValue(u"-2147483648"), VT_I4, 0, S_OK, signedValue(VT_I4, INT32_MIN)},
    {"I4 overflow text", textValue(u"2147483648"), VT_I4, 0, DISP_E_OVERFLOW, {}},
    {"I8 max text stays exact", textValue(u"9223372036854775807"), VT_I8, 0, S_OK,
     signedValue(VT_I8, INT64_MAX)},
    {"UI8 max text stays exact", textValue(u"18446744073709551615"), VT_UI8, 0, S_OK,
     unsignedValue(VT_UI8, UINT64_MAX)},
    {"UI8 overflow text", textValue(u"18446744073709551616"), VT_UI8, 0, DISP_E_OVERFLOW, {}},
    {"negative text to UI4", textValue(u"-1"), VT_UI4, 0, DISP_E_OVERFLOW, {}},
    {"text to R8", textValue(u"1.25"), VT_R8, 0, S_OK, realValue(VT_R8, 1.25)},
    {"bare fraction text to R8", textValue(u"-.5"), VT_R8, 0, S_OK, realValue(VT_R8, -0.5)},
    {"R8 overflow text", textValue(u"1e400"), VT_R8, 0, DISP_E_OVERFLOW, {}},
    {"R8 underflow text", textValue(u"1e-400"), VT_R8, 0, S_OK, realValue(VT_R8, 0.0)},
    {"R4 overflow text", textValue(u"1e39"), VT_R4, 0, DISP_E_OVERFLOW, {}},
    {"trailing junk", textValue(u"12abc"), VT_I4, 0, DISP_E_TYPEMISMATCH, {}},
    {"empty text", textValue(u""), VT_I4, 0, DISP_E_TYPEMISMATCH, {}},
    {"blank text", textValue(u"   "), VT_R8, 0, DISP_E_TYPEMISMATCH, {}},
    {"exponent without digits", textValue(u"1e"), VT_R8, 0, DISP_E_TYPEMISMATCH, {}},
    {"lone point", textValue(u"."), VT_R8, 0, DISP_E_TYPEMISMATCH, {}},
    {"hex text", textValue(u"0x10"), VT_I4, 0, DISP_E_TYPEMISMATCH, {}},
    {"nan text", textValue(u"nan"), VT_R8, 0, DISP_E_TYPEMISMATCH, {}},
    {"infinity text", textValue(u"inf"), VT_R8, 0, DISP_E_TYPEMISMATCH, {}},
    {"non-ASCII digits", textValue(u"\u0661"), VT_I4, 0, DISP_E_TYPEMISMATCH, {}},
    // Between numbers: ranges and rounding.
    {"I4 into UI1", signedValue(VT_I4, 255), VT_UI1, 0, S_OK, unsignedValue(VT_UI1, 255)},
    {"I4 above UI1", signedValue(VT_I4, 256), VT_UI1, 0, DISP_E_OVERFLOW, {}},
    {"negative I4 to UI1", signedValue(VT_I4, -1), VT_UI1, 0, DISP_E_OVERFLOW, {}},
    {"I4 into I1", signedValue(VT_I4, -128), VT_I1, 0, S_OK, signedValue(VT_I1, -128)},
    {"I4 below I1", signedValue(VT_I4, -129), VT_I1, 0, DISP_E_OVERFLOW, {}},
    {"UI4 max above I4", unsignedValue(VT_UI4, UINT32_MAX), VT_I4, 0, DISP_E_OVERFLOW, {}},
    {"UI4 max into I8", unsignedValue(VT_UI4, UINT32_MAX), VT_I8, 0, S_OK,
     signedValue(VT_I8, UINT32_MAX)},
    {"I8 into UINT", signedValue(VT_I8, 4000000000LL), VT_UINT, 0, S_OK,
     unsignedValue(VT_UINT, 4000000000u)},
    {"UI2 into INT", unsignedValue(VT_UI2, 65535), VT_INT, 0, S_OK, signedValue(VT_INT, 65535)},
    {"R8 half to I4", realValue(VT_R8, 2.5), VT_I4, 0, S_OK, signedValue(VT_I4, 2)},
    {"negative R8 half to I4", realValue(VT_R8, -3.5), VT_I4, 0, S_OK, signedValue(VT_I4, -4)},
    {"R8 just below I4 limit", realValue(VT_R8, 2147483647.4), VT_I4, 0, S_OK,
     signedValue(VT_I4, INT32_MAX)},
    {"R8 rounding past I4 limit", realValue(VT_R8, 2147483647.5), VT_I4, 0, DISP_E_OVERFLOW, {}},
    {"R8 2^63 to I8", realValue(VT_R8, 9223372036854775808.0), VT_I8, 0, DISP_E_OVERFLOW, {}},
    {"small negative R8 to UI1", realValue(VT_R8, -0.4), VT_UI1, 0, S_OK, unsignedValue(VT_UI1, 0)},
    {"NaN to I4", realValue(VT_R8, kNaN), VT_I4, 0, DISP_E_OVERFLOW, {}},
    {"R8 beyond R4", realValue(VT_R8, 1e39), VT_R4, 0, DISP_E_OVERFLOW, {}},
    {"R8 into R4", realValue(VT_R8, 1.5), VT_R4, 0, S_OK, realValue(VT_R4, 1.5)},
    {"I8 to R8", signedValue(VT_I8, -123456789), VT_R8, 0, S_OK, realValue(VT_R8, -123456789.0)},
    // Booleans and numbers: True is -1 (all ones when unsigned), nonzero is True.
    {"true to I2", boolValue(true), VT_I2, 0, S_OK, signedValue(VT_I2, -1)},
    {"true to UI1", boolValue(true), VT_UI1, 0, S_OK, unsignedValue(VT_UI1, 255)},
    {"true to R8", boolValue(true), VT_R8, 0, S_OK, realValue(VT_R8, -1.0)},
    {"false to UI4", boolValue(false), VT_UI4, 0, S_OK, unsignedValue(VT_UI4, 0)},
    {"zero to bool", signedValue(VT_I4, 0), VT_BOOL, 0, S_OK, boolValue(false)},
    {"five to bool", signedValue(VT_I4, 5), VT_BOOL, 0, S_OK, boolValue(true)},
    {"fraction to bool", realValue(VT_R8, 0.1), VT_BOOL, 0, S_OK, boolValue(true)},
    // Empty, null and the types left out.
    {"empty to I4", emptyValue(), VT_I4, 0, S_OK, signedValue(VT_I4, 0)},
    {"empty to text", emptyValue(), VT_BSTR, 0, S_OK, textValue(u"")},
    {"empty to bool", emptyValue(), VT_BOOL, 0, S_OK, boolValue(false)},
    {"anything to empty", signedValue(VT_I4, 9), VT_EMPTY, 0, S_OK, emptyValue()},
    {"empty to null", emptyValue(), VT_NULL, 0, S_OK, nullValue()},
    {"null to I4", nullValue(), VT_I4, 0, DISP_E_TYPEMISMATCH, {}},
    {"null to text", nullValue(), VT_BSTR, 0, DISP_E_TYPEMISMATCH, {}},
    {"I4 to null", signedValue(VT_I4, 1), VT_NULL, 0, DISP_E_TYPEMISMATCH, {}},
    {"error to I4", signedValue(VT_ERROR, 5), VT_I4, 0, DISP_E_TYPEMISMATCH, {}},
    {"currency to text", signedValue(VT_CY, 10000), VT_BSTR, 0, DISP_E_TYPEMISMATCH, {}},
    {"I4 to currency", signedValue(VT_I4, 1), VT_CY, 0, DISP_E_TYPEMISMATCH, {}},
    {"same type copies", signedValue(VT_ERROR, 5), VT_ERROR, 0, S_OK, signedValue(VT_ERROR, 5)},
    {"bad source type", {15}, VT_I4, 0, DISP_E_BADVARTYPE, {}},
    {"by-reference target", signedValue(VT_I4, 1), VT_I4 | VT_BYREF, 0, DISP_E_BADVARTYPE, {}},
    {"VT_VARIANT target", signedValue(VT_I4, 1), VT_VARIANT, 0, DISP_E_BADVARTYPE, {}},
};

}  // namespace

TEST(VariantChangeType, ConvertsPerTable) {
    for (const ChangeCase& c : kCases) {
        VARIANT source;
        build(c.from, &source);
        VARIANT result;
        // The destination must be initialized, since the conversion releases whatever it holds. It
        // also gives the known state that failed rows are checked against.
        VariantInit(&result);
        const HRESULT hr = VariantChangeType(&result, &source, c.flags, c.to);
        EXPECT_EQ(c.hr, hr) << c.row;
        // Both codes have to be S_OK. If a row that should fail succeeds, its expected value is
        // only a placeholder, and the check above has already reported the mismatch.
        if (hr == S_OK && c.hr == S_OK) {
            expectHolds(c.expected, result, c.row);
        } else {
            EXPECT_EQ(VT_EMPTY, result.vt) << c.row << ": the destination is unchanged on failure";
        }
        // Type 15 is not a valid tag, so VariantClear could not handle it, and build allocated
        // nothing for it.
        if (c.from.vt != 15) VariantClear(&source);
        VariantClear(&result);
    }
}

TEST(VariantChangeType, RealsSurviveTextRoundTrips) {
    // The values cover a fraction without an exact binary form, a negative number, very small and
    // very large exponents, and an integer of more than fifteen digits.
    const double values[] = {0.1, -123.456, 1e-300, 6.02214076e23, 9007199254740993.0, 1.0 / 7};
    for (double value : values) {
        ScopedVariant v;
        v->vt = VT_R8;
        v->dblVal = value;
        // Source and destination are the same VARIANT, so the second call converts the very text
        // that the first one produced.
        ASSERT_EQ(S_OK, VariantChangeType(v.get(), v.get(), 0, VT_BSTR));
        ASSERT_EQ(S_OK, VariantChangeType(v.get(), v.get(), 0, VT_R8));
        // Text keeps fifteen significant digits: within a relative 1e-15.
        EXPECT_NEAR(value, v->dblVal, std::fabs(value) * 1e-15) << value;
    }
}

TEST(VariantChangeType, DereferencesByReferenceSources) {
    LONG number = 77;
    // ref only points at locals and owns nothing. It can therefore be given a new tag and pointer
    // for each part of the test without being cleared.
    VARIANT ref;
    VariantInit(&ref);
    ref.vt = VT_I4 | VT_BYREF;
    ref.plVal = &number;
    ScopedVariant out;
    ASSERT_EQ(S_OK, VariantChangeType(out.get(), &ref, 0, VT_BSTR));
    EXPECT_EQ(u"77", textOf(out->bstrVal));
    // The source keeps its by-reference tag: the value is read through the pointer and the source
    // itself is not rewritten.
    EXPECT_EQ(VT_I4 | VT_BYREF, ref.vt);

    ScopedBstr text(u"12");
    // A by-reference string needs the address of a BSTR variable, so the pointer is copied into
    // one. The string itself still belongs to text.
    BSTR referenced = text.get();
    ref.vt = VT_BSTR | VT_BYREF;
    ref.pbstrVal = &referenced;
    // out still holds the string "77" from the first conversion, so the call has to release that
    // before it stores the integer.
    ASSERT_EQ(S_OK, VariantChangeType(out.get(), &ref, 0, VT_I4));
    EXPECT_EQ(12, out->lVal);
    EXPECT_EQ(text.get(), referenced);  // the referenced string is untouched
    EXPECT_EQ(u"12", textOf(text.get()));

    VARIANT inner;
    VariantInit(&inner);
    inner.vt = VT_BOOL;
    inner.boolVal = VARIANT_TRUE;
    ref.vt = VT_VARIANT | VT_BYREF;
    ref.pvarVal = &inner;
    // Two steps are needed: follow the pointer to inner, then convert its boolean. The flag has to
    // reach the second step, otherwise the text would be "-1".
    ASSERT_EQ(S_OK, VariantChangeType(out.get(), &ref, VARIANT_ALPHABOOL, VT_BSTR));
    EXPECT_EQ(u"True", textOf(out->bstrVal));
}

TEST(VariantChangeType, ConvertsInPlaceAndKeepsTheSourceOnFailure) {
    ScopedVariant v;
    v->vt = VT_BSTR;
    v->bstrVal = SysAllocString(u"  314 ");
    // With the same VARIANT on both sides, the text has to be read before it is released, and the
    // result can be stored only after that.
    ASSERT_EQ(S_OK, VariantChangeType(v.get(), v.get(), 0, VT_I2));
    EXPECT_EQ(VT_I2, v->vt);
    EXPECT_EQ(314, v->iVal);

    // 314 is above 255, the largest unsigned byte. As the source is also the destination, a
    // failure has to leave both tag and value as they were, which the next two checks confirm.
    EXPECT_EQ(DISP_E_OVERFLOW, VariantChangeType(v.get(), v.get(), 0, VT_UI1));
    EXPECT_EQ(VT_I2, v->vt);
    EXPECT_EQ(314, v->iVal);

    // The destination's previous contents are released.
    ScopedVariant dest;
    dest->vt = VT_BSTR;
    dest->bstrVal = SysAllocString(u"replaced");
    ASSERT_EQ(S_OK, VariantChangeType(dest.get(), v.get(), 0, VT_BSTR));
    EXPECT_EQ(u"314", textOf(dest->bstrVal));
}

TEST(VariantChangeType, TextAndByteArraysConvertBytewise) {
    ScopedVariant text;
    text->vt = VT_BSTR;
    // The z ends the hex escape, so the literal has the four bytes 01 00 FF 7A, and its terminator
    // is the fifth. The byte-length allocator is needed because five bytes are not a whole number
    // of 16-bit characters.
    text->bstrVal = SysAllocStringByteLen("\x01\x00\xFFz", 5);  // odd length, embedded NUL
    ScopedVariant bytes;
    ASSERT_EQ(S_OK, VariantChangeType(bytes.get(), text.get(), 0, VT_ARRAY | VT_UI1));
    ASSERT_EQ(VT_ARRAY | VT_UI1, bytes->vt);
    // One array element per byte, not per character. The memcmp that follows covers the bytes
    // after the embedded zero, which a conversion stopping at a terminator would lose.
    ASSERT_EQ(5u, bytes->parray->rgsabound[0].cElements);
    EXPECT_EQ(0, std::memcmp(bytes->parray->pvData, "\x01\x00\xFFz", 5));

    ScopedVariant back;
    ASSERT_EQ(S_OK, VariantChangeType(back.get(), bytes.get(), 0, VT_BSTR));
    // The byte length is checked because SysStringLen counts whole characters and would report 2
    // for five bytes.
    ASSERT_EQ(5u, SysStringByteLen(back->bstrVal));
    EXPECT_EQ(0, std::memcmp(back->bstrVal, "\x01\x00\xFFz", 5));

    ScopedVariant other;
    // Byte arrays convert to text but not to numbers, and text converts to arrays of VT_UI1 only.
    EXPECT_EQ(DISP_E_TYPEMISMATCH, VariantChangeType(other.get(), bytes.get(), 0, VT_I4));
    EXPECT_EQ(DISP_E_TYPEMISMATCH, VariantChangeType(other.get(), text.get(), 0, VT_ARRAY | VT_I4));
}

TEST(VariantChangeType, ObjectsConvertThroughTheirDefaultValue) {
    CountedObject object;
    object.defaultValue()->vt = VT_I4;
    object.defaultValue()->lVal = 5;
    ScopedVariant source;
    source->vt = VT_DISPATCH;
    source->pdispVal = &object;
    // source releases its object when cleared, so it needs a reference of its own. The count is
    // now 2: the test's and the one held by source.
    object.AddRef();

    ScopedVariant out;
    // Works in two steps: the object supplies its default value, the integer 5, which is then
    // converted to the requested text.
    ASSERT_EQ(S_OK, VariantChangeType(out.get(), source.get(), 0, VT_BSTR));
    EXPECT_EQ(u"5", textOf(out->bstrVal));
    // This flag forbids asking for the default value, so the object has nothing to convert and the
    // types do not match.
    EXPECT_EQ(DISP_E_TYPEMISMATCH,
              VariantChangeType(out.get(), source.get(), VARIANT_NOVALUEPROP, VT_I4));

    // An IUnknown source is asked for IDispatch first.
    source->vt = VT_UNKNOWN;
    ASSERT_EQ(S_OK, VariantChangeType(out.get(), source.get(), 0, VT_R8));
    EXPECT_EQ(5.0, out->dblVal);

    // A failing default property reports its own error.
    VariantClear(object.defaultValue());
    // The object's own code comes through instead of a general type mismatch, so callers can tell
    // a missing default value from an unsuitable type.
    EXPECT_EQ(DISP_E_MEMBERNOTFOUND, VariantChangeType(out.get(), source.get(), 0, VT_I4));

    // Between the two interface types: QueryInterface, one reference more.
    ASSERT_EQ(S_OK, VariantChangeType(out.get(), source.get(), 0, VT_DISPATCH));
    EXPECT_EQ(VT_DISPATCH, out->vt);
    EXPECT_EQ(static_cast<IDispatch*>(&object), out->pdispVal);
    // One reference each for the test, source and out. The earlier conversions through the default
    // value left none behind.
    EXPECT_EQ(3u, object.refs());
    VariantClear(out.get());
    // Also resets source to VT_EMPTY, so it can take a different object below without leaking this
    // one.
    VariantClear(source.get());
    EXPECT_EQ(1u, object.refs());

    CountedObject plain(false);  // no IDispatch
    source->vt = VT_UNKNOWN;
    source->punkVal = &plain;
    plain.AddRef();
    // A missing IDispatch is reported as a type mismatch, not as the E_NOINTERFACE that a failed
    // QueryInterface returns. Converting to a number fails the same way, because the default value
    // can be reached only through IDispatch.
    EXPECT_EQ(DISP_E_TYPEMISMATCH, VariantChangeType(out.get(), source.get(), 0, VT_DISPATCH));
    EXPECT_EQ(DISP_E_TYPEMISMATCH, VariantChangeType(out.get(), source.get(), 0, VT_I4));
    VariantClear(source.get());
    // Back to the test's own reference: source has released its own, and the two failed
    // conversions kept none.
    EXPECT_EQ(1u, plain.refs());
}
