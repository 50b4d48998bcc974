/*
 * Chooses the decoder or encoder for a code page and supplies the pair for UTF-16LE, which needs
 * no conversion library. makeDecoder and makeEncoder branch on the engine in the code page's entry
 * and pass its converter name on to the ICU or iconv maker. The two UTF-16LE classes hold no
 * state, so after OutputFull a caller goes on by calling again with the advanced pointers and more
 * room.
 */
#include "text/multi_lang_steps.h"

#include <algorithm>
#include <cstring>

// UTF-16LE bytes are copied to and from code units as they lie in memory.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "UTF-16LE code units are copied as host units");

namespace {

// UTF-16LE bytes to code units; an odd last byte is no code unit and is
// dropped, as the platform's code-page functions count whole units.
class Utf16LeDecoder : public ByteDecoder {
  public:
    void reset() override {}
    StepStatus decode(const uint8_t*& in, const uint8_t* end, char16_t*& out,
                      char16_t* outEnd) override {
        size_t units =
            std::min(static_cast<size_t>(end - in) / 2, static_cast<size_t>(outEnd - out));
        std::memcpy(out, in, units * 2);
        in += units * 2;
        out += units;
        // A whole unit left over means that the room ran out, not the input. With 7 bytes and
        // ample room, 3 units are copied and the seventh byte is skipped.
        if (end - in >= 2) return StepStatus::OutputFull;
        in = end;
        return StepStatus::Done;
    }
};

class Utf16LeEncoder : public ByteEncoder {
  public:
    void reset() override {}
    StepStatus encode(const char16_t*& in, const char16_t* end, uint8_t*& out, uint8_t* outEnd,
                      bool) override {
        size_t units =
            std::min(static_cast<size_t>(end - in), static_cast<size_t>(outEnd - out) / 2);
        std::memcpy(out, in, units * 2);
        in += units;
        out += units * 2;
        // Units are copied unchecked, lone surrogates included, so nothing is pending and flush
        // has no effect. Three bytes of room take one unit.
        return in == end ? StepStatus::Done : StepStatus::OutputFull;
    }
};

}  // namespace

std::unique_ptr<ByteDecoder> makeDecoder(const CodePageImplementation& implementation) {
    switch (implementation.engine) {
        case CodePageEngine::Utf16Le:
            return std::make_unique<Utf16LeDecoder>();
        case CodePageEngine::Icu:
            return makeIcuDecoder(implementation.converterName);
        case CodePageEngine::Iconv:
            return makeIconvDecoder(implementation.converterName);
        case CodePageEngine::None:
            break;
    }
    return nullptr;
}

std::unique_ptr<ByteEncoder> makeEncoder(const CodePageImplementation& implementation) {
    switch (implementation.engine) {
        case CodePageEngine::Utf16Le:
            return std::make_unique<Utf16LeEncoder>();
        case CodePageEngine::Icu:
            return makeIcuEncoder(implementation.converterName);
        case CodePageEngine::Iconv:
            return makeIconvEncoder(implementation.converterName);
        case CodePageEngine::None:
            break;
    }
    return nullptr;
}
