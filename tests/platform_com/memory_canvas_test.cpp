// The memory canvas: rectangles with pen and brush, bitmap copies with
// clipping, the selection rules and checked handles.
#include <gtest/gtest.h>
#include <windows.h>
#include <wingdi.h>

#include <cstdint>
#include <vector>

namespace {

// A memory DC with a width x height bitmap filled with `fill`, torn down at scope end.
class Canvas {
  public:
    // The bitmap has to be selected before the fill, because SetPixel draws through the DC and not
    // on the bitmap directly.
    Canvas(int width, int height, COLORREF fill) : m_dc(CreateCompatibleDC(nullptr)) {
        m_bitmap = CreateCompatibleBitmap(m_dc, width, height);
        m_old = SelectObject(m_dc, m_bitmap);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) SetPixel(m_dc, x, y, fill);
        }
    }
    ~Canvas() {
        // Puts back what the DC held at first, because DeleteObject refuses a bitmap that is still
        // selected.
        SelectObject(m_dc, m_old);
        DeleteObject(m_bitmap);
        DeleteDC(m_dc);
    }
    // A copy would delete the same bitmap and DC a second time.
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
    HDC dc() const { return m_dc; }
    HBITMAP bitmap() const { return m_bitmap; }

  private:
    HDC m_dc;
    HBITMAP m_bitmap;
    HGDIOBJ m_old;
};

// Three different colours, so one pixel is enough to tell background, frame and fill apart.
const COLORREF kPaper = RGB(1, 2, 3);
const COLORREF kInk = RGB(200, 10, 20);
const COLORREF kFill = RGB(30, 160, 90);

}  // namespace

TEST(MemoryCanvas, RectangleFramesWithThePenAndFillsWithTheBrush) {
    struct Case {
        int penStyle, penWidth;
        bool hollow;
    };
    // In order: a thin frame, a frame two pixels wide that must grow inwards, no frame at all, and
    // a frame around an untouched interior.
    for (const Case& c : {Case{PS_SOLID, 1, false}, Case{PS_SOLID, 2, false},
                          Case{PS_NULL, 1, false}, Case{PS_SOLID, 1, true}}) {
        Canvas canvas(12, 10, kPaper);
        HPEN pen = CreatePen(c.penStyle, c.penWidth, kInk);
        HBRUSH brush =
            c.hollow ? static_cast<HBRUSH>(GetStockObject(NULL_BRUSH)) : CreateSolidBrush(kFill);
        HGDIOBJ oldPen = SelectObject(canvas.dc(), pen);
        HGDIOBJ oldBrush = SelectObject(canvas.dc(), brush);
        EXPECT_EQ(oldPen, GetStockObject(BLACK_PEN));  // what a new DC starts with
        EXPECT_EQ(oldBrush, GetStockObject(WHITE_BRUSH));
        ASSERT_TRUE(Rectangle(canvas.dc(), 2, 3, 9, 8));  // columns 2..8, rows 3..7
        // A null pen draws nothing, so its width counts as 0 and the fill reaches the rectangle's
        // edges.
        const int w = c.penStyle == PS_NULL ? 0 : c.penWidth;
        for (int y = 0; y < 10; ++y) {
            for (int x = 0; x < 12; ++x) {
                const bool inside = x >= 2 && x < 9 && y >= 3 && y < 8;
                // With w = 2 the frame takes columns 2, 3, 7 and 8 and rows 3, 4, 6 and 7, which
                // leaves only columns 4..6 of row 5 for the brush.
                const bool frame = inside && (x < 2 + w || x >= 9 - w || y < 3 + w || y >= 8 - w);
                const COLORREF expected = !inside    ? kPaper
                                          : frame    ? kInk
                                          : c.hollow ? kPaper
                                                     : kFill;
                ASSERT_EQ(GetPixel(canvas.dc(), x, y), expected)
                    << x << "," << y << " style " << c.penStyle;
            }
        }
        // Pen and brush must leave the DC before they are deleted, since an object in use by a DC
        // cannot be deleted.
        SelectObject(canvas.dc(), oldPen);
        SelectObject(canvas.dc(), oldBrush);
        EXPECT_TRUE(DeleteObject(pen));
        // In the hollow case this is a stock brush; deleting one reports success and leaves it
        // alone, so the same check holds for both kinds.
        EXPECT_TRUE(DeleteObject(brush));
    }
}

