// Both classes as ActiveX controls that are invisible at run time: the
// control interfaces answer, nothing is persisted, there are no property
// pages, the miscellaneous status bits, class information, quick activation
// and the drawing of the rectangle and bitmap 214 onto a memory canvas.
#include <gtest/gtest.h>
#include <olectl.h>

#include <algorithm>

#include "com/control_bitmap.h"
#include "com_shell/com_shell_support.h"

using namespace com_shell;

namespace {

// Base interfaces are listed beside the ones derived from them, such as IViewObject and
// IViewObject2 beside IViewObjectEx, because QueryInterface matches exact IIDs: answering the
// derived one doesn't make the object answer its bases.
const IID* const kControlInterfaces[] = {
    &IID_IOleObject,
    &IID_IOleInPlaceObjectWindowless,
    &IID_IOleInPlaceActiveObject,
    &IID_IOleControl,
    &IID_IViewObjectEx,
    &IID_IPersistStreamInit,
    &IID_IPersistStorage,
    &IID_IQuickActivate,
    &IID_IDataObject,
    &IID_ISpecifyPropertyPages,
    &IID_IProvideClassInfo2,
    &IID_IViewObject2,
    &IID_IViewObject,
    &IID_IOleWindow,
    &IID_IOleInPlaceObject,
    &IID_IPersist,
    &IID_IProvideClassInfo,
};

// A stream that counts every call made on it (and serves none).
class CountingStream final : public IStream {
  public:
    // Read directly by the test, which expects 0 after a load and a save. AddRef and Release leave
    // it alone, so merely holding the stream wouldn't show here.
    int calls = 0;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** ppv) override {
        // Asking the stream for another interface counts as touching it too.
        ++calls;
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    // The counts are constants because the stream lives on the test's stack: Release must not
    // delete it, and whoever is handed it must be finished before the scope ends.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE Read(void*, ULONG, ULONG*) override { return count(); }
    HRESULT STDMETHODCALLTYPE Write(const void*, ULONG, ULONG*) override { return count(); }
    HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER, DWORD, ULARGE_INTEGER*) override {
        return count();
    }
    HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER) override { return count(); }
    HRESULT STDMETHODCALLTYPE CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*,
                                     ULARGE_INTEGER*) override {
        return count();
    }
    HRESULT STDMETHODCALLTYPE Commit(DWORD) override { return count(); }
    HRESULT STDMETHODCALLTYPE Revert() override { return count(); }
    HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override {
        return count();
    }
    HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override {
        return count();
    }
    HRESULT STDMETHODCALLTYPE Stat(STATSTG*, DWORD) override { return count(); }
    HRESULT STDMETHODCALLTYPE Clone(IStream**) override { return count(); }

  private:
    // Use of the stream shows up twice: in the counter, and as a failure code that a caller
    // passing errors on would return from Load or Save.
    HRESULT count() {
        ++calls;
        return E_NOTIMPL;
    }
};

// An event sink for quick activation: answers IDispatch and the event interface.
class QuietSink final : public IDispatch {
  public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
        *ppv = nullptr;
        // The event interface is a dispinterface, which has the vtable of IDispatch, so one
        // pointer serves for the three accepted IIDs. Other IIDs leave with the null stored above.
        if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_IDispatch) &&
            !IsEqualIID(riid, DIID__IOrvalexXmlEvents))
            return E_NOINTERFACE;
        *ppv = static_cast<IDispatch*>(this);
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
    // Counts down without deleting, since the sink is a stack object. The test reads the count to
    // see whether a connection holds it.
    ULONG STDMETHODCALLTYPE Release() override { return --refs; }
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                     UINT*) override {
        // A fired event is accepted and ignored, so the source sees a working sink.
        return S_OK;
    }
    // Starts at 1 for the stack's own hold: 1 means that nothing is connected, and anything higher
    // means that someone kept a reference.
    ULONG refs = 1;
};

// The caller owns the returned reference and puts it in a Ref. EXPECT is used because ASSERT can't
// be used in a function that returns a value; after a failure the test goes on with whatever
// pointer is here.
IUnknown* create(REFCLSID clsid) {
    IUnknown* object = nullptr;
    EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                               reinterpret_cast<void**>(&object)),
              S_OK);
    return object;
}

