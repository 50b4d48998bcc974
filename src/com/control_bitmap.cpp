// Decoding the bitmap resources.
#include "com/control_bitmap.h"

#include <optional>

#include "com/module_resources.h"

namespace {

// Turns uncompressed 24 or 32 bit DIB resources into rows of four bytes per pixel. The first call
// of byId loads the three known bitmaps through load and decode, and later calls only search that
// static table. decode checks the header and the data length before it touches the output, so
// refused data leaves the output as it was. Pointers from byId lead into static storage, so
// callers must not free them.
constexpr uint32_t kInfoHeaderSize = 40;  // BITMAPINFOHEADER
// The bound keeps the sizes below small: at most 1024 * 1024 * 4 bytes, or 4 MiB, per picture.
constexpr int kMaxSide = 1024;            // the library's pictures are icons

uint32_t le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
uint16_t le16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

std::optional<ControlBitmap> load(int id) {
    ResourceData data;
    ControlBitmap bitmap{0, 0, {}};
    if (!findModuleResource(ResourceKind::Bitmap, id, &data) ||
        !ControlBitmap::decode(data.bytes, data.size, &bitmap)) {
        return std::nullopt;
    }
    return bitmap;
}

}  // namespace

bool ControlBitmap::decode(const uint8_t* dib, size_t size, ControlBitmap* out) {
    // The header fields read below lie within the first 40 bytes, so this check must come first.
    if (!dib || size < kInfoHeaderSize) return false;
    const uint32_t headerSize = le32(dib);
    const int32_t width = static_cast<int32_t>(le32(dib + 4));
    const int32_t height = static_cast<int32_t>(le32(dib + 8));
    const uint16_t planes = le16(dib + 12), bits = le16(dib + 14);
    const uint32_t compression = le32(dib + 16), colorsUsed = le32(dib + 32);
    if (headerSize < kInfoHeaderSize || headerSize > size || planes != 1 ||
        (bits != 24 && bits != 32) || compression != 0 /* BI_RGB */ || colorsUsed != 0) {
        return false;
    }
    // A negative height marks rows stored top-down.
    const bool topDown = height < 0;
    // Widened before negating, as -2147483648 has no positive counterpart in 32 bits.
    const int64_t rows = topDown ? -static_cast<int64_t>(height) : height;
    if (width <= 0 || width > kMaxSide || rows <= 0 || rows > kMaxSide) return false;
    const size_t bytesPerPixel = bits / 8;
    // DIB rows are padded to 4 bytes: 5 pixels of 3 bytes make 15, and (15 + 3) & ~3 is 16.
    const size_t stride = (static_cast<size_t>(width) * bytesPerPixel + 3) & ~size_t(3);
    // Dividing the space left, instead of multiplying rows by stride, cannot overflow; headerSize
    // <= size was checked above.
    if ((size - headerSize) / stride < static_cast<size_t>(rows)) return false;
    out->width = width;
    out->height = static_cast<int>(rows);
    // The zero fill supplies the fourth byte of each pixel, which the loop does not write even
    // when the source has 32 bits.
    out->bgra.assign(static_cast<size_t>(width) * out->height * 4, 0);
    for (int y = 0; y < out->height; ++y) {
        // Bottom-up data is flipped here: with a height of 16, output row 0 comes from stored row
        // 15.
        const size_t stored = topDown ? y : out->height - 1 - y;
        const uint8_t* row = dib + headerSize + stored * stride;
        uint8_t* to = &out->bgra[static_cast<size_t>(y) * width * 4];
        for (int x = 0; x < width; ++x, row += bytesPerPixel, to += 4) {
            to[0] = row[0];
            to[1] = row[1];
            to[2] = row[2];
        }
    }
    return true;
}

const ControlBitmap* ControlBitmap::byId(int id) {
    // Decoded once, on first use, all together (the initialisation of a
    // function's static is safe when several threads get here at once).
    static const std::optional<ControlBitmap> bitmaps[] = {
        load(kControlBitmap), load(kToolboxBitmapXmlFactory), load(kToolboxBitmapXmlPool)};
    static const int ids[] = {kControlBitmap, kToolboxBitmapXmlFactory, kToolboxBitmapXmlPool};
    // The two arrays are parallel, so ids[i] must name the bitmap loaded at bitmaps[i].
    for (size_t i = 0; i < sizeof ids / sizeof ids[0]; ++i) {
        if (ids[i] == id) return bitmaps[i] ? &*bitmaps[i] : nullptr;
    }
    return nullptr;
}
