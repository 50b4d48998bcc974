// Decoders and encoders over ICU converters.
#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/ucnv_err.h>

#include <cstdint>
#include <cstring>

#include "text/multi_lang_steps.h"

namespace {

constexpr UChar kReplacement = 0xFFFD;

// Every malformed or unmapped byte sequence becomes one U+FFFD (ICU's own
// substitution would give U+001A for some single-byte tables).
void substituteReplacement(const void*, UConverterToUnicodeArgs* args, const char*, int32_t,
                           UConverterCallbackReason reason, UErrorCode* error) {
    if (reason > UCNV_IRREGULAR) return;
    *error = U_ZERO_ERROR;
    ucnv_cbToUWriteUChars(args, &kReplacement, 1, 0, error);
}

// Every character the target lacks, and every unpaired surrogate, becomes the
// substitute; ICU's own callback would drop default-ignorable characters
// (soft hyphens, zero-width spaces) without a trace.
void substituteQuestionMark(const void*, UConverterFromUnicodeArgs* args, const UChar*, int32_t,
                            UChar32, UConverterCallbackReason reason, UErrorCode* error) {
    if (reason > UCNV_IRREGULAR) return;
    *error = U_ZERO_ERROR;
    ucnv_cbFromUWriteSub(args, 0, error);
}

struct ConverterCloser {
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using ConverterPtr = std::unique_ptr<UConverter, ConverterCloser>;

ConverterPtr openConverter(const char* name) {
    UErrorCode error = U_ZERO_ERROR;
    ConverterPtr converter(ucnv_open(name, &error));
    if (U_FAILURE(error)) return nullptr;
    return converter;
}

StepStatus statusOf(UErrorCode error) {
    if (error == U_BUFFER_OVERFLOW_ERROR) return StepStatus::OutputFull;
    return U_FAILURE(error) ? StepStatus::Failed : StepStatus::Done;
}

class IcuDecoder : public ByteDecoder {
  public:
    explicit IcuDecoder(ConverterPtr converter) : m_converter(std::move(converter)) {}

    void reset() override { ucnv_resetToUnicode(m_converter.get()); }

    UConverter* converter() const { return m_converter.get(); }

    StepStatus decode(const uint8_t*& in, const uint8_t* end, char16_t*& out,
                      char16_t* outEnd) override {
        UErrorCode error = U_ZERO_ERROR;
        const char* source = reinterpret_cast<const char*>(in);
        UChar* target = reinterpret_cast<UChar*>(out);
        ucnv_toUnicode(m_converter.get(), &target, reinterpret_cast<UChar*>(outEnd), &source,
                       reinterpret_cast<const char*>(end), nullptr, true, &error);
        in = reinterpret_cast<const uint8_t*>(source);
        out = reinterpret_cast<char16_t*>(target);
        return statusOf(error);
    }

  private:
    ConverterPtr m_converter;
};

class IcuEncoder : public ByteEncoder {
  public:
    IcuEncoder(ConverterPtr converter, bool startInAscii)
        : m_converter(std::move(converter)), m_startInAscii(startInAscii) {}

    void reset() override {
        ucnv_resetFromUnicode(m_converter.get());
        if (!m_startInAscii) return;
        // ICU's HZ encoder starts in no mode and opens every text with a
        // redundant "~}", which strict decoders refuse; one ASCII character,
        // encoded and thrown away, puts it in ASCII mode.
        const UChar letter = u'A';
        const UChar* source = &letter;
        char scratch[8];
        char* target = scratch;
        UErrorCode error = U_ZERO_ERROR;
        ucnv_fromUnicode(m_converter.get(), &target, scratch + sizeof(scratch), &source,
                         &letter + 1, nullptr, false, &error);
    }

    UConverter* converter() const { return m_converter.get(); }

    StepStatus encode(const char16_t*& in, const char16_t* end, uint8_t*& out, uint8_t* outEnd,
                      bool flush) override {
        UErrorCode error = U_ZERO_ERROR;
        const UChar* source = reinterpret_cast<const UChar*>(in);
        char* target = reinterpret_cast<char*>(out);
        ucnv_fromUnicode(m_converter.get(), &target, reinterpret_cast<char*>(outEnd), &source,
                         reinterpret_cast<const UChar*>(end), nullptr, flush, &error);
        in = reinterpret_cast<const char16_t*>(source);
        out = reinterpret_cast<uint8_t*>(target);
        return statusOf(error);
    }

