// MultiLangConverter: converts whole texts from one code page to another
// (1200, UTF-16LE, on either side makes it a converter to or from Unicode).
// It is what the conversion engine asks the platform for, made once for a
// pair of code pages and reused for many texts.
//
// Promises:
// - create() gives none when either code page has no engine behind it.
// - Each convert() is one whole text: state starts fresh and is flushed at
//   the end (escape sequences of stateful encodings are closed).
// - Malformed source bytes, a sequence cut off at the end included, become
//   U+FFFD; characters the target lacks become '?' in the target's encoding;
//   no best-fit mappings. Nothing is ever cut off: the output goes through a
//   caller-given work area, handed to a sink whenever the area fills.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "text/byte_sink.h"

class ByteDecoder;
class ByteEncoder;
class DirectStep;

class MultiLangConverter {
  public:
    static constexpr int32_t kUnicodeCodePage = 1200;
    // A work area smaller than this is not used (one character must fit).
    static constexpr size_t kMinimumArea = 64;

    static std::unique_ptr<MultiLangConverter> create(int32_t fromCodePage, int32_t toCodePage);
    ~MultiLangConverter();

    int32_t fromCodePage() const { return m_from; }
    int32_t toCodePage() const { return m_to; }

    // Converts n bytes of in. The output is written into area (areaSize
    // bytes) and passed to sink each time the area is full and at the end.
    // False when the engine fails (what was written so far stays written).
    bool convert(const uint8_t* in, size_t n, uint8_t* area, size_t areaSize, ByteSink& sink);

    // Whether the engine converts this pair in one step of its own (see
    // DirectStep), which convertToBlock needs.
    bool hasDirectStep() const { return m_direct != nullptr; }

    // The output of convertToBlock: a malloc'd block and the bytes used.
    struct Block {
        struct Free {
            void operator()(uint8_t* p) const;
        };
        std::unique_ptr<uint8_t, Free> bytes;
        size_t size = 0;
    };
    // Converts n bytes of in through the direct step straight into a block
    // of its own, first of expected bytes and doubled whenever it is full, so
    // that a large text needs no copy out of a work area. False when the
    // engine fails or has no direct step; throws std::bad_alloc.
    bool convertToBlock(const uint8_t* in, size_t n, size_t expected, Block& out);

  private:
    MultiLangConverter(int32_t from, int32_t to, std::unique_ptr<ByteDecoder> decoder,
                       std::unique_ptr<ByteEncoder> encoder);
    bool convertDirectly(const uint8_t* in, size_t n, uint8_t* area, size_t areaSize,
                         ByteSink& sink);

    int32_t m_from;
    int32_t m_to;
    std::unique_ptr<ByteDecoder> m_decoder;
    std::unique_ptr<ByteEncoder> m_encoder;
    // The engine's own route from decoder to encoder, when it has one.
    std::unique_ptr<DirectStep> m_direct;
};
