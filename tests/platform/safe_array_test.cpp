// SAFEARRAY: byte vectors, bounds, zero length, locking, element ownership
// for strings, VARIANTs and interfaces, copy, resize and size limits.
#include <gtest/gtest.h>
#include <oleauto.h>

#include <cstring>

#include "platform/automation_test_support.h"

using platform_test::CountedObject;
using platform_test::ScopedBstr;
using platform_test::textOf;

TEST(SafeArray, ByteVectorRoundTrip) {
    // The arguments are element type, lower bound and element count, so valid indexes run from 0
    // to 4.
    SAFEARRAY* psa = SafeArrayCreateVector(VT_UI1, 0, 5);
    ASSERT_NE(nullptr, psa);
    EXPECT_EQ(1u, SafeArrayGetDim(psa));
    EXPECT_EQ(1u, SafeArrayGetElemsize(psa));
    VARTYPE vt = VT_EMPTY;
    ASSERT_EQ(S_OK, SafeArrayGetVartype(psa, &vt));
    EXPECT_EQ(VT_UI1, vt);

    void* data = nullptr;
    ASSERT_EQ(S_OK, SafeArrayAccessData(psa, &data));
    EXPECT_EQ(0, std::memcmp(data, "\0\0\0\0\0", 5));  // created zeroed
    std::memcpy(data, "hello", 5);
    // Pairs with SafeArrayAccessData, which locked the array. Without it the lock count would stay
    // at one and SafeArrayDestroy at the end would be refused.
    ASSERT_EQ(S_OK, SafeArrayUnaccessData(psa));

    for (LONG i = 0; i < 5; ++i) {
        BYTE b = 0;
        ASSERT_EQ(S_OK, SafeArrayGetElement(psa, &i, &b));
        EXPECT_EQ("hello"[i], static_cast<char>(b));
    }
    // Index 4 is the last of five elements, so the write turns "hello" into "hell!" and leaves the
    // first four bytes alone.
    LONG last = 4;
    BYTE bang = '!';
    ASSERT_EQ(S_OK, SafeArrayPutElement(psa, &last, &bang));
    EXPECT_EQ(0, std::memcmp(psa->pvData, "hell!", 5));
    EXPECT_EQ(S_OK, SafeArrayDestroy(psa));
}

TEST(SafeArray, BoundsAreCheckedAgainstTheLowerBound) {
    // The element count comes first and the lower bound second: 3 elements starting at 10, so the
    // upper bound is 10 + 3 - 1 = 12.
    SAFEARRAYBOUND bound = {3, 10};
    SAFEARRAY* psa = SafeArrayCreate(VT_I4, 1, &bound);
    ASSERT_NE(nullptr, psa);
    LONG lower = 0, upper = 0;
    ASSERT_EQ(S_OK, SafeArrayGetLBound(psa, 1, &lower));
    ASSERT_EQ(S_OK, SafeArrayGetUBound(psa, 1, &upper));
    EXPECT_EQ(10, lower);
    EXPECT_EQ(12, upper);
    // Dimensions are numbered from 1. For a one-dimensional array both 0 and 2 are outside the
    // range.
    EXPECT_EQ(DISP_E_BADINDEX, SafeArrayGetLBound(psa, 0, &lower));
    EXPECT_EQ(DISP_E_BADINDEX, SafeArrayGetUBound(psa, 2, &upper));

    struct Case {
        LONG index;
        HRESULT hr;
    };
    // 9 and 13 lie just outside the range. The extreme values guard the subtraction of the lower
    // bound: INT32_MIN - 10 done in 32 bits wraps round to a large positive number, so a check
    // made only for negative offsets would miss it.
    const Case cases[] = {{9, DISP_E_BADINDEX},
                          {10, S_OK},
                          {12, S_OK},
                          {13, DISP_E_BADINDEX},
                          {INT32_MIN, DISP_E_BADINDEX},
                          {INT32_MAX, DISP_E_BADINDEX}};
    for (const Case& c : cases) {
        LONG index = c.index;
        // Halving the index first keeps the sum within a LONG even for INT32_MAX. Index 10 stores
        // 1005 and index 12 stores 1006, both different from the -1 that read starts with.
        LONG value = c.index / 2 + 1000;
        EXPECT_EQ(c.hr, SafeArrayPutElement(psa, &index, &value)) << c.index;
        LONG read = -1;
        EXPECT_EQ(c.hr, SafeArrayGetElement(psa, &index, &read)) << c.index;
        if (c.hr == S_OK) {
            EXPECT_EQ(c.index / 2 + 1000, read);
        }
        void* address = nullptr;
        EXPECT_EQ(c.hr, SafeArrayPtrOfIndex(psa, &index, &address)) << c.index;
        if (c.hr == S_OK) {
            // The address is counted from the lower bound, not from zero: index 12 is element 2,
            // which is 8 bytes into the data.
            EXPECT_EQ(static_cast<LONG*>(psa->pvData) + (c.index - 10), address);
        }
    }
    EXPECT_EQ(E_INVALIDARG, SafeArrayGetElement(psa, nullptr, &lower));
    EXPECT_EQ(E_INVALIDARG, SafeArrayGetElement(nullptr, &lower, &lower));
    EXPECT_EQ(S_OK, SafeArrayDestroy(psa));
}