  private:
    ConverterPtr m_converter;
    bool m_startInAscii;
};

// ucnv_convertEx over the two converters, with its pivot kept between calls
// so that a conversion resumes where a full output stopped it. From UTF-8,
// ICU converts straight into table-driven encodings and goes through the
// pivot only for what needs a callback (malformed input, characters the
// target lacks), with the converters' own callbacks: the same bytes as
// decoding and encoding in turn. The converters are reset by their owners
// (the HZ encoder's reset leaves it in ASCII mode), so ICU is told not to.
class IcuDirectStep : public DirectStep {
  public:
    IcuDirectStep(UConverter* source, UConverter* target) : m_source(source), m_target(target) {}

    void reset() override { m_pivotSource = m_pivotTarget = m_pivot; }

    StepStatus convert(const uint8_t*& in, const uint8_t* end, uint8_t*& out,
                       uint8_t* outEnd) override {
        // ICU takes at most 2^31 - 1 bytes of room at a time.
        if (static_cast<size_t>(outEnd - out) > INT32_MAX) outEnd = out + INT32_MAX;
        UErrorCode error = U_ZERO_ERROR;
        const char* source = reinterpret_cast<const char*>(in);
        char* target = reinterpret_cast<char*>(out);
        ucnv_convertEx(m_target, m_source, &target, reinterpret_cast<const char*>(outEnd), &source,
                       reinterpret_cast<const char*>(end), m_pivot, &m_pivotSource, &m_pivotTarget,
                       m_pivot + kPivotUnits, false, true, &error);
        in = reinterpret_cast<const uint8_t*>(source);
        out = reinterpret_cast<uint8_t*>(target);
        return statusOf(error);
    }

  private:
    static constexpr size_t kPivotUnits = 1024;

    UConverter* m_source;
    UConverter* m_target;
    UChar m_pivot[kPivotUnits];
    UChar* m_pivotSource = m_pivot;
    UChar* m_pivotTarget = m_pivot;
};

}  // namespace

std::unique_ptr<DirectStep> makeIcuDirectStep(ByteDecoder& decoder, ByteEncoder& encoder) {
    auto* icuDecoder = dynamic_cast<IcuDecoder*>(&decoder);
    auto* icuEncoder = dynamic_cast<IcuEncoder*>(&encoder);
    if (!icuDecoder || !icuEncoder) return nullptr;
    // Only UTF-8 has ICU's straight route; other pairs gain nothing over the
    // caller's own pivot.
    if (ucnv_getType(icuDecoder->converter()) != UCNV_UTF8) return nullptr;
    return std::make_unique<IcuDirectStep>(icuDecoder->converter(), icuEncoder->converter());
}

std::unique_ptr<ByteDecoder> makeIcuDecoder(const char* converterName) {
    ConverterPtr converter = openConverter(converterName);
    if (!converter) return nullptr;
    UErrorCode error = U_ZERO_ERROR;
    ucnv_setToUCallBack(converter.get(), substituteReplacement, nullptr, nullptr, nullptr, &error);
    if (U_FAILURE(error)) return nullptr;
    return std::make_unique<IcuDecoder>(std::move(converter));
}

std::unique_ptr<ByteEncoder> makeIcuEncoder(const char* converterName) {
    ConverterPtr converter = openConverter(converterName);
    if (!converter) return nullptr;
    // Only round-trip mappings, and '?' (in the target's own encoding) for
    // what the target lacks; a target without '?' keeps ICU's substitute.
    ucnv_setFallback(converter.get(), false);
    UErrorCode error = U_ZERO_ERROR;
    static const UChar kQuestionMark = u'?';
    ucnv_setSubstString(converter.get(), &kQuestionMark, 1, &error);
    error = U_ZERO_ERROR;
    ucnv_setFromUCallBack(converter.get(), substituteQuestionMark, nullptr, nullptr, nullptr,
                          &error);
    if (U_FAILURE(error)) return nullptr;
    UErrorCode nameError = U_ZERO_ERROR;
    bool hz = std::strcmp(ucnv_getName(converter.get(), &nameError), "HZ") == 0;
    return std::make_unique<IcuEncoder>(std::move(converter), hz);
}
