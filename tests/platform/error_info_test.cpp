// Error objects and the per-thread error slot: the round trip, hand-over on
// GetErrorInfo, unset fields, identity, and isolation between threads.
#include <gtest/gtest.h>
#include <oleauto.h>

#include <thread>

#include "platform/automation_test_support.h"

using platform_test::ScopedBstr;
using platform_test::textOf;

namespace {

// Arbitrary non-zero identifier. Because it differs from GUID_NULL, it can serve both as a value
// to store and as a marker that a getter must overwrite.
const GUID kSomeInterface = {0x12345678, 0x9ABC, 0xDEF0, {1, 2, 3, 4, 5, 6, 7, 8}};

// A new error object, as IErrorInfo, with the given description.
IErrorInfo* makeError(const char16_t* description) {
    // CreateErrorInfo gives one reference and QueryInterface adds a second on the same object.
    // Releasing the creator leaves exactly one, which the caller receives and must release. The
    // checks are EXPECT rather than ASSERT because an ASSERT can only return from a function with
    // a void result.
    ICreateErrorInfo* creator = nullptr;
    EXPECT_EQ(S_OK, CreateErrorInfo(&creator));
    creator->SetDescription(const_cast<LPOLESTR>(description));
    IErrorInfo* info = nullptr;
    EXPECT_EQ(S_OK, creator->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&info)));
    creator->Release();
    return info;
}

// Borrows info without changing its reference count, so callers still have to release it
// afterwards.
std::u16string descriptionOf(IErrorInfo* info) {
    ScopedBstr text;
    EXPECT_EQ(S_OK, info->GetDescription(text.out()));
    return textOf(text.get());
}

}  // namespace

TEST(ErrorInfo, RoundTripOnOneThreadAndGetClearsTheSlot) {
    ICreateErrorInfo* creator = nullptr;
    ASSERT_EQ(S_OK, CreateErrorInfo(&creator));
    ASSERT_NE(nullptr, creator);
    EXPECT_EQ(S_OK, creator->SetGUID(kSomeInterface));
    EXPECT_EQ(S_OK, creator->SetSource(const_cast<LPOLESTR>(u"Orvalex.Test")));
    EXPECT_EQ(S_OK, creator->SetDescription(const_cast<LPOLESTR>(u"It failed: \u00E9")));
    EXPECT_EQ(S_OK, creator->SetHelpFile(const_cast<LPOLESTR>(u"help.chm")));
    EXPECT_EQ(S_OK, creator->SetHelpContext(42));
    IErrorInfo* info = nullptr;
    ASSERT_EQ(S_OK, creator->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&info)));
    // Drops the first of two references, so info alone keeps the object alive with a count of one.
    // The exact counts below depend on this.
    creator->Release();

    ASSERT_EQ(S_OK, SetErrorInfo(0, info));
    EXPECT_EQ(1u, info->Release());  // the thread's slot holds the other reference

    IErrorInfo* got = nullptr;
    ASSERT_EQ(S_OK, GetErrorInfo(0, &got));
    // Comparing with info is still meaningful although the test released it: the slot's reference
    // kept the object alive and has now passed to got.
    ASSERT_EQ(info, got);
    GUID guid{};
    EXPECT_EQ(S_OK, got->GetGUID(&guid));
    EXPECT_EQ(kSomeInterface, guid);
    ScopedBstr source, description, helpFile;
    EXPECT_EQ(S_OK, got->GetSource(source.out()));
    EXPECT_EQ(S_OK, got->GetDescription(description.out()));
    EXPECT_EQ(S_OK, got->GetHelpFile(helpFile.out()));
    EXPECT_EQ(u"Orvalex.Test", textOf(source.get()));
    EXPECT_EQ(u"It failed: \u00E9", textOf(description.get()));
    EXPECT_EQ(u"help.chm", textOf(helpFile.get()));
    DWORD context = 0;
    EXPECT_EQ(S_OK, got->GetHelpContext(&context));
    EXPECT_EQ(42u, context);

    // Each getter hands out a fresh copy.
    ScopedBstr again;
    EXPECT_EQ(S_OK, got->GetDescription(again.out()));
    EXPECT_NE(description.get(), again.get());

    // GetErrorInfo emptied the slot.
    IErrorInfo* none = got;
    // none starts as a non-null pointer, so the null seen afterwards must have been written by the
    // call. An empty slot is reported as S_FALSE, which is a success code, so callers have to test
    // for S_OK and not just for success.
    EXPECT_EQ(S_FALSE, GetErrorInfo(0, &none));
    EXPECT_EQ(nullptr, none);
    // The slot gave its reference away instead of adding one, so this release is the last. A
    // result of 1 would mean the slot still held on to the object.
    EXPECT_EQ(0u, got->Release());
}

