// ControlBitmap: the pictures the library carries as resources on Windows
// (bitmap 214, which both controls draw; 101 and 105, the toolbox bitmaps),
// as 32-bit pixel rows for CreateBitmap: top-down, B, G, R, 0 per pixel.
#pragma once

#include <cstdint>
#include <vector>

struct ControlBitmap {
    int width;
    int height;
    std::vector<uint8_t> bgra;  // width * height * 4 bytes

    // The bitmap with that resource id; null for an id the library lacks.
    static const ControlBitmap* byId(int id);
};

constexpr int kToolboxBitmapXmlFactory = 101;
constexpr int kToolboxBitmapXmlPool = 105;
constexpr int kControlBitmap = 214;