// T and iid must name the same interface: the pointer passes through a void** cast, so the
// compiler can't catch a mismatch. The result carries a reference that the caller has to release.
template <class T>
T* as(IUnknown* object, REFIID iid) {
    T* p = nullptr;
    EXPECT_EQ(object->QueryInterface(iid, reinterpret_cast<void**>(&p)), S_OK);
    return p;
}

}  // namespace

TEST_F(RegisteredServer, BothClassesAreInvisibleControlsWithoutState) {
    for (const CLSID* clsid : {&CLSID_OrvalexXml, &CLSID_XmlFactory}) {
        Ref<IUnknown> object(create(*clsid));
        // The Ref is made anew for each IID, so the reference gained is released before the next
        // query.
        for (const IID* iid : kControlInterfaces) {
            Ref<IUnknown> p;
            EXPECT_EQ(object->QueryInterface(*iid, p.outVoid()), S_OK);
            EXPECT_NE(p.get(), nullptr);
        }
        Ref<IOleObject> ole(as<IOleObject>(object.get(), IID_IOleObject));
        DWORD misc = 0;
        ASSERT_EQ(ole->GetMiscStatus(DVASPECT_CONTENT, &misc), S_OK);
        // The literal pins the number itself and the next check pins its meaning: 1 + 16 + 128 +
        // 256 + 1024 + 131072 = 132497, in the order of the flags below.
        EXPECT_EQ(misc, 132497u);
        EXPECT_EQ(misc,
                  static_cast<DWORD>(OLEMISC_RECOMPOSEONRESIZE | OLEMISC_CANTLINKINSIDE |
                                     OLEMISC_INSIDEOUT | OLEMISC_ACTIVATEWHENVISIBLE |
                                     OLEMISC_INVISIBLEATRUNTIME | OLEMISC_SETCLIENTSITEFIRST));
        CLSID user{};
        EXPECT_EQ(ole->GetUserClassID(&user), S_OK);
        EXPECT_TRUE(IsEqualCLSID(user, *clsid));
        // Activation has to succeed even without a message, client site or parent window, since
        // there is nothing to show.
        EXPECT_EQ(ole->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, nullptr, 0, nullptr, nullptr),
                  S_OK);
        Ref<IOleInPlaceObjectWindowless> inPlace(
            as<IOleInPlaceObjectWindowless>(object.get(), IID_IOleInPlaceObjectWindowless));
        // A non-null start value, so that the null checked below proves GetWindow wrote to it even
        // though it failed.
        HWND window = reinterpret_cast<HWND>(1);
        EXPECT_EQ(inPlace->GetWindow(&window), E_FAIL);  // windowless
        EXPECT_EQ(window, nullptr);

        // Nothing is persisted: loading and saving touch no stream and nothing gets dirty.
        Ref<IPersistStreamInit> persist(
            as<IPersistStreamInit>(object.get(), IID_IPersistStreamInit));
        CountingStream stream;
        EXPECT_EQ(persist->IsDirty(), S_FALSE);
        EXPECT_EQ(persist->InitNew(), S_OK);
        // Success alone would not show that the stream was left unread; the counter check after
        // Save covers both calls.
        EXPECT_EQ(persist->Load(&stream), S_OK);
        EXPECT_EQ(persist->Save(&stream, TRUE), S_OK);
        EXPECT_EQ(stream.calls, 0);
        EXPECT_EQ(persist->IsDirty(), S_FALSE);
        ULARGE_INTEGER size;
        // Starts at 99 so that the 0 below must have been written by the call.
        size.QuadPart = 99;
        EXPECT_EQ(persist->GetSizeMax(&size), S_OK);
        EXPECT_EQ(size.QuadPart, 0u);
        CLSID persisted{};
        EXPECT_EQ(persist->GetClassID(&persisted), S_OK);
        EXPECT_TRUE(IsEqualCLSID(persisted, *clsid));
        // A null stream is still refused, although a valid one isn't read.
        EXPECT_EQ(persist->Load(nullptr), E_POINTER);
        Ref<IPersistStorage> storage(as<IPersistStorage>(object.get(), IID_IPersistStorage));
        EXPECT_EQ(storage->IsDirty(), S_FALSE);
        EXPECT_EQ(storage->InitNew(nullptr), E_POINTER);

        Ref<ISpecifyPropertyPages> pages(
            as<ISpecifyPropertyPages>(object.get(), IID_ISpecifyPropertyPages));
        // Both fields start with junk, so the call must overwrite them. A null pElems with a count
        // of 0 leaves the caller no array to free.
        CAUUID list{5, reinterpret_cast<GUID*>(1)};
        EXPECT_EQ(pages->GetPages(&list), S_OK);
        EXPECT_EQ(list.cElems, 0u);
        EXPECT_EQ(list.pElems, nullptr);

        // Class information: the coclass, and for OrvalexXml its default event source.
        Ref<IProvideClassInfo2> classInfo(
            as<IProvideClassInfo2>(object.get(), IID_IProvideClassInfo2));
        Ref<ITypeInfo> coclass;
        ASSERT_EQ(classInfo->GetClassInfo(coclass.out()), S_OK);
        TYPEATTR* attr = nullptr;
        ASSERT_EQ(coclass->GetTypeAttr(&attr), S_OK);
        EXPECT_TRUE(IsEqualGUID(attr->guid, *clsid));
        EXPECT_EQ(attr->typekind, TKIND_COCLASS);
        // The attributes belong to the type info and go back to the same object, after the last
        // read of attr.
        coclass->ReleaseTypeAttr(attr);
        GUID source{};
        // Drives the expectations that differ between the classes: OrvalexXml has a default event
        // source and accepts a sink, while XmlFactory has neither.
        const bool hasEvents = IsEqualCLSID(*clsid, CLSID_OrvalexXml);
        EXPECT_EQ(classInfo->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &source),
                  hasEvents ? S_OK : E_FAIL);
        // For XmlFactory the expected GUID_NULL equals the start value, so this holds whether the
        // failing call clears the output or leaves it alone.
        EXPECT_TRUE(IsEqualGUID(source, hasEvents ? DIID__IOrvalexXmlEvents : GUID_NULL));

        // Quick activation reports the status bits and connects the event sink where there are
        // events.
        Ref<IQuickActivate> quick(as<IQuickActivate>(object.get(), IID_IQuickActivate));
        // Declared after object, so it is destroyed first. A connection still open at scope end
        // would leave the object releasing a dead sink, which is why the event case must end with
        // Unadvise.
        QuietSink sink;
        QACONTAINER container{};
        container.cbSize = sizeof container;
        container.pUnkEventSink = &sink;
        QACONTROL control{};
        control.cbSize = sizeof control;
        ASSERT_EQ(quick->QuickActivate(&container, &control), S_OK);
        EXPECT_EQ(control.dwMiscStatus, 132497u);
        // A zero cookie means no connection. Both sides are bool, so this demands a cookie for
        // OrvalexXml and its absence for XmlFactory.
        EXPECT_EQ(control.dwEventCookie != 0, hasEvents);
        EXPECT_EQ(sink.refs > 1, hasEvents);
        // Saved before control is reused, because Unadvise below needs the cookie of the
        // successful call.
        const DWORD eventCookie = control.dwEventCookie;
        // Too small for a QACONTROL, so the call must fail on the size.
        control.cbSize = 4;
        EXPECT_EQ(quick->QuickActivate(&container, &control), E_INVALIDARG);
        if (hasEvents) {
            Ref<IConnectionPointContainer> points(
                as<IConnectionPointContainer>(object.get(), IID_IConnectionPointContainer));
            Ref<IConnectionPoint> point;
            ASSERT_EQ(points->FindConnectionPoint(DIID__IOrvalexXmlEvents, point.out()), S_OK);
            EXPECT_EQ(point->Unadvise(eventCookie), S_OK);
            // Back at the stack's own reference: the connection let go of the sink, and the
            // refused second activation left no extra one behind.
            EXPECT_EQ(sink.refs, 1u);
        }
    }
}