TEST(ErrorInfo, UnsetFieldsReadAsNullAndEmptyStaysEmpty) {
    ICreateErrorInfo* creator = nullptr;
    ASSERT_EQ(S_OK, CreateErrorInfo(&creator));
    IErrorInfo* info = nullptr;
    ASSERT_EQ(S_OK, creator->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&info)));

    ScopedBstr text(u"not null");
    EXPECT_EQ(S_OK, info->GetSource(text.out()));
    EXPECT_EQ(nullptr, text.get());
    // Starts as a real identifier, so reading GUID_NULL proves that the getter wrote the output
    // for an unset field.
    GUID guid = kSomeInterface;
    EXPECT_EQ(S_OK, info->GetGUID(&guid));
    EXPECT_EQ(GUID_NULL, guid);

    // A field set to an empty string is distinct from an unset one: the getter returns a non-null
    // BSTR of length 0 here, but a null BSTR when nothing was set.
    EXPECT_EQ(S_OK, creator->SetSource(const_cast<LPOLESTR>(u"")));
    EXPECT_EQ(S_OK, info->GetSource(text.out()));
    ASSERT_NE(nullptr, text.get());
    EXPECT_EQ(0u, SysStringLen(text.get()));

    EXPECT_EQ(S_OK, creator->SetSource(nullptr));  // unset again
    EXPECT_EQ(S_OK, info->GetSource(text.out()));
    EXPECT_EQ(nullptr, text.get());

    EXPECT_EQ(E_INVALIDARG, info->GetDescription(nullptr));
    info->Release();
    // Both interface pointers count on one object: creation and QueryInterface made two
    // references, the release through info left one, and this one ends at zero.
    EXPECT_EQ(0u, creator->Release());
}

// COM requires that asking any interface of an object for IUnknown yields the same pointer, since
// that is how callers decide whether two interfaces belong to one object. The test also goes from
// IErrorInfo back to ICreateErrorInfo to show the way is open in both directions.
TEST(ErrorInfo, BothInterfacesShareOneIdentity) {
    ICreateErrorInfo* creator = nullptr;
    ASSERT_EQ(S_OK, CreateErrorInfo(&creator));
    IErrorInfo* info = nullptr;
    IUnknown* fromCreator = nullptr;
    IUnknown* fromInfo = nullptr;
    ICreateErrorInfo* back = nullptr;
    ASSERT_EQ(S_OK, creator->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&info)));
    ASSERT_EQ(S_OK, creator->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&fromCreator)));
    ASSERT_EQ(S_OK, info->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&fromInfo)));
    ASSERT_EQ(S_OK, info->QueryInterface(IID_ICreateErrorInfo, reinterpret_cast<void**>(&back)));
    EXPECT_EQ(fromCreator, fromInfo);
    EXPECT_EQ(creator, back);

    // What is set through one interface reads through the other.
    EXPECT_EQ(S_OK, back->SetDescription(const_cast<LPOLESTR>(u"shared")));
    EXPECT_EQ(u"shared", descriptionOf(info));

    // Points at itself merely to be non-null, so the null checked below shows that a failed
    // QueryInterface clears its output.
    void* other = &other;
    EXPECT_EQ(E_NOINTERFACE, info->QueryInterface(IID_IDispatch, &other));
    EXPECT_EQ(nullptr, other);
    EXPECT_EQ(E_POINTER, info->QueryInterface(IID_IUnknown, nullptr));

    // Five references exist by now: the created one and four from successful QueryInterface calls.
    // The failed calls added none, so four releases leave one and the last returns 0.
    back->Release();
    fromInfo->Release();
    fromCreator->Release();
    info->Release();
    EXPECT_EQ(0u, creator->Release());
}

