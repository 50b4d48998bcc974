// The memory canvas behind <wingdi.h>: bitmaps, pens, brushes and memory
// device contexts, each handle checked against the set of live objects.
#include <wingdi.h>

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <new>
#include <set>
#include <vector>

namespace {

// The tag lets find confirm what a handle refers to before it casts down to the matching struct.
enum class Kind { Bitmap, Pen, Brush, Dc };

// A handle is the address of this base part. The functions that return handles cast to GdiObject*
// first, because find and findAny cast the raw pointer straight back to that type.
struct GdiObject {
    explicit GdiObject(Kind k, bool isStock = false) : kind(k), stock(isStock) {}
    virtual ~GdiObject() = default;
    Kind kind;
    // Stock objects are shared: DeleteObject reports success on them without freeing anything, and
    // SelectObject lets a stock bitmap sit in several DCs at once.
    bool stock;
    int selections = 0;  // DCs this object is selected into
};

// Pixels are stored row by row from the top, so (x, y) is at y * width + x, and each new bitmap
// starts out black (0).
struct Bitmap : GdiObject {
    Bitmap(int w, int h, bool isStock = false)
        : GdiObject(Kind::Bitmap, isStock),
          width(w),
          height(h),
          pixels(static_cast<size_t>(w) * static_cast<size_t>(h), 0) {}
    int width, height;
    std::vector<COLORREF> pixels;
};

struct Pen : GdiObject {
    // A width below 1 becomes 1, so CreatePen(PS_SOLID, 0, c) draws a one-pixel frame.
    Pen(int s, int w, COLORREF c, bool isStock = false)
        : GdiObject(Kind::Pen, isStock), style(s), width(w < 1 ? 1 : w), color(c) {}
    int style, width;
    COLORREF color;
};

struct Brush : GdiObject {
    Brush(bool n, COLORREF c, bool isStock = false)
        : GdiObject(Kind::Brush, isStock), hollow(n), color(c) {}
    bool hollow;
    COLORREF color;
};

// The three pointers are filled in by CreateCompatibleDC and only ever swapped by SelectObject, so
// the drawing functions use them without a null check. The Dc does not own what they point to.
struct Dc : GdiObject {
    Dc() : GdiObject(Kind::Dc) {}
    Bitmap* bitmap = nullptr;
    Pen* pen = nullptr;
    Brush* brush = nullptr;
};

// Guards the live set, the selection counts and the pixels. It is not recursive: the exported
// functions take it, and the helpers here expect it to be held already.
std::mutex g_lock;
// The set is allocated once and never destroyed, so it stays usable while other static objects are
// torn down at exit.
std::set<GdiObject*>& live() {
    static std::set<GdiObject*>* objects = new std::set<GdiObject*>();
    return *objects;
}

// The stock objects, created once and never freed.
struct Stock {
    Brush white{false, RGB(255, 255, 255), true};
    Brush ltgray{false, RGB(192, 192, 192), true};
    Brush gray{false, RGB(128, 128, 128), true};
    Brush dkgray{false, RGB(64, 64, 64), true};
    Brush black{false, RGB(0, 0, 0), true};
    Brush hollow{true, 0, true};
    Pen whitePen{PS_SOLID, 1, RGB(255, 255, 255), true};
    Pen blackPen{PS_SOLID, 1, RGB(0, 0, 0), true};
    Pen nullPen{PS_NULL, 1, 0, true};
    Bitmap oneByOne{1, 1, true};
    // Registers straight into live(). Calling find or findAny here would re-enter stock() while
    // its static is still being initialised.
    Stock() {
        for (GdiObject* o :
             std::initializer_list<GdiObject*>{&white, &ltgray, &gray, &dkgray, &black, &hollow,
                                               &whitePen, &blackPen, &nullPen, &oneByOne}) {
            live().insert(o);
        }
    }
};
Stock& stock() {
    static Stock* objects = new Stock();
    return *objects;
}

// Looks the address up in the live set before reading kind, so a stale or foreign handle is
// compared but not dereferenced. Null, unknown and wrong-kind handles all give nullptr.
template <class T>
T* find(void* handle, Kind kind) {
    stock();
    auto* object = static_cast<GdiObject*>(handle);
    if (!handle || !live().count(object) || object->kind != kind) return nullptr;
    return static_cast<T*>(object);
}

GdiObject* findAny(void* handle) {
    stock();
    auto* object = static_cast<GdiObject*>(handle);
    return handle && live().count(object) ? object : nullptr;
}

// Registers a new object and passes it back. Null passes through, and if the set cannot grow the
// object is deleted, so callers have a single failure value to test.
template <class T>
T* made(T* object) {
    if (!object) return nullptr;
    try {
        live().insert(object);
    } catch (const std::bad_alloc&) {
        delete object;
        return nullptr;
    }
    return object;
}

// Pixels outside the bitmap are dropped silently; BitBlt relies on this to clip its destination.
void put(Bitmap* b, int x, int y, COLORREF c) {
    if (x >= 0 && y >= 0 && x < b->width && y < b->height) {
        b->pixels[static_cast<size_t>(y) * b->width + x] = c;
    }
}

}  // namespace

