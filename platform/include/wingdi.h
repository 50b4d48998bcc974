// The memory canvas: a stand-in for GDI memory device contexts, enough for a
// control to paint itself into a bitmap and for a test to read the pixels.
//
// Promises (the GDI contract, within these limits):
// - Bitmaps are 32 bits per pixel, one plane, rows top-down (CreateBitmap
//   reads nWidth * 4 bytes per row as B, G, R, unused; other depths give
//   null). Pixels are COLORREFs (0x00BBGGRR, RGB()).
// - CreateCompatibleDC makes a memory device context that starts with a 1x1
//   bitmap, BLACK_PEN and WHITE_BRUSH selected, as on Windows; its argument
//   is ignored. SelectObject swaps the bitmap, pen or brush of that kind and
//   returns the previous one (a bitmap can be selected into one DC at a time).
// - Rectangle(l, t, r, b) covers columns l..r-1 and rows t..b-1: the pen
//   (PS_SOLID of width w, or PS_NULL) draws a frame w pixels wide just inside
//   that area and the brush (BS_SOLID or NULL_BRUSH) fills what is inside the
//   frame. BitBlt supports SRCCOPY, BLACKNESS and WHITENESS, clipped to both
//   bitmaps. Everything is clipped to the selected bitmap.
// - Handles are checked: an unknown or deleted handle fails (FALSE, null or
//   CLR_INVALID) instead of being used. DeleteObject refuses an object
//   selected into a DC and ignores stock objects; DeleteDC does not delete
//   the objects selected into it (select the old ones back first, as on
//   Windows, or delete them after).
// Deviations: no window or screen device contexts, no mapping modes, no
// text, no regions, no palettes; pen widths are drawn inside the rectangle.
#ifndef ORVALEX_PLATFORM_WINGDI_H_
#define ORVALEX_PLATFORM_WINGDI_H_

#include "windef.h"

#define RGB(r, g, b) \
    ((COLORREF)(((BYTE)(r)) | ((WORD)((BYTE)(g)) << 8) | (((DWORD)(BYTE)(b)) << 16)))
#define GetRValue(rgb) ((BYTE)(rgb))
#define GetGValue(rgb) ((BYTE)(((WORD)(rgb)) >> 8))
#define GetBValue(rgb) ((BYTE)((rgb) >> 16))
#define CLR_INVALID 0xFFFFFFFF

// Pen styles.
#define PS_SOLID 0
#define PS_NULL 5

// Stock objects.
#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define HOLLOW_BRUSH NULL_BRUSH
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8

// Raster operations of BitBlt.
#define SRCCOPY 0x00CC0020
#define BLACKNESS 0x00000042
#define WHITENESS 0x00FF0062

typedef struct tagBITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    LPVOID bmBits;
} BITMAP;

ORVALEX_PLATFORM_API_BEGIN

HDC CreateCompatibleDC(HDC hdc);
BOOL DeleteDC(HDC hdc);
HBITMAP CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitCount, const void* lpBits);
HBITMAP CreateCompatibleBitmap(HDC hdc, int cx, int cy);
HPEN CreatePen(int iStyle, int cWidth, COLORREF color);
HBRUSH CreateSolidBrush(COLORREF color);
HGDIOBJ GetStockObject(int i);
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h);
BOOL DeleteObject(HGDIOBJ ho);
// For a bitmap: fills a BITMAP (bmBits null) and returns its size.
int GetObjectA(HGDIOBJ h, int c, LPVOID pv);
int GetObjectW(HGDIOBJ h, int c, LPVOID pv);
BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom);
BOOL BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1, DWORD rop);
COLORREF GetPixel(HDC hdc, int x, int y);
COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color);

ORVALEX_PLATFORM_API_END

#ifdef UNICODE
#define GetObject GetObjectW
#else
#define GetObject GetObjectA
#endif

#endif  // ORVALEX_PLATFORM_WINGDI_H_
