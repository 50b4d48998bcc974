/*
 * Pins down how DataBuffer owns, grows, pads and converts its bytes. A buffer either owns a heap
 * block or borrows memory it may only read, and any write to borrowed memory must first move the
 * bytes into a block of its own. The tests follow size, capacity, data pointer and the borrowed
 * flag through appends, copies and swaps. The VARIANT tests cover conversion both ways, between
 * OLE strings or arrays and plain bytes.
 */
#include "data/data_buffer.h"

#include <gtest/gtest.h>
#include <oleauto.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

std::vector<unsigned char> bytesOf(const DataBuffer& b) {
    return std::vector<unsigned char>(b.getData(), b.getData() + b.getSize());
}

std::vector<unsigned char> counting(uint32_t n) {
    std::vector<unsigned char> v(n);
    // Steps of 7 make neighbouring bytes differ, so a shifted or misplaced byte shows up in a
    // comparison.
    for (uint32_t i = 0; i < n; ++i) v[i] = static_cast<unsigned char>(i * 7 + 1);
    return v;
}

TEST(DataBufferTest, AddPaddingAppendsPkcs7BlockAndRemoveTakesItBack) {
    struct Case {
        uint32_t size;
        uint32_t pad;
    } cases[] = {{0, 16}, {5, 11}, {15, 1}, {16, 16}, {17, 15}, {31, 1}, {32, 16}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        DataBuffer b;
        std::vector<unsigned char> in = counting(c.size);
        b.append(in.data(), c.size);
        b.addPadding();
        // The total is always the next multiple of 16 above the size: 15 grows by 1 to 16, while
        // 16 grows by a whole block to 32. ASSERT is used because the loop below reads up to the
        // new size.
        ASSERT_EQ(b.getSize(), c.size + c.pad);
        EXPECT_EQ(b.getSize() % 16, 0u);
        for (uint32_t i = c.size; i < b.getSize(); ++i) EXPECT_EQ(b.getData()[i], c.pad);
        // removePadding returns the new size, which must match what getSize reports.
        EXPECT_EQ(b.removePadding(), c.size);
        EXPECT_EQ(bytesOf(b), in);
    }
}

TEST(DataBufferTest, RemovePaddingTrustsTheLastByte) {
    struct Case {
        std::vector<unsigned char> in;
        uint32_t expected;
    } cases[] = {
        {{}, 0},                  // empty stays empty
        {{1, 2, 3, 9}, 0},        // last byte beyond the size: empty
        {{1, 2, 3, 4}, 0},        // last byte equal to the size: empty
        {{1, 2, 3, 0}, 4},        // zero removes nothing
        {{9, 9, 9, 9, 9, 2}, 4},  // padding bytes are not checked
    };
    for (const Case& c : cases) {
        DataBuffer b;
        b.append(c.in.data(), static_cast<uint32_t>(c.in.size()));
        EXPECT_EQ(b.removePadding(), c.expected);
        EXPECT_EQ(b.getSize(), c.expected);
    }
    // A last byte above 16 is honoured as well.
    std::vector<unsigned char> big(40, 0);
    // 40 bytes ending in 20 leave 20, so the amount removed is not limited to one 16-byte block.
    big.back() = 20;
    DataBuffer b;
    b.append(big.data(), 40);
    EXPECT_EQ(b.removePadding(), 20u);
}

TEST(DataBufferTest, AppendGrowsBySizePlusAtLeastTwentyThousand) {
    DataBuffer b;
    void* block = std::malloc(10);
    std::memset(block, 'a', 10);
    // adopt takes over the malloc block, so the test must not free it; the length given also
    // becomes the capacity.
    b.adopt(block, 10);
    EXPECT_FALSE(b.isBorrowed());
    EXPECT_EQ(b.capacity(), 10u);
    unsigned char one = 'b';
    b.append(&one, 1);
    // Growth starts from the size in use and adds the larger of 20000 and the appended length: 10
    // + 20000 = 20010 here.
    EXPECT_EQ(b.capacity(), 20010u);
    EXPECT_EQ(b.getSize(), 11u);
    std::vector<unsigned char> more(30000, 'c');
    b.append(more.data(), 30000);
    // Now 11 bytes are in use and 30000 arrive, so the new capacity is 11 + 30000 = 30011. The old
    // capacity of 20010 plays no part in the sum.
    EXPECT_EQ(b.capacity(), 30011u);
    EXPECT_EQ(b.getSize(), 30011u);
    EXPECT_EQ(b.getData()[0], 'a');
    EXPECT_EQ(b.getData()[10], 'b');
    EXPECT_EQ(b.getData()[30010], 'c');
    // Within capacity nothing moves.
    DataBuffer small;
    small.append("xy", 2);
    // The first append already made room for 20000 bytes, so one more byte must not move the
    // block. Pointers from getData stay valid only while no growth is needed.
    const unsigned char* before = small.getData();
    small.append("z", 1);
    EXPECT_EQ(small.getData(), before);
    EXPECT_EQ(small.capacity(), 20000u);
}