extern "C" {

// The DC argument is ignored. A new DC starts with the stock 1x1 bitmap, black pen and white
// brush, and each of them counts one more selection.
HDC CreateCompatibleDC(HDC) {
    std::lock_guard<std::mutex> hold(g_lock);
    Stock& s = stock();
    Dc* dc = made(new (std::nothrow) Dc());
    if (!dc) return nullptr;
    dc->bitmap = &s.oneByOne;
    dc->pen = &s.blackPen;
    dc->brush = &s.white;
    s.oneByOne.selections++;
    s.blackPen.selections++;
    s.white.selections++;
    return reinterpret_cast<HDC>(static_cast<GdiObject*>(dc));
}

// Lowers the counts of whatever is still selected, without deleting it. Otherwise DeleteObject
// would go on refusing those objects after the DC is gone.
BOOL DeleteDC(HDC hdc) {
    std::lock_guard<std::mutex> hold(g_lock);
    Dc* dc = find<Dc>(hdc, Kind::Dc);
    if (!dc) return FALSE;
    dc->bitmap->selections--;
    dc->pen->selections--;
    dc->brush->selections--;
    live().erase(dc);
    delete dc;
    return TRUE;
}

HBITMAP CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitCount, const void* lpBits) {
    if (nWidth <= 0 || nHeight <= 0 || nPlanes != 1 || nBitCount != 32) return nullptr;
    // The product is taken in 64 bits so it cannot wrap. The limit is 2^28 pixels: 16384 x 16384
    // is just accepted, 16385 x 16384 is not.
    if (static_cast<int64_t>(nWidth) * nHeight > (int64_t{1} << 28)) return nullptr;
    std::lock_guard<std::mutex> hold(g_lock);
    Bitmap* b = nullptr;
    try {
        b = made(new Bitmap(nWidth, nHeight));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    if (b && lpBits) {
        const auto* bytes = static_cast<const uint8_t*>(lpBits);
        for (size_t i = 0; i < b->pixels.size(); ++i) {
            // Input is four bytes per pixel, blue first, with the fourth byte ignored and no
            // padding between rows. Bytes 10 20 30 FF (hex) become RGB(0x30, 0x20, 0x10), stored
            // as 0x00102030.
            b->pixels[i] = RGB(bytes[4 * i + 2], bytes[4 * i + 1], bytes[4 * i]);
        }
    }
    return reinterpret_cast<HBITMAP>(static_cast<GdiObject*>(b));
}

// Takes no lock itself, because CreateBitmap locks the same non-recursive mutex.
HBITMAP CreateCompatibleBitmap(HDC, int cx, int cy) {
    return CreateBitmap(cx, cy, 1, 32, nullptr);
}

HPEN CreatePen(int iStyle, int cWidth, COLORREF color) {
    if (iStyle != PS_SOLID && iStyle != PS_NULL) return nullptr;
    std::lock_guard<std::mutex> hold(g_lock);
    // The mask clears the top byte, so no pixel drawn with this colour can equal CLR_INVALID,
    // which GetPixel returns for failure.
    Pen* p = made(new (std::nothrow) Pen(iStyle, cWidth, color & 0xFFFFFF));
    return reinterpret_cast<HPEN>(static_cast<GdiObject*>(p));
}

HBRUSH CreateSolidBrush(COLORREF color) {
    std::lock_guard<std::mutex> hold(g_lock);
    Brush* b = made(new (std::nothrow) Brush(false, color & 0xFFFFFF));
    return reinterpret_cast<HBRUSH>(static_cast<GdiObject*>(b));
}

HGDIOBJ GetStockObject(int i) {
    std::lock_guard<std::mutex> hold(g_lock);
    Stock& s = stock();
    switch (i) {
        case WHITE_BRUSH:
            return static_cast<GdiObject*>(&s.white);
        case LTGRAY_BRUSH:
            return static_cast<GdiObject*>(&s.ltgray);
        case GRAY_BRUSH:
            return static_cast<GdiObject*>(&s.gray);
        case DKGRAY_BRUSH:
            return static_cast<GdiObject*>(&s.dkgray);
        case BLACK_BRUSH:
            return static_cast<GdiObject*>(&s.black);
        case NULL_BRUSH:
            return static_cast<GdiObject*>(&s.hollow);
        case WHITE_PEN:
            return static_cast<GdiObject*>(&s.whitePen);
        case BLACK_PEN:
            return static_cast<GdiObject*>(&s.blackPen);
        case NULL_PEN:
            return static_cast<GdiObject*>(&s.nullPen);
        default:
            return nullptr;
    }
}

// Returns the object that was replaced, so the caller can select it back later. A null result
// means a bad handle, a DC passed as the object, or a bitmap already in use elsewhere.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h) {
    std::lock_guard<std::mutex> hold(g_lock);
    Dc* dc = find<Dc>(hdc, Kind::Dc);
    GdiObject* object = findAny(h);
    if (!dc || !object) return nullptr;
    GdiObject* previous = nullptr;
    switch (object->kind) {
        case Kind::Bitmap: {
            auto* b = static_cast<Bitmap*>(object);
            // Selecting the current bitmap again succeeds with the counts untouched; without this
            // test the next line would reject it as in use.
            if (b == dc->bitmap) return static_cast<GdiObject*>(b);
            if (b->selections > 0 && !b->stock) return nullptr;  // in another DC
            previous = dc->bitmap;
            dc->bitmap = b;
            break;
        }
        case Kind::Pen:
            previous = dc->pen;
            dc->pen = static_cast<Pen*>(object);
            break;
        case Kind::Brush:
            previous = dc->brush;
            dc->brush = static_cast<Brush*>(object);
            break;
        case Kind::Dc:
            return nullptr;
    }
    // Reselecting the same pen or brush lowers and raises one counter, so the net change is zero.
    previous->selections--;
    object->selections++;
    return previous;
}

