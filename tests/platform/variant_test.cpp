// VARIANT ownership: what VariantClear frees, what VariantCopy duplicates,
// what by-reference variants leave alone, and VariantCopyInd's dereferencing.
// Leaks show up under LeakSanitizer.
#include <gtest/gtest.h>
#include <oleauto.h>

#include "platform/automation_test_support.h"

using platform_test::CountedObject;
using platform_test::ScopedBstr;
using platform_test::ScopedVariant;
using platform_test::textOf;

namespace {

// SafeArrayPutElement stores its own copy of a BSTR, so the array does not depend on s, which
// lives for one pass only. The index i starts at the lower bound 0 and follows the list order. The
// caller owns the result and must destroy it or hand it to a variant that will.
SAFEARRAY* bstrArray(std::initializer_list<const char16_t*> items) {
    SAFEARRAY* psa = SafeArrayCreateVector(VT_BSTR, 0, static_cast<ULONG>(items.size()));
    LONG i = 0;
    for (const char16_t* item : items) {
        ScopedBstr s(item);
        EXPECT_EQ(S_OK, SafeArrayPutElement(psa, &i, s.get()));
        ++i;
    }
    return psa;
}

// SafeArrayGetElement hands back a fresh copy of the string, so it has to be freed here once the
// text has been taken. The array keeps its own element unchanged.
std::u16string bstrElement(SAFEARRAY* psa, LONG index) {
    BSTR s = nullptr;
    EXPECT_EQ(S_OK, SafeArrayGetElement(psa, &index, &s));
    std::u16string text = textOf(s);
    SysFreeString(s);
    return text;
}

}  // namespace

TEST(Variant, InitAndClearLeaveEmpty) {
    VARIANT v;
    v.vt = VT_I4;
    v.lVal = 5;
    // VariantInit only resets the type and never looks at the old contents, so it may be used on
    // uninitialised memory. For the same reason it would leak if v still owned something.
    VariantInit(&v);
    EXPECT_EQ(VT_EMPTY, v.vt);

    v.vt = VT_BSTR;
    v.bstrVal = SysAllocString(u"owned");
    EXPECT_EQ(S_OK, VariantClear(&v));  // frees the string
    EXPECT_EQ(VT_EMPTY, v.vt);
    EXPECT_EQ(S_OK, VariantClear(&v));  // clearing twice is harmless
}

TEST(Variant, ClearRejectsBadTypesAndLeavesThemAlone) {
    // VT_VARIANT is accepted in a variant only together with VT_BYREF or VT_ARRAY, while VT_EMPTY
    // and VT_NULL cannot take either flag.
    const VARTYPE bad[] = {
        15,    VT_VECTOR | VT_I4, VT_EMPTY | VT_BYREF, VT_NULL | VT_ARRAY, VT_VARIANT, VT_RECORD,
        0x0FFF};
    for (VARTYPE vt : bad) {
        VARIANT v;
        VariantInit(&v);
        v.vt = vt;
        // A non-null payload that is no valid pointer: code that tried to free or follow it before
        // checking the type would most likely crash, and the comparison below shows it was not
        // reset either.
        v.llVal = 1234;
        EXPECT_EQ(DISP_E_BADVARTYPE, VariantClear(&v)) << vt;
        EXPECT_EQ(vt, v.vt);
        EXPECT_EQ(1234, v.llVal);
        VARIANT copy;
        VariantInit(&copy);
        EXPECT_EQ(DISP_E_BADVARTYPE, VariantCopy(&copy, &v)) << vt;
        // The type check comes before anything is written, so the failed copy leaves the
        // destination empty and there is nothing to clear.
        EXPECT_EQ(VT_EMPTY, copy.vt);
    }
}

