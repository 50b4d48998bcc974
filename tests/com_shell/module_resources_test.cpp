// The resources the library carries: the three bitmaps decoded from their
// .bmp files, the registry scripts, and the DIB decoder's refusals.
#include "com/module_resources.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "com/control_bitmap.h"
#include "com/registration_scripts.h"

namespace {

// A DIB as a BITMAP resource holds it: BITMAPINFOHEADER, then the rows.
std::vector<uint8_t> dib(int32_t width, int32_t height, uint16_t bits, uint32_t compression,
                         size_t pixelBytes) {
    // Only the fields set below are non-zero; the rest of the 40-byte header, such as the image
    // size and colour counts, stays 0.
    std::vector<uint8_t> out(40 + pixelBytes, 0);
    // Writes the value least significant byte first, as the format stores it on disk, whatever the
    // byte order of the host.
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    put32(0, 40);
    put32(4, static_cast<uint32_t>(width));
    // A negative height marks rows stored top-down. The cast keeps its two's complement bits, so
    // -2 is written as FE FF FF FF.
    put32(8, static_cast<uint32_t>(height));
    out[12] = 1;
    out[14] = static_cast<uint8_t>(bits);
    put32(16, compression);
    // Each pixel byte holds its own offset from the start of the DIB, modulo 256, so an expected
    // value of 48 below means "the byte stored at offset 48".
    for (size_t i = 40; i < out.size(); ++i) out[i] = static_cast<uint8_t>(i);
    return out;
}

}  // namespace

TEST(ModuleResources, TheBitmapsHaveTheirSizesAndPixels) {
    struct Case {
        int id, width, height;
    };
    for (const Case& c : {Case{kControlBitmap, 16, 16}, Case{kToolboxBitmapXmlFactory, 16, 15},
                          Case{kToolboxBitmapXmlPool, 16, 15}}) {
        const ControlBitmap* bitmap = ControlBitmap::byId(c.id);
        // Has to be an ASSERT: the lines after it dereference the pointer.
        ASSERT_NE(bitmap, nullptr) << c.id;
        EXPECT_EQ(bitmap->width, c.width) << c.id;
        EXPECT_EQ(bitmap->height, c.height) << c.id;
        // Four bytes per pixel and no row padding, so a 16 x 15 bitmap has 960 bytes.
        ASSERT_EQ(bitmap->bgra.size(), static_cast<size_t>(c.width * c.height * 4));
    }
    // Bitmap 214: a blue frame (0, 51, 153) on white, orange (255, 128, 0) below; the rows
    // come out top-down although the file stores them bottom-up.
    const ControlBitmap* logo = ControlBitmap::byId(kControlBitmap);
    // Turns the stored blue, green, red order into red, green, blue, then the fourth byte.
    // pixel(2, 8) reads from offset (8 * 16 + 2) * 4 = 520.
    auto pixel = [logo](int x, int y) {
        const uint8_t* p = &logo->bgra[(static_cast<size_t>(y) * logo->width + x) * 4];
        return std::vector<int>{p[2], p[1], p[0], p[3]};
    };
    EXPECT_EQ(pixel(0, 0), (std::vector<int>{0, 51, 153, 0}));
    EXPECT_EQ(pixel(1, 1), (std::vector<int>{255, 255, 255, 0}));
    EXPECT_EQ(pixel(2, 8), (std::vector<int>{255, 128, 0, 0}));
    EXPECT_EQ(pixel(4, 2), (std::vector<int>{0, 51, 153, 0}));
    EXPECT_EQ(ControlBitmap::byId(102), nullptr);
}

TEST(ModuleResources, ScriptsAreRegistryResourcesOnly) {
    ResourceData data;
    for (int id : {kScriptOrvalexXml, kScriptXmlFactory, kScriptXmlPool}) {
        ASSERT_TRUE(findModuleResource(ResourceKind::Registry, id, &data)) << id;
        // The resource is raw bytes, so the length is given instead of relying on a terminator.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(data.bytes), 4), "HKCR") << id;
        // The kind is part of the lookup: an id that names a script must not be found as a bitmap.
        EXPECT_FALSE(findModuleResource(ResourceKind::Bitmap, id, &data)) << id;
    }
    EXPECT_NE(registrationScriptText(kScriptXmlFactory)->find("'%MODULE%, 101'"),
              std::string::npos);
    EXPECT_NE(registrationScriptText(kScriptXmlPool)->find("'%MODULE%, 105'"), std::string::npos);
    EXPECT_FALSE(findModuleResource(ResourceKind::Registry, kControlBitmap, &data));
}

TEST(ModuleResources, TheDecoderReadsBothRowOrdersAndRefusesOtherData) {
    ControlBitmap out{0, 0, {}};
    // 2 x 2 at 24 bits: rows of 6 bytes padded to 8. Bottom-up: the first stored row is the
    // bottom one.
    std::vector<uint8_t> bytes = dib(2, 2, 24, 0, 16);
    ASSERT_TRUE(ControlBitmap::decode(bytes.data(), bytes.size(), &out));
    EXPECT_EQ(out.width, 2);
    EXPECT_EQ(out.height, 2);
    // The top row is the second stored one, which starts at 40 + 8 = 48. Its padding, bytes 54 and
    // 55, is skipped, and the fourth byte of each pixel is 0.
    EXPECT_EQ(std::vector<uint8_t>(out.bgra.begin(), out.bgra.begin() + 8),
              (std::vector<uint8_t>{48, 49, 50, 0, 51, 52, 53, 0}));
    bytes = dib(2, -2, 24, 0, 16);
    ASSERT_TRUE(ControlBitmap::decode(bytes.data(), bytes.size(), &out));
    // With height -2 the first stored row, at offset 40, is already the top one.
    EXPECT_EQ(std::vector<uint8_t>(out.bgra.begin(), out.bgra.begin() + 8),
              (std::vector<uint8_t>{40, 41, 42, 0, 43, 44, 45, 0}));
    bytes = dib(1, 1, 32, 0, 4);
    ASSERT_TRUE(ControlBitmap::decode(bytes.data(), bytes.size(), &out));
    // At 32 bits the stored fourth byte is 43, yet the output has 0: it is not taken over from the
    // file.
    EXPECT_EQ(out.bgra, (std::vector<uint8_t>{40, 41, 42, 0}));

    struct Bad {
        const char* what;
        std::vector<uint8_t> bytes;
        size_t shortBy;  // bytes cut off the end
    };
    // Each entry spoils one property of a DIB. 5000 pixels at 3 bytes make a complete row of
    // 15000, so only the size can be the reason for refusal; INT32_MIN has no positive counterpart
    // to use as a height; 44 - 5 leaves 39 bytes, one less than the header.
    const Bad bad[] = {
        {"rows missing", dib(2, 2, 24, 0, 16), 1},
        {"8 bits per pixel", dib(2, 2, 8, 0, 16), 0},
        {"compressed", dib(2, 2, 24, 1, 16), 0},
        {"zero width", dib(0, 2, 24, 0, 16), 0},
        {"too large", dib(5000, 1, 24, 0, 15000), 0},
        {"height overflow", dib(1, INT32_MIN, 24, 0, 4), 0},
        {"header only in part", dib(1, 1, 24, 0, 4), 5},
    };
    for (const Bad& b : bad) {
        EXPECT_FALSE(ControlBitmap::decode(b.bytes.data(), b.bytes.size() - b.shortBy, &out))
            << b.what;
    }
    EXPECT_FALSE(ControlBitmap::decode(nullptr, 100, &out));
}