TEST(ErrorInfo, SetReplacesAndNullClears) {
    IErrorInfo* first = makeError(u"first");
    IErrorInfo* second = makeError(u"second");
    ASSERT_EQ(S_OK, SetErrorInfo(0, first));
    ASSERT_EQ(S_OK, SetErrorInfo(0, second));  // releases first
    // The test's own reference is the only one left once the slot has moved on to second. If the
    // replaced object were still held, this would return 1.
    EXPECT_EQ(0u, first->Release());
    ASSERT_EQ(S_OK, SetErrorInfo(0, nullptr));  // releases second
    EXPECT_EQ(0u, second->Release());
    IErrorInfo* got = nullptr;
    EXPECT_EQ(S_FALSE, GetErrorInfo(0, &got));
    EXPECT_EQ(nullptr, got);
}

TEST(ErrorInfo, ReservedArgumentsAndNullOutputsAreRejected) {
    IErrorInfo* info = makeError(u"x");
    // info is a valid object, so the refusal comes from the non-zero reserved argument alone. The
    // final release returning 0 confirms that the refused call did not install it.
    EXPECT_EQ(E_INVALIDARG, SetErrorInfo(1, info));
    IErrorInfo* got = nullptr;
    EXPECT_EQ(E_INVALIDARG, GetErrorInfo(1, &got));
    EXPECT_EQ(E_INVALIDARG, GetErrorInfo(0, nullptr));
    EXPECT_EQ(E_INVALIDARG, CreateErrorInfo(nullptr));
    EXPECT_EQ(0u, info->Release());  // nothing kept a reference
}

TEST(ErrorInfoThreads, EachThreadHasItsOwnSlot) {
    IErrorInfo* mine = makeError(u"main thread");
    // The main thread's slot is filled before the other thread starts, so a slot shared by the
    // process would show up in the first read over there.
    ASSERT_EQ(S_OK, SetErrorInfo(0, mine));

    // Starts as a failure code that the test does not expect, so S_FALSE can only come from the
    // call inside the thread.
    HRESULT otherBefore = E_FAIL;
    std::u16string otherAfter;
    std::thread other([&] {
        IErrorInfo* seen = nullptr;
        otherBefore = GetErrorInfo(0, &seen);
        if (seen) seen->Release();
        IErrorInfo* theirs = makeError(u"other thread");
        SetErrorInfo(0, theirs);
        // Leaves the slot as the sole owner. The following GetErrorInfo moves that reference to
        // back, whose release then frees the object.
        theirs->Release();
        IErrorInfo* back = nullptr;
        if (GetErrorInfo(0, &back) == S_OK) {
            otherAfter = descriptionOf(back);
            back->Release();
        }
    });
    // The lambda writes to locals of this function by reference, so the join has to come before
    // they are read and before they go out of scope.
    other.join();
    EXPECT_EQ(S_FALSE, otherBefore);  // the main thread's error is not visible there
    EXPECT_EQ(u"other thread", otherAfter);

    IErrorInfo* got = nullptr;
    ASSERT_EQ(S_OK, GetErrorInfo(0, &got));
    EXPECT_EQ(mine, got);
    EXPECT_EQ(u"main thread", descriptionOf(got));
    // Gives up the reference that came out of the slot. The one from makeError remains, so
    // releasing mine next reaches zero.
    got->Release();
    EXPECT_EQ(0u, mine->Release());
}

TEST(ErrorInfoThreads, AnErrorLeftInstalledIsReleasedWhenTheThreadEnds) {
    IErrorInfo* info = makeError(u"left behind");
    // The pointer is captured by value and the worker never reads its slot back, so the slot's
    // reference can only be dropped by cleanup when the thread exits.
    std::thread worker([info] { SetErrorInfo(0, info); });
    worker.join();
    // AddRef is used to read the count. With the worker's reference gone it goes from 1 to 2; a
    // leaked one would make it 3.
    EXPECT_EQ(2u, info->AddRef());  // only ours and this one: the thread's is gone
    EXPECT_EQ(1u, info->Release());
    EXPECT_EQ(0u, info->Release());
}