TEST(SafeArray, ZeroLengthArraysAreValid) {
    SAFEARRAY* psa = SafeArrayCreateVector(VT_BSTR, 5, 0);
    ASSERT_NE(nullptr, psa);
    LONG lower = 0, upper = 0;
    ASSERT_EQ(S_OK, SafeArrayGetLBound(psa, 1, &lower));
    ASSERT_EQ(S_OK, SafeArrayGetUBound(psa, 1, &upper));
    EXPECT_EQ(5, lower);
    EXPECT_EQ(4, upper);  // one below the lower bound
    void* data = nullptr;
    ASSERT_EQ(S_OK, SafeArrayAccessData(psa, &data));
    // Even with no elements the data pointer is non-null, so callers can pass it on without a
    // special case for empty arrays.
    EXPECT_NE(nullptr, data);
    ASSERT_EQ(S_OK, SafeArrayUnaccessData(psa));
    // The lower bound itself is out of range when there are no elements, since the upper bound of
    // 4 lies below it.
    LONG index = 5;
    BSTR s = nullptr;
    EXPECT_EQ(DISP_E_BADINDEX, SafeArrayGetElement(psa, &index, &s));

    SAFEARRAY* copy = nullptr;
    ASSERT_EQ(S_OK, SafeArrayCopy(psa, &copy));
    ASSERT_NE(nullptr, copy);
    EXPECT_EQ(0u, copy->rgsabound[0].cElements);

    // Grows the empty copy to two elements and moves its lower bound from 5 to 0 in one call, so
    // index 1 becomes valid. The source array stays empty.
    SAFEARRAYBOUND grown = {2, 0};
    ASSERT_EQ(S_OK, SafeArrayRedim(copy, &grown));
    index = 1;
    ASSERT_EQ(S_OK, SafeArrayGetElement(copy, &index, &s));
    EXPECT_EQ(nullptr, s);  // new elements are zero
    EXPECT_EQ(S_OK, SafeArrayDestroy(copy));
    EXPECT_EQ(S_OK, SafeArrayDestroy(psa));
}

TEST(SafeArray, LockPreventsDestroyAndResize) {
    SAFEARRAY* psa = SafeArrayCreateVector(VT_UI1, 0, 4);
    ASSERT_NE(nullptr, psa);
    ASSERT_EQ(S_OK, SafeArrayLock(psa));
    void* data = nullptr;
    ASSERT_EQ(S_OK, SafeArrayAccessData(psa, &data));  // locks nest
    // SafeArrayLock and SafeArrayAccessData raise the same counter, and their counterparts lower
    // it. Destroying or resizing is possible only when it is back at zero.
    EXPECT_EQ(2u, psa->cLocks);
    EXPECT_EQ(DISP_E_ARRAYISLOCKED, SafeArrayDestroy(psa));
    SAFEARRAYBOUND bound = {8, 0};
    EXPECT_EQ(DISP_E_ARRAYISLOCKED, SafeArrayRedim(psa, &bound));
    ASSERT_EQ(S_OK, SafeArrayUnaccessData(psa));
    // One lock is still held after the first release, so the array remains protected.
    EXPECT_EQ(DISP_E_ARRAYISLOCKED, SafeArrayDestroy(psa));
    ASSERT_EQ(S_OK, SafeArrayUnlock(psa));
    // An unlock without a matching lock is an error and leaves the counter at zero. If it wrapped
    // below zero, the destroy that follows would see a locked array.
    EXPECT_EQ(E_UNEXPECTED, SafeArrayUnlock(psa));
    EXPECT_EQ(S_OK, SafeArrayDestroy(psa));
}

