// Raw deflate through our pipeline (memory source, the zlib deflate stage,
// a sink appending to a DataBuffer) against zlib's deflate called directly
// with the same parameters (level 6, method 8, window bits -15, memory level
// 8, default strategy) on the whole input at once; and our own inflater
// against zlib's inflate, both decoding the same raw stream into memory.
// The input is the generated records document of each size. Every run's
// check value is the CRC-32 of what its output inflates to (or of its
// output), so that both sides are seen to reproduce the same bytes.
#include <zlib.h>

#include <memory>
#include <vector>

#include "bench_harness.h"
#include "data/data_buffer.h"
#include "doc_shapes.h"
#include "zip/pipeline_help.h"
#include "zip/zip_pipeline.h"

using bench::Case;

namespace {

uint64_t crcOf(const unsigned char* p, size_t n) {
    uLong crc = crc32(0, nullptr, 0);
    const size_t chunk = 1u << 30;
    for (size_t done = 0; done < n; done += chunk)
        crc = crc32(crc, p + done, static_cast<uInt>(std::min(chunk, n - done)));
    return crc;
}

std::vector<unsigned char> zlibDeflate(const unsigned char* in, size_t n) {
    z_stream z{};
    deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    std::vector<unsigned char> out(deflateBound(&z, static_cast<uLong>(n)));
    z.next_in = const_cast<unsigned char*>(in);
    z.avail_in = static_cast<uInt>(n);
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// zlib's raw inflate into a buffer of the known size (0 on failure).
size_t zlibInflate(const unsigned char* in, size_t n, unsigned char* out, size_t room) {
    z_stream z{};
    inflateInit2(&z, -15);
    z.next_in = const_cast<unsigned char*>(in);
    z.avail_in = static_cast<uInt>(n);
    z.next_out = out;
    z.avail_out = static_cast<uInt>(room);
    int rc = inflate(&z, Z_FINISH);
    size_t produced = z.total_out;
    inflateEnd(&z);
    return rc == Z_STREAM_END ? produced : 0;
}

// The CRC-32 of what a raw deflate stream inflates to (0 unless it gives
// exactly originalSize bytes).
[[maybe_unused]] uint64_t crcOfInflated(const unsigned char* in, size_t n, size_t originalSize) {
    std::vector<unsigned char> back(originalSize + 1);
    size_t got = zlibInflate(in, n, back.data(), back.size());
    return got == originalSize ? crcOf(back.data(), got) : 0;
}

}  // namespace

int main(int argc, char** argv) {
    bench::Options o = bench::parseOptions(argc, argv);
    for (int mb : o.sizesMb) {
        const std::string label = "records-" + std::to_string(mb) + "MB";
        const std::string deflateName = "deflate-" + label, inflateName = "inflate-" + label;
        if (!bench::selected(o, deflateName) && !bench::selected(o, inflateName)) continue;
        auto text =
            std::make_shared<std::string>(bench::makeRecords(static_cast<size_t>(mb) << 20));
        const unsigned char* plain = reinterpret_cast<const unsigned char*>(text->data());
        const size_t size = text->size();
        auto packed = std::make_shared<std::vector<unsigned char>>(zlibDeflate(plain, size));

        {
            std::vector<Case> cases;
            auto ours = std::make_shared<std::unique_ptr<DataBuffer>>();
            cases.push_back(
                {"ours", [=] { *ours = std::make_unique<DataBuffer>(); },
                 [=] {
                     ZipPipeline(plain, static_cast<uint32_t>(size), ours->get(), nullptr, true)
                         .run();
                 },
                 [=] {
                     uint64_t crc = crcOfInflated((*ours)->getData(), (*ours)->getSize(), size);
                     ours->reset();
                     return crc;
                 }});
            auto theirs = std::make_shared<std::vector<unsigned char>>();
            cases.push_back({"zlib", [] {}, [=] { *theirs = zlibDeflate(plain, size); },
                             [=] {
                                 uint64_t crc = crcOfInflated(theirs->data(), theirs->size(), size);
                                 theirs->clear();
                                 theirs->shrink_to_fit();
                                 return crc;
                             }});
            bench::runWorkload(o, deflateName, size, cases);
        }

        {
            std::vector<Case> cases;
            auto ours = std::make_shared<std::unique_ptr<DataBuffer>>();
            cases.push_back({"ours", [=] { *ours = std::make_unique<DataBuffer>(); },
                             [=] {
                                 PipelineHelp::inflateInto(packed->data(),
                                                           static_cast<uint32_t>(packed->size()),
                                                           ours->get(), nullptr);
                             },
                             [=] {
                                 uint64_t crc = (*ours)->getSize() == size
                                                    ? crcOf((*ours)->getData(), size)
                                                    : 0;
                                 ours->reset();
                                 return crc;
                             }});
            // zlib writes into one block of the known size, allocated (not
            // touched) on the clock, as a caller that knows the size would.
            auto out = std::make_shared<std::unique_ptr<unsigned char[]>>();
            auto got = std::make_shared<size_t>(0);
            cases.push_back({"zlib", [] {},
                             [=] {
                                 out->reset(new unsigned char[size + 1]);
                                 *got = zlibInflate(packed->data(), packed->size(), out->get(),
                                                    size + 1);
                             },
                             [=] {
                                 uint64_t crc = *got == size ? crcOf(out->get(), size) : 0;
                                 out->reset();
                                 return crc;
                             }});
            // Figures per byte of inflated output.
            bench::runWorkload(o, inflateName, size, cases);
        }
    }
    return 0;
}