TEST_F(RegisteredServer, DrawingPaintsTheRectangleAndBitmap214) {
    const ControlBitmap* picture = ControlBitmap::byId(kControlBitmap);
    ASSERT_NE(picture, nullptr);
    // Pixels are four bytes in blue, green, red order, with rows from the top and no padding: (2,
    // 1) starts at byte (width + 2) * 4. The fourth byte is ignored.
    auto pictureAt = [picture](int x, int y) {
        const uint8_t* p = &picture->bgra[(static_cast<size_t>(y) * picture->width + x) * 4];
        return RGB(p[2], p[1], p[0]);
    };
    // Three different colours, so that background, outline and interior can't be mistaken for one
    // another.
    const COLORREF paper = RGB(9, 9, 9), ink = RGB(250, 0, 0), fill = RGB(0, 250, 0);
    struct Case {
        RECTL bounds;
    };
    for (const CLSID* clsid : {&CLSID_OrvalexXml, &CLSID_XmlFactory}) {
        // The first rectangle is 30 by 22 and the second 10 by 6; the smaller one shows what
        // happens when there is little room for the picture.
        for (const Case& c : {Case{{5, 4, 35, 26}}, Case{{2, 3, 12, 9}}}) {
            HDC dc = CreateCompatibleDC(nullptr);
            HBITMAP target = CreateCompatibleBitmap(dc, 40, 30);
            HGDIOBJ oldBitmap = SelectObject(dc, target);
            for (int y = 0; y < 30; ++y) {
                // A known background exposes any pixel painted outside the bounds.
                for (int x = 0; x < 40; ++x) SetPixel(dc, x, y, paper);
            }
            HPEN pen = CreatePen(PS_SOLID, 1, ink);
            HBRUSH brush = CreateSolidBrush(fill);
            // The control is expected to draw with whatever pen and brush the caller has selected,
            // so the outline comes out in ink and the interior in fill.
            HGDIOBJ oldPen = SelectObject(dc, pen);
            HGDIOBJ oldBrush = SelectObject(dc, brush);

            Ref<IUnknown> object(create(*clsid));
            Ref<IViewObjectEx> view(as<IViewObjectEx>(object.get(), IID_IViewObjectEx));
            ASSERT_EQ(view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, dc, &c.bounds,
                                 nullptr, nullptr, 0),
                      S_OK);
            const RECTL& b = c.bounds;
            // The picture is cut to the rectangle, not scaled: the loop below compares it pixel
            // for pixel from its top left corner.
            const int shownWidth = std::min<int>(picture->width, b.right - b.left);
            const int shownHeight = std::min<int>(picture->height, b.bottom - b.top);
            for (int y = 0; y < 30; ++y) {
                for (int x = 0; x < 40; ++x) {
                    // Right and bottom are exclusive: for {5, 4, 35, 26} the last painted column
                    // is 34 and the last row 25.
                    const bool inside = x >= b.left && x < b.right && y >= b.top && y < b.bottom;
                    const bool inPicture = x >= b.left && x < b.left + shownWidth && y >= b.top &&
                                           y < b.top + shownHeight;
                    // This is also true for pixels beyond the rectangle that share an edge's row
                    // or column, such as (5, 0), so expected must test inside first.
                    const bool frame =
                        x == b.left || x == b.right - 1 || y == b.top || y == b.bottom - 1;
                    COLORREF expected = !inside ? paper : frame ? ink : fill;
                    // The picture goes on top, hiding the outline where it covers the top and left
                    // edges.
                    if (inPicture) expected = pictureAt(x - b.left, y - b.top);
                    ASSERT_EQ(GetPixel(dc, x, y), expected) << x << "," << y;
                }
            }
            EXPECT_EQ(view->Draw(DVASPECT_ICON, -1, nullptr, nullptr, nullptr, dc, &c.bounds,
                                 nullptr, nullptr, 0),
                      DV_E_DVASPECT);
            EXPECT_EQ(view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, nullptr,
                                 &c.bounds, nullptr, nullptr, 0),
                      E_INVALIDARG);
            // GDI won't delete an object that is still selected into a device context, so the old
            // ones go back before the deletions below.
            SelectObject(dc, oldPen);
            SelectObject(dc, oldBrush);
            SelectObject(dc, oldBitmap);
            // The pen and brush were only borrowed: they can be deleted now.
            EXPECT_TRUE(DeleteObject(pen));
            EXPECT_TRUE(DeleteObject(brush));
            EXPECT_TRUE(DeleteObject(target));
            DeleteDC(dc);
        }
    }
}
