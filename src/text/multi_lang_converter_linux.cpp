/*
 * Converts whole texts between two code pages by chaining a decoder and an encoder through UTF-16.
 * create() builds the pair, and the constructor asks whether ICU can join the two in a direct
 * step; that answer picks the route for the object's life. With a direct step convert() hands over
 * to convertDirectly(), otherwise it runs its own pivot loop and convertToBlock() refuses. The
 * decoder, encoder and direct step keep state between calls, so each conversion resets those it
 * uses first, and one object must not run two conversions at the same time.
 */
#include "text/multi_lang_converter.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "text/multi_lang_code_pages.h"
#include "text/multi_lang_steps.h"

namespace {
// UTF-16 code units decoded ahead of the encoder.
constexpr size_t kPivotUnits = 4096;
}  // namespace

std::unique_ptr<MultiLangConverter> MultiLangConverter::create(int32_t fromCodePage,
                                                               int32_t toCodePage) {
    std::unique_ptr<ByteDecoder> decoder = makeDecoder(codePageImplementation(fromCodePage));
    if (!decoder) return nullptr;
    std::unique_ptr<ByteEncoder> encoder = makeEncoder(codePageImplementation(toCodePage));
    if (!encoder) return nullptr;
    // The constructor is private and std::make_unique could not call it, hence the plain new.
    return std::unique_ptr<MultiLangConverter>(
        new MultiLangConverter(fromCodePage, toCodePage, std::move(decoder), std::move(encoder)));
}

// m_direct is built from the objects behind m_decoder and m_encoder, so it must stay declared
// after them in the class: members are initialized in declaration order.
MultiLangConverter::MultiLangConverter(int32_t from, int32_t to,
                                       std::unique_ptr<ByteDecoder> decoder,
                                       std::unique_ptr<ByteEncoder> encoder)
    : m_from(from),
      m_to(to),
      m_decoder(std::move(decoder)),
      m_encoder(std::move(encoder)),
      m_direct(makeIcuDirectStep(*m_decoder, *m_encoder)) {}

// Defined here, where the step classes are complete, because the header only forward-declares
// them. m_direct is destroyed first, before the decoder and encoder whose converters it points to.
MultiLangConverter::~MultiLangConverter() = default;

// Decodes into a pivot of UTF-16 units and encodes the pivot into the area,
// in rounds: the decoder refills the pivot, the encoder drains it (keeping at
// most a lead surrogate whose partner is still to come), and a full area goes
// to the sink.
bool MultiLangConverter::convert(const uint8_t* in, size_t n, uint8_t* area, size_t areaSize,
                                 ByteSink& sink) {
    if (!area || areaSize < kMinimumArea) return false;
    m_decoder->reset();
    m_encoder->reset();
    if (m_direct) return convertDirectly(in, n, area, areaSize, sink);
    char16_t pivot[kPivotUnits];
    const char16_t* pivotLimit = pivot + kPivotUnits;
    const uint8_t* source = in;
    const uint8_t* sourceEnd = in + n;
    const char16_t* pending = pivot;
    char16_t* decoded = pivot;
    uint8_t* out = area;
    uint8_t* outEnd = area + areaSize;
    bool sourceDone = false;
    for (;;) {
        if (!sourceDone && decoded < pivotLimit) {
            StepStatus status = m_decoder->decode(source, sourceEnd, decoded, pivot + kPivotUnits);
            if (status == StepStatus::Failed) return false;
            sourceDone = status == StepStatus::Done;
        }
        // The flush argument turns true once the source is used up. Until then the encoder may
        // hold back a trailing lead surrogate.
        StepStatus status = m_encoder->encode(pending, decoded, out, outEnd, sourceDone);
        if (status == StepStatus::Failed) return false;
        if (status == StepStatus::OutputFull) {
            // An encoder that cannot place one character in an empty area
            // would never finish.
            if (out == area) return false;
            sink.write(area, static_cast<size_t>(out - area));
            out = area;
            continue;
        }
        // Leaving is right only here, after an encode call with flush set has returned Done; an
        // earlier exit would lose closing escape sequences.
        if (sourceDone) break;
        // If 4096 units were decoded and the last is a lead surrogate, left is 1: it moves to the
        // front and the next round decodes into the remaining 4095.
        size_t left = static_cast<size_t>(decoded - pending);
        std::memmove(pivot, pending, left * sizeof(char16_t));
        pending = pivot;
        decoded = pivot + left;
    }
    if (out > area) sink.write(area, static_cast<size_t>(out - area));
    return true;
}

// The engine's own route, through the same work area.
bool MultiLangConverter::convertDirectly(const uint8_t* in, size_t n, uint8_t* area,
                                         size_t areaSize, ByteSink& sink) {
    m_direct->reset();
    const uint8_t* source = in;
    uint8_t* out = area;
    for (;;) {
        StepStatus status = m_direct->convert(source, in + n, out, area + areaSize);
        if (status == StepStatus::Failed) return false;
        if (status == StepStatus::Done) break;
        if (out == area) return false;  // not one character fits
        sink.write(area, static_cast<size_t>(out - area));
        out = area;
    }
    if (out > area) sink.write(area, static_cast<size_t>(out - area));
    return true;
}

// The block comes from malloc or realloc, so it must go back through free, not delete.
void MultiLangConverter::Block::Free::operator()(uint8_t* p) const {
    std::free(p);
}

bool MultiLangConverter::convertToBlock(const uint8_t* in, size_t n, size_t expected, Block& out) {
    if (!m_direct) return false;
    m_decoder->reset();
    m_encoder->reset();
    m_direct->reset();
    size_t capacity = expected < kMinimumArea ? kMinimumArea : expected;
    Block block;
    block.bytes.reset(static_cast<uint8_t*>(std::malloc(capacity)));
    if (!block.bytes) throw std::bad_alloc();
    const uint8_t* source = in;
    uint8_t* cursor = block.bytes.get();
    for (;;) {
        StepStatus status = m_direct->convert(source, in + n, cursor, block.bytes.get() + capacity);
        if (status == StepStatus::Failed) return false;
        if (status == StepStatus::Done) break;
        // Kept as an offset because realloc may move the block and leave cursor dangling.
        const size_t used = static_cast<size_t>(cursor - block.bytes.get());
        // A step takes at most 2^31 - 1 bytes of room at a time.
        if (capacity - used > INT32_MAX) continue;
        if (capacity > SIZE_MAX / 2) throw std::bad_alloc();
        capacity *= 2;
        // The result goes into a separate pointer: on failure the old block is still owned by
        // block and is freed when the exception unwinds.
        auto* grown = static_cast<uint8_t*>(std::realloc(block.bytes.get(), capacity));
        if (!grown) throw std::bad_alloc();
        // realloc has already disposed of the old block, so ownership is dropped before the reset,
        // which would otherwise free it a second time.
        block.bytes.release();
        block.bytes.reset(grown);
        cursor = grown + used;
    }
    block.size = static_cast<size_t>(cursor - block.bytes.get());
    // out is assigned on success alone. The block is not trimmed: with expected 100 and 150 bytes
    // produced, it holds 200 bytes and size is 150.
    out = std::move(block);
    return true;
}