TEST(SafeArray, StringElementsAreCopiedInAndOut) {
    SAFEARRAY* psa = SafeArrayCreateVector(VT_BSTR, 1, 2);
    ASSERT_NE(nullptr, psa);
    ScopedBstr mine(u"mine");
    LONG index = 1;
    // For strings the BSTR itself is passed, not the address of a variable holding it as with
    // numbers. Reading goes the other way and takes the address of a BSTR.
    ASSERT_EQ(S_OK, SafeArrayPutElement(psa, &index, mine.get()));
    // The lower bound is 1, so index 1 is the first slot in memory. A pointer different from mine
    // shows that the array stored its own copy, which lets both sides free theirs independently.
    BSTR stored = static_cast<BSTR*>(psa->pvData)[0];
    EXPECT_NE(mine.get(), stored);
    EXPECT_EQ(u"mine", textOf(stored));

    ScopedBstr replacement(u"replacement");
    ASSERT_EQ(S_OK, SafeArrayPutElement(psa, &index, replacement.get()));  // frees the old copy
    BSTR read = nullptr;
    ASSERT_EQ(S_OK, SafeArrayGetElement(psa, &index, &read));
    EXPECT_NE(static_cast<BSTR*>(psa->pvData)[0], read);
    EXPECT_EQ(u"replacement", textOf(read));
    // The element read was a copy owned by the caller. The array frees only its own.
    SysFreeString(read);

    index = 2;
    ASSERT_EQ(S_OK, SafeArrayPutElement(psa, &index, nullptr));  // a null BSTR is a value
    ASSERT_EQ(S_OK, SafeArrayGetElement(psa, &index, &read));
    EXPECT_EQ(nullptr, read);
    EXPECT_EQ(S_OK, SafeArrayDestroy(psa));  // frees the remaining copy
}

TEST(SafeArray, VariantAndInterfaceElementsFollowVariantRules) {
    // The object's reference count serves as the ledger for this test. It has to be back at one at
    // the end, when the arrays and every value read from them are gone.
    CountedObject object;
    SAFEARRAY* variants = SafeArrayCreateVector(VT_VARIANT, 0, 2);
    SAFEARRAY* objects = SafeArrayCreateVector(VT_UNKNOWN, 0, 1);
    ASSERT_NE(nullptr, variants);
    ASSERT_NE(nullptr, objects);

    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    v.bstrVal = SysAllocString(u"in a variant");
    LONG index = 0;
    ASSERT_EQ(S_OK, SafeArrayPutElement(variants, &index, &v));
    // Frees the caller's string. The array must hold its own copy, because the same text is read
    // back from element 0 further down.
    VariantClear(&v);
    v.vt = VT_UNKNOWN;
    // Borrows the object without adding a reference, so v is never cleared after this point. The
    // count of 2 below is the test's own reference plus the one taken by the array.
    v.punkVal = &object;
    index = 1;
    ASSERT_EQ(S_OK, SafeArrayPutElement(variants, &index, &v));
    EXPECT_EQ(2u, object.refs());

    VARIANT read;
    index = 0;
    ASSERT_EQ(S_OK, SafeArrayGetElement(variants, &index, &read));
    EXPECT_EQ(VT_BSTR, read.vt);
    EXPECT_EQ(u"in a variant", textOf(read.bstrVal));
    // The element was handed out as an independent copy with its own string, so the reader has to
    // clear it.
    VariantClear(&read);

    index = 0;
    // Like a string, an interface element is passed as the pointer itself. The array takes a
    // reference of its own, bringing the count to 3.
    ASSERT_EQ(S_OK, SafeArrayPutElement(objects, &index, static_cast<IUnknown*>(&object)));
    EXPECT_EQ(3u, object.refs());
    IUnknown* got = nullptr;
    ASSERT_EQ(S_OK, SafeArrayGetElement(objects, &index, &got));
    EXPECT_EQ(static_cast<IUnknown*>(&object), got);
    EXPECT_EQ(4u, object.refs());
    // Returns the reference that SafeArrayGetElement added for the caller, taking the count from 4
    // back to 3.
    got->Release();

    SAFEARRAY* copy = nullptr;
    ASSERT_EQ(S_OK, SafeArrayCopy(variants, &copy));
    // Copying the VARIANT array also copies the element that holds the object, so the count goes
    // from 3 to 4. The string element gets a new allocation instead, hence the differing pointers
    // below.
    EXPECT_EQ(4u, object.refs());
    EXPECT_NE(static_cast<VARIANT*>(variants->pvData)[0].bstrVal,
              static_cast<VARIANT*>(copy->pvData)[0].bstrVal);
    // Each destroy releases what that array holds, so the count falls from 4 to 3, then 2, then 1.
    EXPECT_EQ(S_OK, SafeArrayDestroy(copy));
    EXPECT_EQ(S_OK, SafeArrayDestroy(variants));
    EXPECT_EQ(S_OK, SafeArrayDestroy(objects));
    EXPECT_EQ(1u, object.refs());
}