TEST(Variant, CopyDuplicatesStringsExactly) {
    ScopedVariant source;
    source->vt = VT_BSTR;
    // The five bytes are two whole UTF-16 units and one spare byte. A copy sized by SysStringLen
    // would take 5 / 2 = 2 units, or 4 bytes, and lose the final "d"; only the byte length keeps
    // it.
    source->bstrVal = SysAllocStringByteLen("a\0bcd", 5);  // odd length, embedded NUL
    ScopedVariant copy;
    ASSERT_EQ(S_OK, VariantCopy(copy.get(), source.get()));
    EXPECT_EQ(VT_BSTR, copy->vt);
    EXPECT_NE(source->bstrVal, copy->bstrVal);
    EXPECT_EQ(5u, SysStringByteLen(copy->bstrVal));
    EXPECT_EQ(0, std::memcmp(copy->bstrVal, "a\0bcd", 5));

    // A null BSTR copies as null.
    ScopedVariant nullText;
    nullText->vt = VT_BSTR;
    ASSERT_EQ(S_OK, VariantCopy(copy.get(), nullText.get()));  // also frees the previous copy
    // The type survives although there is no string: the result is a VT_BSTR holding null, not
    // VT_EMPTY and not a newly allocated empty string.
    EXPECT_EQ(VT_BSTR, copy->vt);
    EXPECT_EQ(nullptr, copy->bstrVal);
}

TEST(Variant, CopyAddRefsInterfacesAndClearReleasesThem) {
    CountedObject object;
    {
        ScopedVariant v;
        v->vt = VT_DISPATCH;
        v->pdispVal = &object;
        // The variant takes over one reference, so it needs an AddRef of its own. The count goes
        // from 1 to 2 here, to 3 with the copy, back to 2 when the copy is cleared and to 1 when v
        // leaves the block. The cleared copy is VT_EMPTY by then and releases nothing more.
        object.AddRef();
        ScopedVariant copy;
        ASSERT_EQ(S_OK, VariantCopy(copy.get(), v.get()));
        EXPECT_EQ(3u, object.refs());
        EXPECT_EQ(S_OK, VariantClear(copy.get()));
        EXPECT_EQ(2u, object.refs());
    }
    EXPECT_EQ(1u, object.refs());
}

TEST(Variant, CopyOfAnArrayIsDeep) {
    ScopedVariant source;
    source->vt = VT_ARRAY | VT_BSTR;
    source->parray = bstrArray({u"one", u"two"});
    ScopedVariant copy;
    ASSERT_EQ(S_OK, VariantCopy(copy.get(), source.get()));
    ASSERT_NE(source->parray, copy->parray);
    LONG first = 0;
    ScopedBstr changed(u"changed");
    // Replacing an element of the source after the copy tells a deep copy from a shallow one. If
    // both arrays shared their string pointers, the copy would now refer to a string that this
    // call has freed.
    ASSERT_EQ(S_OK, SafeArrayPutElement(source->parray, &first, changed.get()));
    EXPECT_EQ(u"one", bstrElement(copy->parray, 0));
    EXPECT_EQ(u"two", bstrElement(copy->parray, 1));
}

TEST(Variant, ByReferenceVariantsOwnNothing) {
    BSTR text = SysAllocString(u"kept");
    CountedObject object;
    IUnknown* unknown = &object;
    SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, 4);
    struct Case {
        VARTYPE vt;
        // Address of the variable that holds the value, for example a BSTR* for a string, as
        // VT_BYREF requires.
        void* target;
    };
    const Case cases[] = {{VT_BSTR | VT_BYREF, &text},
                          {VT_UNKNOWN | VT_BYREF, &unknown},
                          {VT_ARRAY | VT_UI1 | VT_BYREF, &array}};
    for (const Case& c : cases) {
        VARIANT v;
        VariantInit(&v);
        v.vt = c.vt;
        v.byref = c.target;
        VARIANT copy;
        VariantInit(&copy);
        ASSERT_EQ(S_OK, VariantCopy(&copy, &v));
        EXPECT_EQ(c.vt, copy.vt);
        EXPECT_EQ(c.target, copy.byref);  // the pointer, not the value
        EXPECT_EQ(S_OK, VariantClear(&copy));
        // Clearing a by-reference variant resets its type and stops there. The variables it
        // pointed to still belong to the test, which frees the array and the string itself after
        // the loop.
        EXPECT_EQ(S_OK, VariantClear(&v));
        EXPECT_EQ(VT_EMPTY, v.vt);
    }
    EXPECT_EQ(u"kept", textOf(text));  // still valid: ASan would flag a freed string
    EXPECT_EQ(1u, object.refs());
    EXPECT_EQ(S_OK, SafeArrayDestroy(array));
    SysFreeString(text);
}

