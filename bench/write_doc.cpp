// Writes one generated benchmark document to a file, byte for byte the
// document the C++ comparison programs build in memory (doc_shapes.h), so
// that programs in other languages measure the same bytes.
//   bench_write_doc SHAPE MB PATH     (SHAPE: records, text, attrs or deep)
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "doc_shapes.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s SHAPE MB PATH\n", argv[0]);
        return 2;
    }
    for (const bench::Shape& shape : bench::shapes()) {
        if (std::strcmp(shape.name, argv[1]) != 0) continue;
        const std::string text = shape.make(static_cast<size_t>(std::atoi(argv[2])) << 20);
        std::FILE* f = std::fopen(argv[3], "wb");
        if (!f) {
            std::perror(argv[3]);
            return 1;
        }
        const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
        if (std::fclose(f) != 0 || !written) {
            std::perror(argv[3]);
            return 1;
        }
        return 0;
    }
    std::fprintf(stderr, "%s: no shape named %s\n", argv[0], argv[1]);
    return 2;
}