TEST(SafeArray, RedimKeepsElementsAndFreesTheOnesCut) {
    SAFEARRAY* psa = SafeArrayCreateVector(VT_BSTR, 0, 3);
    ASSERT_NE(nullptr, psa);
    const char16_t* texts[] = {u"a", u"b", u"c"};
    for (LONG i = 0; i < 3; ++i) {
        ScopedBstr s(texts[i]);
        // The array stores its own copy, so it does not matter that s goes out of scope at the end
        // of each round.
        ASSERT_EQ(S_OK, SafeArrayPutElement(psa, &i, s.get()));
    }
    SAFEARRAYBOUND shorter = {1, 0};
    ASSERT_EQ(S_OK, SafeArrayRedim(psa, &shorter));  // "b" and "c" are freed
    // Four elements starting at -1 give an upper bound of 2. Resizing keeps elements by position,
    // not by index: "a" was at index 0 and is now at index -1, still the first in memory.
    SAFEARRAYBOUND longer = {4, -1};
    ASSERT_EQ(S_OK, SafeArrayRedim(psa, &longer));
    LONG lower = 0, upper = 0;
    SafeArrayGetLBound(psa, 1, &lower);
    SafeArrayGetUBound(psa, 1, &upper);
    EXPECT_EQ(-1, lower);
    EXPECT_EQ(2, upper);
    // Fetched only after both resizes, because a resize may move the data and leave an earlier
    // pointer dangling.
    BSTR* items = static_cast<BSTR*>(psa->pvData);
    EXPECT_EQ(u"a", textOf(items[0]));
    EXPECT_EQ(nullptr, items[1]);
    EXPECT_EQ(nullptr, items[3]);
    // With a lower bound of 0 the upper bound would be 2^31 - 1, which still fits a LONG, so it is
    // the total byte size that makes this request fail.
    SAFEARRAYBOUND huge = {0x80000000u, 0};
    EXPECT_EQ(E_INVALIDARG, SafeArrayRedim(psa, &huge));  // 8 GB of pointers
    // A refused resize leaves the array valid, so it can still be destroyed along with its
    // strings.
    EXPECT_EQ(S_OK, SafeArrayDestroy(psa));
}

TEST(SafeArray, ElementTypesAndTheirSizes) {
    struct Case {
        VARTYPE vt;
        UINT size;
    };
    // Scalar sizes are fixed numbers because they are part of the binary format. Pointer-like
    // elements and VARIANT use sizeof, since they differ between 32-bit and 64-bit builds.
    const Case cases[] = {{VT_UI1, 1},
                          {VT_I1, 1},
                          {VT_I2, 2},
                          {VT_BOOL, 2},
                          {VT_I4, 4},
                          {VT_R4, 4},
                          {VT_ERROR, 4},
                          {VT_R8, 8},
                          {VT_I8, 8},
                          {VT_CY, 8},
                          {VT_DATE, 8},
                          {VT_DECIMAL, 16},
                          {VT_BSTR, sizeof(BSTR)},
                          {VT_UNKNOWN, sizeof(IUnknown*)},
                          {VT_DISPATCH, sizeof(IDispatch*)},
                          {VT_VARIANT, sizeof(VARIANT)}};
    for (const Case& c : cases) {
        SAFEARRAY* psa = SafeArrayCreateVector(c.vt, 0, 2);
        ASSERT_NE(nullptr, psa) << c.vt;
        EXPECT_EQ(c.size, SafeArrayGetElemsize(psa)) << c.vt;
        VARTYPE vt = VT_EMPTY;
        EXPECT_EQ(S_OK, SafeArrayGetVartype(psa, &vt));
        EXPECT_EQ(c.vt, vt);
        EXPECT_EQ(S_OK, SafeArrayDestroy(psa));
    }
    // None of these can describe an element on its own: VT_EMPTY and VT_NULL carry no data,
    // VT_RECORD needs a record description, a by-reference flag is not an element type, and 15 is
    // not an assigned type number.
    const VARTYPE refused[] = {VT_EMPTY, VT_NULL, VT_RECORD, VT_BSTR | VT_BYREF, 15};
    for (VARTYPE vt : refused) EXPECT_EQ(nullptr, SafeArrayCreateVector(vt, 0, 1)) << vt;
}