TEST(Variant, ClearFailsOnALockedArrayAndKeepsIt) {
    ScopedVariant v;
    v->vt = VT_ARRAY | VT_UI1;
    v->parray = SafeArrayCreateVector(VT_UI1, 0, 2);
    ASSERT_EQ(S_OK, SafeArrayLock(v->parray));
    // A locked array cannot be destroyed, so the clear has to fail before it changes the variant.
    // Because type and pointer stay in place, the array can still be unlocked through v and freed
    // by the second clear.
    EXPECT_EQ(DISP_E_ARRAYISLOCKED, VariantClear(v.get()));
    EXPECT_EQ(VT_ARRAY | VT_UI1, v->vt);
    ASSERT_EQ(S_OK, SafeArrayUnlock(v->parray));
    EXPECT_EQ(S_OK, VariantClear(v.get()));
}

TEST(Variant, CopyFromInsideTheDestinationIsSafe) {
    // The source is an element of the array the destination owns.
    ScopedVariant dest;
    dest->vt = VT_ARRAY | VT_VARIANT;
    dest->parray = SafeArrayCreateVector(VT_VARIANT, 0, 1);
    // Elements of a new VARIANT array start zeroed, which is VT_EMPTY, so they can be filled in
    // directly. The string then belongs to the array and is freed along with it.
    VARIANT* elements = static_cast<VARIANT*>(dest->parray->pvData);
    elements[0].vt = VT_BSTR;
    elements[0].bstrVal = SysAllocString(u"inner");
    // Clearing the destination destroys the array, and with it the source element and its string.
    // The copy must therefore be complete before the old value is released. After this call
    // elements points to freed memory and must not be used.
    ASSERT_EQ(S_OK, VariantCopy(dest.get(), &elements[0]));
    EXPECT_EQ(VT_BSTR, dest->vt);
    EXPECT_EQ(u"inner", textOf(dest->bstrVal));
    EXPECT_EQ(S_OK, VariantCopy(dest.get(), dest.get()));  // self-copy is a no-op
    EXPECT_EQ(u"inner", textOf(dest->bstrVal));
}

TEST(Variant, DeeplyNestedArraysCopyAndClearWithoutRecursion) {
    // Each level is a one-element VARIANT array holding the next; a recursive
    // implementation would exhaust the stack long before the bottom.
    constexpr int kDepth = 200000;
    ScopedVariant root;
    VARIANT* level = root.get();
    for (int i = 0; i < kDepth; ++i) {
        level->vt = VT_ARRAY | VT_VARIANT;
        level->parray = SafeArrayCreateVector(VT_VARIANT, 0, 1);
        ASSERT_NE(nullptr, level->parray);
        // Steps down into the single element of the array just created, so after the loop level is
        // the innermost variant, below 200000 arrays.
        level = static_cast<VARIANT*>(level->parray->pvData);
    }
    level->vt = VT_BSTR;
    level->bstrVal = SysAllocString(u"bottom");

    ScopedVariant copy;
    ASSERT_EQ(S_OK, VariantCopy(copy.get(), root.get()));
    // The check walks the chain in a loop as well, since a recursive comparison would hit the
    // stack limit it is meant to rule out.
    const VARIANT* walk = copy.get();
    for (int i = 0; i < kDepth; ++i) {
        ASSERT_EQ(VT_ARRAY | VT_VARIANT, walk->vt);
        walk = static_cast<const VARIANT*>(walk->parray->pvData);
    }
    EXPECT_EQ(u"bottom", textOf(walk->bstrVal));
    // Both chains are cleared explicitly so that the result codes can be checked; the scoped
    // destructors then find empty variants.
    EXPECT_EQ(S_OK, VariantClear(copy.get()));
    EXPECT_EQ(S_OK, VariantClear(root.get()));
}

