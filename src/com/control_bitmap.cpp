// The bitmap resources, drawn as character pictures and turned into pixels
// on first use.
#include "com/control_bitmap.h"

#include <cstddef>

namespace {

struct Picture {
    int id;
    const char* rows[16];
};

// '#' frame blue, 'o' orange, '.' white, 'g' green.
const Picture kPictures[] = {
    {kControlBitmap,
     {"################", "#..............#", "#...#......#...#", "#..#........#..#",
      "#.#..........#.#", "#..#........#..#", "#...#......#...#", "#..............#",
      "#.oooooooooooo.#", "#.o..........o.#", "#.o.oooooooo.o.#", "#.o..........o.#",
      "#.o.oooooo...o.#", "#.oooooooooooo.#", "#..............#", "################"}},
    {kToolboxBitmapXmlFactory,
     {"................", ".######.........", ".#....#.........", ".#....#.........",
      ".######.........", "....#...........", "....#...######..", "....#####....#..",
      "........#....#..", "........######..", "................", "..oooooooooooo..",
      "..o..........o..", "..oooooooooooo..", "................", "................"}},
    {kToolboxBitmapXmlPool,
     {"................", "..gggggggggggg..", "..g..........g..", "..g.######...g..",
      "..g.#....#...g..", "..g.######...g..", "..g......####g..", "..g......#..#g..",
      "..g......####g..", "..g.######...g..", "..g.#....#...g..", "..g.######...g..",
      "..g..........g..", "..gggggggggggg..", "................", "................"}},
};

ControlBitmap render(const Picture& picture) {
    ControlBitmap bitmap{16, 16, {}};
    bitmap.bgra.reserve(16 * 16 * 4);
    for (const char* row : picture.rows) {
        for (int x = 0; x < 16; ++x) {
            uint8_t r = 255, g = 255, b = 255;
            switch (row[x]) {
                case '#':
                    r = 0, g = 51, b = 153;
                    break;
                case 'o':
                    r = 255, g = 128, b = 0;
                    break;
                case 'g':
                    r = 0, g = 128, b = 64;
                    break;
                default:
                    break;
            }
            bitmap.bgra.insert(bitmap.bgra.end(), {b, g, r, 0});
        }
    }
    return bitmap;
}

}  // namespace

const ControlBitmap* ControlBitmap::byId(int id) {
    static const ControlBitmap bitmaps[] = {render(kPictures[0]), render(kPictures[1]),
                                            render(kPictures[2])};
    for (size_t i = 0; i < sizeof kPictures / sizeof kPictures[0]; ++i) {
        if (kPictures[i].id == id) return &bitmaps[i];
    }
    return nullptr;
}
