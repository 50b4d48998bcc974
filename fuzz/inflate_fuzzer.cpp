// Fuzzes our inflater (InflateState2) against zlib's inflate on the same raw
// deflate bytes. Outcomes that must hold:
// - whatever both produced agrees byte for byte (the shorter is a prefix);
// - a stream zlib decodes to its end, ours decodes to its end with the same
//   output;
// - a stream ours accepts, zlib decodes the same way, or rejects for one of
//   the few things our format accepts and zlib does not (up to 288
//   literal/length and 32 distance lengths, an incomplete distance code, a
//   code-length code of one 1-bit code).
// Output is capped so that a small input that expands hugely (a deflate bomb)
// stays cheap; past the cap only the prefix is compared.
#include <zlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "data/data_buffer.h"
#include "data/data_buffer_sink.h"
#include "fuzz/tree_checks.h"
#include "zip/inflate_state2.h"

namespace {
constexpr uint32_t kOutputCap = 1u << 22;

struct ZlibResult {
    std::string out;
    bool ended = false;
    bool capped = false;
    std::string message;
};

ZlibResult zlibInflate(const uint8_t* data, size_t size) {
    ZlibResult r;
    z_stream z{};
    if (inflateInit2(&z, -15) != Z_OK) fuzzFail("inflateInit2");
    z.next_in = const_cast<Bytef*>(data);
    z.avail_in = static_cast<uInt>(size);
    unsigned char chunk[65536];
    for (;;) {
        z.next_out = chunk;
        z.avail_out = sizeof chunk;
        const int rc = inflate(&z, Z_NO_FLUSH);
        r.out.append(reinterpret_cast<char*>(chunk), sizeof chunk - z.avail_out);
        if (rc == Z_STREAM_END) {
            r.ended = true;
            break;
        }
        if (rc != Z_OK) {
            if (z.msg) r.message = z.msg;
            break;
        }
        if (r.out.size() > kOutputCap) {
            r.capped = true;
            break;
        }
    }
    inflateEnd(&z);
    return r;
}

bool zlibRefusesWhatWeAccept(const std::string& message) {
    return message == "too many length or distance symbols" || message == "invalid distances set" ||
           message == "invalid code lengths set";
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 65536) return 0;
    DataBuffer output;
    DataBufferSink sink(&output, kOutputCap);
    auto ours = std::make_unique<InflateState2>();
    ours->attachSink(&sink);
    const uint32_t count = ours->inflate(data, static_cast<uint32_t>(size));
    const bool oursAccepted = count == size && !sink.limitReached();
    const bool oursCapped = sink.limitReached();
    const std::string got(reinterpret_cast<const char*>(output.getData()), output.getSize());

    const ZlibResult zlib = zlibInflate(data, size);
    const size_t common = std::min(got.size(), zlib.out.size());
    FUZZ_CHECK(got.compare(0, common, zlib.out, 0, common) == 0);
    if (oursCapped || zlib.capped) return 0;

    if (zlib.ended) {
        if (!oursAccepted)
            std::fprintf(stderr, "zlib decoded %zu bytes; ours returned %u of %zu\n",
                         zlib.out.size(), count, size);
        FUZZ_CHECK(oursAccepted);
        FUZZ_CHECK(got == zlib.out);
    } else if (oursAccepted) {
        if (!zlibRefusesWhatWeAccept(zlib.message))
            std::fprintf(stderr, "ours accepted %zu bytes; zlib: \"%s\"\n", got.size(),
                         zlib.message.c_str());
        FUZZ_CHECK(zlibRefusesWhatWeAccept(zlib.message));
    }
    return 0;
}
