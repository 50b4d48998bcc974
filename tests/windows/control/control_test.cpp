// OrvalexXml.dll as a control under GDI, loaded directly (no registration):
// the bitmaps, registry scripts and project name it carries as resources,
// and what both controls draw through IViewObjectEx::Draw into a memory DC:
// the rectangle with the DC's pen and brush, then bitmap 214 at the top-left
// corner of the bounds, clipped to them, with the bitmap and memory DC it
// used released again.
#include <gtest/gtest.h>
#include <ocidl.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "OrvalexXml.h"

namespace {

#define WIDEN2(text) L##text
#define WIDEN(text) WIDEN2(text)

class Library : public ::testing::Environment {
  public:
    static HMODULE module;
    void SetUp() override {
        ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
        module = LoadLibraryW(WIDEN(ORVALEX_DLL));
        ASSERT_NE(module, nullptr) << ORVALEX_DLL;
    }
    void TearDown() override {
        if (module) FreeLibrary(module);
        CoUninitialize();
    }
};
HMODULE Library::module = nullptr;
const ::testing::Environment* const kLibrary = ::testing::AddGlobalTestEnvironment(new Library);

// An object of the class through the library's own class factory.
IViewObjectEx* createView(REFCLSID clsid) {
    using GetClassObject = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);
    auto get = reinterpret_cast<GetClassObject>(
        reinterpret_cast<void*>(GetProcAddress(Library::module, "DllGetClassObject")));
    IClassFactory* factory = nullptr;
    if (!get || FAILED(get(clsid, IID_IClassFactory, reinterpret_cast<void**>(&factory))))
        return nullptr;
    IViewObjectEx* view = nullptr;
    factory->CreateInstance(nullptr, IID_IViewObjectEx, reinterpret_cast<void**>(&view));
    factory->Release();
    return view;
}

std::string registryScript(int id) {
    HRSRC info = FindResourceW(Library::module, MAKEINTRESOURCEW(id), L"REGISTRY");
    if (!info) return "<missing>";
    HGLOBAL data = LoadResource(Library::module, info);
    return std::string(static_cast<const char*>(LockResource(data)),
                       SizeofResource(Library::module, info));
}

// The DLL's bitmap as the system reads it, pixel by pixel (independent of
// how the component decodes it).
struct SystemBitmap {
    int width = 0, height = 0;
    std::basic_string<COLORREF> pixels;
    COLORREF at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};
SystemBitmap systemBitmap(int id) {
    SystemBitmap out;
    HBITMAP bitmap = static_cast<HBITMAP>(
        LoadImageW(Library::module, MAKEINTRESOURCEW(id), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    if (!bitmap) return out;
    BITMAP info{};
    GetObjectW(bitmap, sizeof info, &info);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    out.width = info.bmWidth;
    out.height = info.bmHeight;
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) out.pixels += GetPixel(dc, x, y);
    }
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bitmap);
    return out;
}

// A 40 x 30 32-bit canvas in a memory DC, painted with `paper`, with a pen
// and brush of its own selected.
class Canvas {
  public:
    static constexpr int kWidth = 40, kHeight = 30;
    Canvas(COLORREF paper, COLORREF ink, COLORREF fill) {
        dc = CreateCompatibleDC(nullptr);
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = kWidth;
        info.bmiHeader.biHeight = -kHeight;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        m_bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        m_oldBitmap = SelectObject(dc, m_bitmap);
        HBRUSH paperBrush = CreateSolidBrush(paper);
        RECT all{0, 0, kWidth, kHeight};
        FillRect(dc, &all, paperBrush);
        DeleteObject(paperBrush);
        m_pen = CreatePen(PS_SOLID, 1, ink);
        m_brush = CreateSolidBrush(fill);
        m_oldPen = SelectObject(dc, m_pen);
        m_oldBrush = SelectObject(dc, m_brush);
    }
    ~Canvas() {
        SelectObject(dc, m_oldPen);
        SelectObject(dc, m_oldBrush);
        SelectObject(dc, m_oldBitmap);
        // Only borrowed by the drawing: deleting them succeeds.
        EXPECT_TRUE(DeleteObject(m_pen));
        EXPECT_TRUE(DeleteObject(m_brush));
        EXPECT_TRUE(DeleteObject(m_bitmap));
        DeleteDC(dc);
    }
    HDC dc;

  private:
    HBITMAP m_bitmap;
    HPEN m_pen;
    HBRUSH m_brush;
    HGDIOBJ m_oldBitmap, m_oldPen, m_oldBrush;
};

HRESULT draw(IViewObjectEx* view, HDC dc, const RECTL& bounds) {
    return view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, dc, &bounds, nullptr,
                      nullptr, 0);
}

}  // namespace