TEST(Variant, CopyIndDereferencesEachKind) {
    LONG number = -42;
    BSTR text = SysAllocString(u"referenced");
    CountedObject object;
    IUnknown* unknown = &object;
    SAFEARRAY* array = bstrArray({u"element"});
    DECIMAL decimal{};
    decimal.Lo64 = 12345;
    decimal.scale = 2;
    VARIANT inner;
    VariantInit(&inner);
    inner.vt = VT_R8;
    inner.dblVal = 2.5;

    VARIANT v;
    VariantInit(&v);
    // The same destination serves every step, so each call also has to release the result of the
    // one before. The source v can simply be overwritten between steps because a by-reference
    // variant owns nothing.
    ScopedVariant out;

    v.vt = VT_I4 | VT_BYREF;
    v.plVal = &number;
    ASSERT_EQ(S_OK, VariantCopyInd(out.get(), &v));
    EXPECT_EQ(VT_I4, out->vt);
    EXPECT_EQ(-42, out->lVal);

    v.vt = VT_BSTR | VT_BYREF;
    v.pbstrVal = &text;
    ASSERT_EQ(S_OK, VariantCopyInd(out.get(), &v));
    EXPECT_EQ(VT_BSTR, out->vt);
    EXPECT_NE(text, out->bstrVal);
    EXPECT_EQ(u"referenced", textOf(out->bstrVal));

    v.vt = VT_UNKNOWN | VT_BYREF;
    v.ppunkVal = &unknown;
    ASSERT_EQ(S_OK, VariantCopyInd(out.get(), &v));
    EXPECT_EQ(VT_UNKNOWN, out->vt);
    EXPECT_EQ(2u, object.refs());

    v.vt = VT_ARRAY | VT_BSTR | VT_BYREF;
    v.pparray = &array;
    ASSERT_EQ(S_OK, VariantCopyInd(out.get(), &v));
    EXPECT_EQ(1u, object.refs());  // the previous value was released
    EXPECT_EQ(VT_ARRAY | VT_BSTR, out->vt);
    EXPECT_NE(array, out->parray);
    EXPECT_EQ(u"element", bstrElement(out->parray, 0));

    v.vt = VT_DECIMAL | VT_BYREF;
    v.pdecVal = &decimal;
    // A DECIMAL fills the whole VARIANT and its reserved first two bytes overlap vt. The type must
    // therefore be set after the value is copied, or the zero in decimal would turn the result
    // into VT_EMPTY. The value here is 12345 with scale 2, that is 123.45.
    ASSERT_EQ(S_OK, VariantCopyInd(out.get(), &v));
    EXPECT_EQ(VT_DECIMAL, out->vt);
    EXPECT_EQ(12345u, out->decVal.Lo64);
    EXPECT_EQ(2, out->decVal.scale);

    v.vt = VT_VARIANT | VT_BYREF;
    v.pvarVal = &inner;
    ASSERT_EQ(S_OK, VariantCopyInd(out.get(), &v));
    // The result takes the type of the variant referred to, VT_R8, rather than VT_VARIANT.
    EXPECT_EQ(VT_R8, out->vt);
    EXPECT_EQ(2.5, out->dblVal);

    // A reference to a reference to a VARIANT is refused.
    VARIANT outer;
    VariantInit(&outer);
    outer.vt = VT_VARIANT | VT_BYREF;
    // Relies on v still being VT_VARIANT | VT_BYREF from the step above, which makes the chain
    // outer to v to inner, one level too deep.
    outer.pvarVal = &v;
    EXPECT_EQ(E_INVALIDARG, VariantCopyInd(out.get(), &outer));

    // In place: the variant becomes the value it referred to.
    v.vt = VT_BSTR | VT_BYREF;
    v.pbstrVal = &text;
    ASSERT_EQ(S_OK, VariantCopyInd(&v, &v));
    EXPECT_EQ(VT_BSTR, v.vt);
    EXPECT_NE(text, v.bstrVal);
    // v now owns a duplicate of the string, so it needs a clear of its own, while text is still
    // freed separately below.
    EXPECT_EQ(S_OK, VariantClear(&v));

    EXPECT_EQ(S_OK, SafeArrayDestroy(array));
    SysFreeString(text);
    EXPECT_EQ(1u, object.refs());
}
