#include "text/multi_lang_converter.h"

#include <cstring>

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
    return std::unique_ptr<MultiLangConverter>(
        new MultiLangConverter(fromCodePage, toCodePage, std::move(decoder), std::move(encoder)));
}

MultiLangConverter::MultiLangConverter(int32_t from, int32_t to,
                                       std::unique_ptr<ByteDecoder> decoder,
                                       std::unique_ptr<ByteEncoder> encoder)
    : m_from(from), m_to(to), m_decoder(std::move(decoder)), m_encoder(std::move(encoder)) {}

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
        if (sourceDone) break;
        size_t left = static_cast<size_t>(decoded - pending);
        std::memmove(pivot, pending, left * sizeof(char16_t));
        pending = pivot;
        decoded = pivot + left;
    }
    if (out > area) sink.write(area, static_cast<size_t>(out - area));
    return true;
}