TEST(MemoryCanvas, BitBltCopiesWithClippingToBothBitmaps) {
    // A 4x3 source whose pixel (x, y) is RGB(x, y, 7), from B, G, R, 0 rows.
    std::vector<uint8_t> bits;
    for (int y = 0; y < 3; ++y) {
        // Pixel (3, 2) is stored as 7, 2, 3, 0 and reads back as RGB(3, 2, 7). No two source
        // pixels are equal, and none equals kPaper, whose blue is 3, so a copy shifted by one
        // pixel is noticed.
        for (int x = 0; x < 4; ++x)
            bits.insert(bits.end(), {7, static_cast<uint8_t>(y), static_cast<uint8_t>(x), 0});
    }
    HBITMAP source = CreateBitmap(4, 3, 1, 32, bits.data());
    ASSERT_NE(source, nullptr);
    BITMAP info{};
    // On success the result is the number of bytes written to the structure.
    EXPECT_EQ(GetObjectA(source, sizeof info, &info), static_cast<int>(sizeof info));
    EXPECT_EQ(info.bmWidth, 4);
    EXPECT_EQ(info.bmHeight, 3);
    EXPECT_EQ(info.bmBitsPixel, 32);
    HDC from = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(from, source);

    struct Case {
        int x, y, cx, cy, sx, sy;
    };
    // The first copy fits whole. The second runs over the right and bottom edges, so only (4, 4)
    // and (5, 4) change. The third starts left of and above the canvas, and the fourth has just
    // one source pixel, (3, 2), left to read.
    for (const Case& c : {Case{1, 1, 4, 3, 0, 0}, Case{4, 4, 10, 10, 1, 1},
                          Case{-2, -1, 4, 3, 0, 0}, Case{0, 0, 2, 2, 3, 2}}) {
        Canvas canvas(6, 5, kPaper);
        ASSERT_TRUE(BitBlt(canvas.dc(), c.x, c.y, c.cx, c.cy, from, c.sx, c.sy, SRCCOPY));
        for (int y = 0; y < 5; ++y) {
            for (int x = 0; x < 6; ++x) {
                // Maps a canvas pixel back to its source pixel. In the third case (0, 0) gives sx
                // = 0 + 2 + 0 = 2 and sy = 0 + 1 + 0 = 1: clipping at the left must skip source
                // columns, not move the picture.
                const int sx = x - c.x + c.sx, sy = y - c.y + c.sy;
                // A pixel changes only if it lies in the requested rectangle and its source lies
                // in the 4x3 bitmap; the rest must keep the paper colour.
                const bool copied = x >= c.x && x < c.x + c.cx && y >= c.y && y < c.y + c.cy &&
                                    sx >= 0 && sx < 4 && sy >= 0 && sy < 3;
                const COLORREF expected = copied ? RGB(sx, sy, 7) : kPaper;
                ASSERT_EQ(GetPixel(canvas.dc(), x, y), expected) << x << "," << y;
            }
        }
    }
    Canvas canvas(2, 2, kPaper);
    // WHITENESS reads no source, so a null source DC is accepted here, while SRCCOPY below needs
    // one and fails.
    EXPECT_TRUE(BitBlt(canvas.dc(), 0, 0, 1, 1, nullptr, 0, 0, WHITENESS));
    EXPECT_EQ(GetPixel(canvas.dc(), 0, 0), RGB(255, 255, 255));
    EXPECT_FALSE(BitBlt(canvas.dc(), 0, 0, 1, 1, nullptr, 0, 0, SRCCOPY));
    EXPECT_FALSE(
        BitBlt(canvas.dc(), 0, 0, 1, 1, from, 0, 0, 0x00660046));  // an operation not offered
    SelectObject(from, old);
    DeleteDC(from);
    EXPECT_TRUE(DeleteObject(source));
}

TEST(MemoryCanvas, SelectionRulesAndCheckedHandles) {
    HDC a = CreateCompatibleDC(nullptr);
    HDC b = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateBitmap(2, 2, 1, 32, nullptr);
    HGDIOBJ old = SelectObject(a, bitmap);
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(SelectObject(b, bitmap), nullptr);  // already in a
    EXPECT_FALSE(DeleteObject(bitmap));           // selected
    EXPECT_EQ(GetPixel(a, 1, 1), RGB(0, 0, 0));   // a new bitmap is black
    // Valid columns are 0 and 1, so 2 is the first one past the right edge; the next line tries
    // the other side with -1.
    EXPECT_EQ(GetPixel(a, 2, 0), CLR_INVALID);
    EXPECT_EQ(SetPixel(a, -1, 0, kInk), CLR_INVALID);
    // Selecting the old bitmap returns the one it replaces and frees it from the DC, so the delete
    // that failed above now succeeds.
    EXPECT_EQ(SelectObject(a, old), bitmap);
    EXPECT_TRUE(DeleteObject(bitmap));

    // Deleted or foreign handles fail instead of being used.
    HPEN pen = CreatePen(PS_SOLID, 1, kInk);
    EXPECT_TRUE(DeleteObject(pen));
    EXPECT_FALSE(DeleteObject(pen));
    EXPECT_EQ(SelectObject(a, pen), nullptr);
    // The address of a local is a non-null pointer that no create call returned; it is tried both
    // as an object and as a DC.
    int local = 0;
    EXPECT_EQ(SelectObject(a, &local), nullptr);
    EXPECT_FALSE(Rectangle(reinterpret_cast<HDC>(&local), 0, 0, 1, 1));
    EXPECT_EQ(GetPixel(nullptr, 0, 0), CLR_INVALID);
    EXPECT_EQ(CreateBitmap(2, 2, 1, 24, nullptr), nullptr);  // only 32 bits per pixel
    EXPECT_EQ(CreateBitmap(0, 2, 1, 32, nullptr), nullptr);
    EXPECT_EQ(CreatePen(3, 1, kInk), nullptr);             // a dashed style is not offered
    // The call reports success but deletes nothing, which the next line proves by selecting the
    // same pen.
    EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_PEN)));  // stock objects stay
    EXPECT_NE(SelectObject(b, GetStockObject(BLACK_PEN)), nullptr);
    EXPECT_TRUE(DeleteDC(a));
    EXPECT_FALSE(DeleteDC(a));
    EXPECT_TRUE(DeleteDC(b));
}
