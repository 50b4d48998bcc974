// ControlBitmap: the bitmaps the library carries as resources (bitmap 214,
// which both controls draw; 101 and 105, the toolbox bitmaps), decoded once
// from their DIB (24 or 32 bits per pixel, uncompressed) into 32-bit pixel
// rows for CreateBitmap: top-down, B, G, R, 0 per pixel.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct ControlBitmap {
    int width;
    int height;
    std::vector<uint8_t> bgra;  // width * height * 4 bytes

    // The bitmap with that resource id; null for an id the library lacks or
    // whose data is not a DIB of that form.
    static const ControlBitmap* byId(int id);
    // Decodes DIB bytes (a BITMAPINFOHEADER, then the pixel rows); false for
    // anything else or for data shorter than the header says.
    static bool decode(const uint8_t* dib, size_t size, ControlBitmap* out);
};

constexpr int kToolboxBitmapXmlFactory = 101;
constexpr int kToolboxBitmapXmlPool = 105;
constexpr int kControlBitmap = 214;