// A selected object is refused until it has been selected out of every DC or those DCs are
// deleted. DCs themselves must go through DeleteDC.
BOOL DeleteObject(HGDIOBJ ho) {
    std::lock_guard<std::mutex> hold(g_lock);
    GdiObject* object = findAny(ho);
    if (!object || object->kind == Kind::Dc) return FALSE;
    if (object->stock) return TRUE;
    if (object->selections > 0) return FALSE;
    live().erase(object);
    delete object;
    return TRUE;
}

// Only bitmaps are described; other kinds give 0. A null pv asks for the size needed.
int GetObjectA(HGDIOBJ h, int c, LPVOID pv) {
    std::lock_guard<std::mutex> hold(g_lock);
    Bitmap* b = find<Bitmap>(h, Kind::Bitmap);
    if (!b) return 0;
    const int size = static_cast<int>(sizeof(BITMAP));
    if (!pv) return size;
    if (c < size) return 0;
    // The row size is width * 4, which fits an int because CreateBitmap caps the pixel count at
    // 2^28. The bits pointer is null, so callers get no direct access to the pixels.
    BITMAP info{0, b->width, b->height, b->width * 4, 1, 32, nullptr};
    *static_cast<BITMAP*>(pv) = info;
    return size;
}

int GetObjectW(HGDIOBJ h, int c, LPVOID pv) {
    return GetObjectA(h, c, pv);
}

BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom) {
    std::lock_guard<std::mutex> hold(g_lock);
    Dc* dc = find<Dc>(hdc, Kind::Dc);
    if (!dc) return FALSE;
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    Bitmap* b = dc->bitmap;
    // With a width of 0 the frame test below is never true, so the brush fills the whole
    // rectangle.
    const int w = dc->pen->style == PS_NULL ? 0 : dc->pen->width;
    // Only the part inside the bitmap is visited.
    const int x0 = std::max(left, 0), x1 = std::min(right, b->width);
    const int y0 = std::max(top, 0), y1 = std::min(bottom, b->height);
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            // Right and bottom are exclusive and the frame lies inside them: left 0, right 5,
            // width 1 frames columns 0 and 4. The test uses the unclipped edges, so an edge
            // outside the bitmap is not drawn at its border.
            const bool frame = x < left + w || x >= right - w || y < top + w || y >= bottom - w;
            if (frame) {
                put(b, x, y, dc->pen->color);
            } else if (!dc->brush->hollow) {
                put(b, x, y, dc->brush->color);
            }
        }
    }
    return TRUE;
}

BOOL BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1, DWORD rop) {
    std::lock_guard<std::mutex> hold(g_lock);
    Dc* dst = find<Dc>(hdc, Kind::Dc);
    if (!dst || cx < 0 || cy < 0) return FALSE;
    Bitmap* to = dst->bitmap;
    // These two fills never look at hdcSrc, so it may be null.
    if (rop == BLACKNESS || rop == WHITENESS) {
        const COLORREF c = rop == BLACKNESS ? RGB(0, 0, 0) : RGB(255, 255, 255);
        for (int dy = 0; dy < cy; ++dy) {
            for (int dx = 0; dx < cx; ++dx) put(to, x + dx, y + dy, c);
        }
        return TRUE;
    }
    Dc* src = find<Dc>(hdcSrc, Kind::Dc);
    if (rop != SRCCOPY || !src) return FALSE;
    const Bitmap* from = src->bitmap;
    // A copy first, so that a blit within one bitmap reads the old pixels.
    const std::vector<COLORREF> source = from->pixels;
    for (int dy = 0; dy < cy; ++dy) {
        const int sy = y1 + dy;
        // Source rows and columns outside the source bitmap are skipped, leaving the matching
        // destination pixels as they were.
        if (sy < 0 || sy >= from->height) continue;
        for (int dx = 0; dx < cx; ++dx) {
            const int sx = x1 + dx;
            if (sx < 0 || sx >= from->width) continue;
            // Moving the first three pixels of a row 1 2 3 4 one step right gives 1 1 2 3, since
            // the reads come from the copy.
            put(to, x + dx, y + dy, source[static_cast<size_t>(sy) * from->width + sx]);
        }
    }
    return TRUE;
}

COLORREF GetPixel(HDC hdc, int x, int y) {
    std::lock_guard<std::mutex> hold(g_lock);
    Dc* dc = find<Dc>(hdc, Kind::Dc);
    if (!dc || x < 0 || y < 0 || x >= dc->bitmap->width || y >= dc->bitmap->height)
        return CLR_INVALID;
    return dc->bitmap->pixels[static_cast<size_t>(y) * dc->bitmap->width + x];
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color) {
    std::lock_guard<std::mutex> hold(g_lock);
    Dc* dc = find<Dc>(hdc, Kind::Dc);
    if (!dc || x < 0 || y < 0 || x >= dc->bitmap->width || y >= dc->bitmap->height)
        return CLR_INVALID;
    // Pixels keep only the low 24 bits, and the return value is the stored colour, not the raw
    // argument.
    put(dc->bitmap, x, y, color & 0xFFFFFF);
    return color & 0xFFFFFF;
}

}  // extern "C"