TEST(ControlResources, TheDllCarriesTheBitmapsScriptsAndProjectName) {
    struct Bitmap {
        int id, width, height;
    };
    for (const Bitmap& b : {Bitmap{101, 16, 15}, Bitmap{105, 16, 15}, Bitmap{214, 16, 16}}) {
        const SystemBitmap bitmap = systemBitmap(b.id);
        EXPECT_EQ(bitmap.width, b.width) << b.id;
        EXPECT_EQ(bitmap.height, b.height) << b.id;
    }
    struct Script {
        int id;
        const char* progId;
        const char* bitmap;  // the ToolboxBitmap32 value, or null
    };
    for (const Script& s : {Script{102, "OrvalexXml.OrvalexXml.1", nullptr},
                            Script{104, "OrvalexXml.XmlFactory.1", "'%MODULE%, 101'"},
                            Script{106, "OrvalexXml.XmlPool.1", "'%MODULE%, 105'"}}) {
        const std::string text = registryScript(s.id);
        EXPECT_EQ(text.compare(0, 4, "HKCR"), 0) << s.id << ": " << text;
        EXPECT_NE(text.find(s.progId), std::string::npos) << s.id;
        EXPECT_EQ(text.find("ToolboxBitmap32") != std::string::npos, s.bitmap != nullptr) << s.id;
        if (s.bitmap) {
            EXPECT_NE(text.find(s.bitmap), std::string::npos) << s.id;
        }
    }
    EXPECT_EQ(registryScript(103), "<missing>");
    wchar_t name[32] = {};
    EXPECT_EQ(LoadStringW(Library::module, 100, name, 32), 10);
    EXPECT_EQ(std::wstring(name), L"OrvalexXml");
    EXPECT_NE(FindResourceW(Library::module, MAKEINTRESOURCEW(1), L"TYPELIB"), nullptr);
}

TEST(ControlDrawing, RectangleThenBitmap214ClippedToTheBounds) {
    const SystemBitmap picture = systemBitmap(214);
    ASSERT_EQ(picture.width, 16);
    ASSERT_EQ(picture.height, 16);
    const COLORREF paper = RGB(9, 9, 9), ink = RGB(250, 0, 0), fill = RGB(0, 250, 0);
    // Bounds larger than the bitmap, smaller in both directions, and narrower only.
    const RECTL cases[] = {{5, 4, 35, 26}, {2, 3, 12, 9}, {20, 1, 27, 29}};
    for (const CLSID* clsid : {&CLSID_OrvalexXml, &CLSID_XmlFactory}) {
        IViewObjectEx* view = createView(*clsid);
        ASSERT_NE(view, nullptr);
        for (const RECTL& b : cases) {
            Canvas canvas(paper, ink, fill);
            ASSERT_EQ(draw(view, canvas.dc, b), S_OK);
            const int shownWidth = std::min<int>(picture.width, b.right - b.left);
            const int shownHeight = std::min<int>(picture.height, b.bottom - b.top);
            int wrong = 0;
            for (int y = 0; y < Canvas::kHeight; ++y) {
                for (int x = 0; x < Canvas::kWidth; ++x) {
                    const bool inside = x >= b.left && x < b.right && y >= b.top && y < b.bottom;
                    const bool inPicture = x >= b.left && x < b.left + shownWidth && y >= b.top &&
                                           y < b.top + shownHeight;
                    const bool frame =
                        x == b.left || x == b.right - 1 || y == b.top || y == b.bottom - 1;
                    COLORREF expected = !inside ? paper : frame ? ink : fill;
                    if (inPicture) expected = picture.at(x - b.left, y - b.top);
                    const COLORREF got = GetPixel(canvas.dc, x, y);
                    if (got != expected && ++wrong <= 5) {
                        ADD_FAILURE() << "pixel " << x << "," << y << " of bounds " << b.left << ","
                                      << b.top << "," << b.right << "," << b.bottom << ": "
                                      << std::hex << got << " instead of " << expected;
                    }
                }
            }
            EXPECT_EQ(wrong, 0);
            // The corner pixel is the bitmap's, whatever the pen drew there before.
            EXPECT_EQ(GetPixel(canvas.dc, b.left, b.top), picture.at(0, 0));
        }
        Canvas canvas(paper, ink, fill);
        EXPECT_EQ(view->Draw(DVASPECT_ICON, -1, nullptr, nullptr, nullptr, canvas.dc, &cases[0],
                             nullptr, nullptr, 0),
                  DV_E_DVASPECT);
        EXPECT_EQ(draw(view, nullptr, cases[0]), E_INVALIDARG);
        view->Release();
    }
}

TEST(ControlDrawing, EveryPaintReleasesItsBitmapAndMemoryDc) {
    IViewObjectEx* view = createView(CLSID_OrvalexXml);
    ASSERT_NE(view, nullptr);
    Canvas canvas(RGB(0, 0, 0), RGB(1, 1, 1), RGB(2, 2, 2));
    const RECTL bounds{0, 0, 20, 20};
    ASSERT_EQ(draw(view, canvas.dc, bounds), S_OK);

    SetLastError(0);
    const DWORD before = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    if (before == 0) {
        std::printf(
            "[ NOTE     ] this Wine's GetGuiResources does not count GDI objects "
            "(error %lu): the many paints below stand for the count\n",
            GetLastError());
    } else {
        ASSERT_EQ(draw(view, canvas.dc, bounds), S_OK);
        EXPECT_EQ(GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS), before);
    }
    // A paint that kept its bitmap or its memory DC would run the process out
    // of GDI handles before these are done: Windows allows 10000 a process by
    // default, this Wine 65536 (a paint that keeps one fails near 65460).
    int failed = 0;
    for (int i = 0; i < 70000 && failed == 0; ++i) {
        if (draw(view, canvas.dc, bounds) != S_OK) failed = i + 1;
    }
    EXPECT_EQ(failed, 0) << "paint " << failed << " failed";
    view->Release();
}