TEST(DataBufferTest, AppendExactGrowsToExactlyTheNeed) {
    DataBuffer b;
    b.appendExact("abc", 3);
    EXPECT_EQ(b.capacity(), 3u);
    b.appendExact("de", 2);
    EXPECT_EQ(b.capacity(), 5u);
    EXPECT_EQ(std::memcmp(b.getData(), "abcde", 5), 0);
    // A request below the present capacity changes nothing, so 4 does not shrink 5. A larger one
    // grows to exactly that number and keeps the stored bytes.
    b.ensureCapacity(4);
    EXPECT_EQ(b.capacity(), 5u);
    b.ensureCapacity(64);
    EXPECT_EQ(b.capacity(), 64u);
    EXPECT_EQ(std::memcmp(b.getData(), "abcde", 5), 0);
}

TEST(DataBufferTest, BorrowedMemoryIsNeitherFreedNorWritten) {
    unsigned char stack[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    const unsigned char original[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    {
        // The inner scope makes the destructor run before the final comparison; it must not try to
        // free the stack array.
        DataBuffer b;
        b.borrow(stack, 8);
        EXPECT_TRUE(b.isBorrowed());
        EXPECT_EQ(b.getData(), stack);
        EXPECT_EQ(b.capacity(), 8u);
        b.append("\x09", 1);
        EXPECT_FALSE(b.isBorrowed());
        EXPECT_NE(b.getData(), stack);
        EXPECT_EQ(b.getSize(), 9u);
        EXPECT_EQ(b.getData()[8], 9);
    }
    {
        // Shrunk below its capacity, a borrowed buffer still copies before writing.
        DataBuffer b;
        b.borrow(stack, 8);
        // After shortening, 2 of 8 bytes are in use, so the append would fit without growing. The
        // buffer must look at the borrowed flag as well as the capacity, or it would write into
        // the caller's array.
        b.shorten(2);
        b.append("\xFF\xFF", 2);
        EXPECT_FALSE(b.isBorrowed());
        EXPECT_EQ(b.getData()[2], 0xFF);
        b.borrow(stack, 8);
        // Asking for a writable pointer is enough to make the private copy, before any byte is
        // changed.
        b.mutableData()[0] = 0xEE;
        EXPECT_FALSE(b.isBorrowed());
        b.borrow(stack, 8);
        // 8 borrowed bytes get 8 bytes of padding, each of value 8, in a copy; the array itself
        // stays at 8 bytes.
        b.addPadding();
        EXPECT_EQ(b.getSize(), 16u);
        EXPECT_EQ(b.getData()[15], 8);
    }
    EXPECT_EQ(std::memcmp(stack, original, 8), 0);
}

TEST(DataBufferTest, CopyFromTakesCapacityAndBytes) {
    DataBuffer a;
    a.append("hello", 5);
    DataBuffer b;
    b.append("old", 3);
    b.copyFrom(a);
    // The copy takes the source's whole capacity, 20000 here, and not just its 5 used bytes.
    EXPECT_EQ(b.capacity(), a.capacity());
    EXPECT_EQ(bytesOf(b), bytesOf(a));
    EXPECT_NE(b.getData(), a.getData());
    a.mutableData()[0] = 'J';
    EXPECT_EQ(b.getData()[0], 'h');
    DataBuffer empty;
    // Copying from an empty buffer drops the old block, so the data pointer becomes null instead
    // of staying with size 0.
    b.copyFrom(empty);
    EXPECT_EQ(b.getSize(), 0u);
    EXPECT_EQ(b.getData(), nullptr);
    EXPECT_EQ(b.capacity(), 0u);
}

// A two-dimensional array laid out by hand (the platform creates vectors only).
struct TwoDimArray {
    SAFEARRAY head;
    // SAFEARRAY ends in an array with room for one bound only. Placed right behind it, this member
    // supplies the bound of the second dimension, so the order of the two members must stay.
    SAFEARRAYBOUND second;
};

TEST(DataBufferTest, AppendVariantTakesStringsAndArraysOnly) {
    BSTR text = SysAllocString(OLESTR("A\u00e9\u20ac"));
    // The string is taken as its UTF-16 code units, low byte first and without the terminator:
    // U+20AC becomes AC 20.
    const std::vector<unsigned char> textBytes = {'A', 0, 0xE9, 0, 0xAC, 0x20};
    SAFEARRAY* bytes = SafeArrayCreateVector(VT_UI1, 0, 3);
    unsigned char* p = nullptr;
    ASSERT_EQ(SafeArrayAccessData(bytes, reinterpret_cast<void**>(&p)), S_OK);
    p[0] = 0;
    p[1] = 0x80;
    p[2] = 0xFF;
    // The array must be unlocked again, since SafeArrayDestroy refuses a locked array.
    SafeArrayUnaccessData(bytes);
    const std::vector<unsigned char> rawBytes = {0, 0x80, 0xFF};
    SAFEARRAY* ints = SafeArrayCreateVector(VT_I4, 0, 2);
    LONG* q = nullptr;
    ASSERT_EQ(SafeArrayAccessData(ints, reinterpret_cast<void**>(&q)), S_OK);
    // Elements are copied as raw memory, so the low byte comes first: 0x04030201 gives 1, 2, 3, 4
    // and -1 gives four 0xFF bytes.
    q[0] = 0x04030201;
    q[1] = -1;
    SafeArrayUnaccessData(ints);
    const std::vector<unsigned char> intBytes = {1, 2, 3, 4, 0xFF, 0xFF, 0xFF, 0xFF};
    SAFEARRAY* strings = SafeArrayCreateVector(VT_BSTR, 0, 2);
    BSTR empty = SysAllocString(OLESTR(""));

    VARIANT vStr, vStrRef, vArr, vArrRef, vInts, vStrings, vI4, vNull, vEmpty, vEmptyStr, vNullStr;
    VARIANT vVarRef, vVarRefArr, vI4Ref;
    for (VARIANT* v : {&vStr, &vStrRef, &vArr, &vArrRef, &vInts, &vStrings, &vI4, &vNull, &vEmpty,
                       &vEmptyStr, &vNullStr, &vVarRef, &vVarRefArr, &vI4Ref})
        VariantInit(v);
    V_VT(&vStr) = VT_BSTR;
    V_BSTR(&vStr) = text;
    V_VT(&vStrRef) = VT_BYREF | VT_BSTR;
    // The reference variants hold addresses of local variables, so those locals must stay alive
    // and unchanged until the cases have run.
    V_BSTRREF(&vStrRef) = &text;
    V_VT(&vArr) = VT_ARRAY | VT_UI1;
    V_ARRAY(&vArr) = bytes;
    V_VT(&vArrRef) = VT_BYREF | VT_ARRAY | VT_UI1;
    V_ARRAYREF(&vArrRef) = &bytes;
    V_VT(&vInts) = VT_ARRAY | VT_I4;
    V_ARRAY(&vInts) = ints;
    V_VT(&vStrings) = VT_ARRAY | VT_BSTR;
    V_ARRAY(&vStrings) = strings;
    V_VT(&vI4) = VT_I4;
    V_I4(&vI4) = 12345;
    LONG i4 = 7;
    V_VT(&vI4Ref) = VT_BYREF | VT_I4;
    V_I4REF(&vI4Ref) = &i4;
    V_VT(&vNull) = VT_NULL;
    V_VT(&vEmptyStr) = VT_BSTR;
    V_BSTR(&vEmptyStr) = empty;
    V_VT(&vNullStr) = VT_BSTR;
    V_BSTR(&vNullStr) = nullptr;
    V_VT(&vVarRef) = VT_BYREF | VT_VARIANT;
    V_VARIANTREF(&vVarRef) = &vStr;
    V_VT(&vVarRefArr) = VT_BYREF | VT_VARIANT;
    // This is two steps of indirection: a reference to a variant that itself holds a reference to
    // the array.
    V_VARIANTREF(&vVarRefArr) = &vArrRef;

    struct Case {
        const char* name;
        const VARIANT* v;
        std::vector<unsigned char> expected;
    } cases[] = {
        {"string", &vStr, textBytes},
        {"string reference", &vStrRef, textBytes},
        {"byte array", &vArr, rawBytes},
        {"array reference", &vArrRef, rawBytes},
        {"integer array", &vInts, intBytes},
        {"string array", &vStrings, {}},
        {"integer", &vI4, {}},
        {"integer reference", &vI4Ref, {}},
        {"null", &vNull, {}},
        {"empty", &vEmpty, {}},
        {"empty string", &vEmptyStr, {}},
        {"null string", &vNullStr, {}},
        {"variant reference", &vVarRef, textBytes},
        {"variant reference to array reference", &vVarRefArr, rawBytes},
        {"no variant", nullptr, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DataBuffer b;
        // The leading byte shows that a refused variant leaves earlier content alone and that an
        // accepted one is added behind it.
        b.append("#", 1);
        b.appendVariant(c.v);
        std::vector<unsigned char> expected = {'#'};
        expected.insert(expected.end(), c.expected.begin(), c.expected.end());
        EXPECT_EQ(bytesOf(b), expected);
    }

    // Every dimension counts: a 2 x 3 array of 2-byte elements gives 12 bytes.
    unsigned char storage[12];
    for (int i = 0; i < 12; ++i) storage[i] = static_cast<unsigned char>(i);
    TwoDimArray twoDim{};
    twoDim.head.cDims = 2;
    // Marks the array as static, because its memory lies on the stack and was not allocated by the
    // OLE functions.
    twoDim.head.fFeatures = FADF_STATIC;
    twoDim.head.cbElements = 2;
    twoDim.head.pvData = storage;
    // The byte count is the product of all bounds and the element size: 2 x 3 x 2 = 12. Using the
    // first bound alone would give 4.
    twoDim.head.rgsabound[0].cElements = 2;
    twoDim.second.cElements = 3;
    DataBuffer b;
    b.appendByteArray(&twoDim.head);
    EXPECT_EQ(bytesOf(b), std::vector<unsigned char>(storage, storage + 12));

    // The variants only point at these objects, so each is freed once here; clearing the variants
    // as well would free them twice.
    SysFreeString(text);
    SysFreeString(empty);
    SafeArrayDestroy(bytes);
    SafeArrayDestroy(ints);
    SafeArrayDestroy(strings);
}

TEST(DataBufferTest, ToVariantGivesByteArrayOrNull) {
    DataBuffer empty;
    VARIANT v;
    // The variant is not initialised at this point, so toVariant may only write to it; clearing an
    // old value first would act on garbage.
    empty.toVariant(&v);
    EXPECT_EQ(V_VT(&v), VT_NULL);
    VariantClear(&v);

    DataBuffer b;
    const unsigned char in[] = {0, 1, 0xFE, 0xFF};
    b.append(in, 4);
    b.toVariant(&v);
    ASSERT_EQ(V_VT(&v), VT_ARRAY | VT_UI1);
    ASSERT_EQ(V_VT(&v), 0x2011);
    SAFEARRAY* a = V_ARRAY(&v);
    ASSERT_EQ(SafeArrayGetDim(a), 1u);
    LONG lo = -1, hi = -1;
    SafeArrayGetLBound(a, 1, &lo);
    SafeArrayGetUBound(a, 1, &hi);
    EXPECT_EQ(lo, 0);
    // Bounds are inclusive, so 4 bytes starting at index 0 end at 3.
    EXPECT_EQ(hi, 3);
    void* data = nullptr;
    ASSERT_EQ(SafeArrayAccessData(a, &data), S_OK);
    EXPECT_EQ(std::memcmp(data, in, 4), 0);
    // The array holds its own copy, so the variant stays valid after the buffer changes or goes
    // away.
    EXPECT_NE(data, b.getData());
    // Unlocking has to come before VariantClear, which cannot destroy an array that is still
    // locked.
    SafeArrayUnaccessData(a);

    // Round trip through appendVariant.
    DataBuffer back;
    back.appendVariant(&v);
    EXPECT_EQ(bytesOf(back), bytesOf(b));
    VariantClear(&v);
}

TEST(DataBufferTest, AdoptBorrowAndSwapReplaceContent) {
    DataBuffer b;
    b.append("abc", 3);
    const char other[] = "xyz!";
    b.borrow(other, 4);
    EXPECT_EQ(b.getSize(), 4u);
    EXPECT_TRUE(b.isBorrowed());
    DataBuffer c;
    c.append("12", 2);
    // The borrowed flag must travel with the pointer. If it stayed behind, one buffer would free
    // the caller's array and the other would leak its block.
    b.swap(c);
    EXPECT_FALSE(b.isBorrowed());
    EXPECT_EQ(std::memcmp(b.getData(), "12", 2), 0);
    EXPECT_TRUE(c.isBorrowed());
    c.clear();
    EXPECT_FALSE(c.isBorrowed());
    EXPECT_EQ(c.getData(), nullptr);
    b.adopt(std::malloc(3), 0);  // an empty block is freed, leaving no data
    EXPECT_EQ(b.getData(), nullptr);
    EXPECT_EQ(b.capacity(), 0u);
}

}  // namespace