TEST(SafeArray, SizesThatCannotBeRepresentedGiveNull) {
    EXPECT_EQ(nullptr, SafeArrayCreateVector(VT_VARIANT, 0, 0xFFFFFFFFu));
    // 0x20000000 is 2^29, and times 8 bytes that is 2^32, one more than 32 bits can hold. The
    // upper bound of 2^29 - 1 would be acceptable, so this row tests the byte size alone.
    EXPECT_EQ(nullptr, SafeArrayCreateVector(VT_I8, 0, 0x20000000u));  // 2^32 bytes
    EXPECT_EQ(nullptr, SafeArrayCreateVector(VT_UI1, INT32_MAX, 2));   // upper bound past LONG
    // The largest lower bound works with a single element, as the upper bound is then INT32_MAX as
    // well. Together with the line above this pins the limit exactly.
    SAFEARRAY* last = SafeArrayCreateVector(VT_UI1, INT32_MAX, 1);
    EXPECT_NE(nullptr, last);
    SafeArrayDestroy(last);

    SAFEARRAYBOUND bounds[2] = {{2, 0}, {3, 0}};
    // Creation supports exactly one dimension, and needs a bound to describe it. Two dimensions,
    // none and a missing bound all give null.
    EXPECT_EQ(nullptr, SafeArrayCreate(VT_I4, 2, bounds));
    EXPECT_EQ(nullptr, SafeArrayCreate(VT_I4, 0, bounds));
    EXPECT_EQ(nullptr, SafeArrayCreate(VT_I4, 1, nullptr));
}

TEST(SafeArray, ForeignMultiDimensionalArraysAreRefusedNotCrashed) {
    // A caller-built static 2 x 3 array: the descriptor lists the rightmost
    // dimension first.
    struct {
        // SAFEARRAY ends in an array declared with one bound. The SAFEARRAYBOUND placed directly
        // behind it takes the position of rgsabound[1], which gives the descriptor room for a
        // second dimension.
        SAFEARRAY head;
        SAFEARRAYBOUND second;
    } descriptor{};
    LONG storage[6] = {};
    descriptor.head.cDims = 2;
    // Marks the memory as not belonging to the library. Both the descriptor and storage live on
    // the stack here, so SafeArrayDestroy must not free them.
    descriptor.head.fFeatures = FADF_STATIC;
    descriptor.head.cbElements = sizeof(LONG);
    descriptor.head.pvData = storage;
    descriptor.head.rgsabound[0] = {3, 1};  // dimension 2
    descriptor.second = {2, 0};             // dimension 1
    SAFEARRAY* psa = &descriptor.head;

    LONG lower = -1;
    // Dimension 1 is stored last and dimension 2 first, so the expected lower bounds are 0 and
    // then 1. Reading the bounds in storage order would return them swapped.
    ASSERT_EQ(S_OK, SafeArrayGetLBound(psa, 1, &lower));
    EXPECT_EQ(0, lower);
    ASSERT_EQ(S_OK, SafeArrayGetLBound(psa, 2, &lower));
    EXPECT_EQ(1, lower);
    // Both indexes lie within their bounds, so the refusals below are due to the number of
    // dimensions and not to a bad index.
    LONG indices[2] = {0, 1};
    LONG value = 0;
    EXPECT_EQ(E_INVALIDARG, SafeArrayGetElement(psa, indices, &value));
    EXPECT_EQ(E_INVALIDARG, SafeArrayPutElement(psa, indices, &value));
    SAFEARRAYBOUND bound = {4, 0};
    EXPECT_EQ(E_INVALIDARG, SafeArrayRedim(psa, &bound));
    VARTYPE vt;
    EXPECT_EQ(E_INVALIDARG, SafeArrayGetVartype(psa, &vt));  // nothing records it

    // Marks the last of the 2 x 3 = 6 elements. Finding it in the copy shows that the size was
    // computed from both dimensions; using only the first bound would copy just three.
    storage[5] = 99;
    SAFEARRAY* copy = nullptr;  // a copy is ours: heap-allocated, same shape
    ASSERT_EQ(S_OK, SafeArrayCopy(psa, &copy));
    EXPECT_EQ(2u, SafeArrayGetDim(copy));
    EXPECT_EQ(99, static_cast<LONG*>(copy->pvData)[5]);
    EXPECT_EQ(S_OK, SafeArrayDestroy(copy));
    EXPECT_EQ(S_OK, SafeArrayDestroy(psa));  // frees nothing it does not own
}
