// The two halves every charset conversion is made of: a decoder from a code
// page's bytes to UTF-16 code units, and an encoder from UTF-16 code units to
// a code page's bytes, each backed by ICU, by glibc iconv, or (for UTF-16LE
// itself) by a plain copy. MultiLangConverter pairs them.
//
// Both work on a whole text given in one piece, writing into a bounded output
// and resuming where they stopped when the output was full. Malformed input
// becomes U+FFFD; a character the target cannot represent becomes '?' in the
// target's encoding. No best-fit mappings are used.
#pragma once

#include <cstdint>
#include <memory>

#include "text/multi_lang_code_pages.h"

enum class StepStatus {
    Done,        // the input is used up (see encode for a pending surrogate)
    OutputFull,  // call again with more room
    Failed,      // the engine failed; the conversion cannot go on
};

class ByteDecoder {
  public:
    virtual ~ByteDecoder() = default;
    // Back to the initial state, for a new text.
    virtual void reset() = 0;
    // Decodes [in, end), the whole rest of the text, into [out, outEnd),
    // advancing in and out. Done once everything, a truncated sequence at the
    // end included, has been written.
    virtual StepStatus decode(const uint8_t*& in, const uint8_t* end, char16_t*& out,
                              char16_t* outEnd) = 0;
};

class ByteEncoder {
  public:
    virtual ~ByteEncoder() = default;
    virtual void reset() = 0;
    // Encodes [in, end) into [out, outEnd). flush tells that the text ends
    // with this input: pending state is written out and a lone surrogate at
    // the end is substituted. Without flush, Done may leave a final lead
    // surrogate unread (in < end) for the next call.
    virtual StepStatus encode(const char16_t*& in, const char16_t* end, uint8_t*& out,
                              uint8_t* outEnd, bool flush) = 0;
};

// A whole conversion from one code page's bytes to another's in one step,
// for pairs whose engine has a route that does not hand UTF-16 through the
// caller: ICU converts from UTF-8 straight to its table-driven encodings. It
// gives the same bytes as the decoder followed by the encoder.
class DirectStep {
  public:
    virtual ~DirectStep() = default;
    // For a new text, once the decoder and the encoder have been reset.
    virtual void reset() = 0;
    // Converts [in, end), the whole rest of the text, into [out, outEnd),
    // advancing in and out; after OutputFull, call again with more room. At
    // most 2^31 - 1 bytes of the room are used in one call.
    virtual StepStatus convert(const uint8_t*& in, const uint8_t* end, uint8_t*& out,
                               uint8_t* outEnd) = 0;
};

// Null when the engine does not have the encoding.
std::unique_ptr<ByteDecoder> makeDecoder(const CodePageImplementation& implementation);
std::unique_ptr<ByteEncoder> makeEncoder(const CodePageImplementation& implementation);

// The makers of each engine, behind makeDecoder and makeEncoder.
std::unique_ptr<ByteDecoder> makeIcuDecoder(const char* converterName);
std::unique_ptr<ByteEncoder> makeIcuEncoder(const char* converterName);
std::unique_ptr<ByteDecoder> makeIconvDecoder(const char* encodingName);
std::unique_ptr<ByteEncoder> makeIconvEncoder(const char* encodingName);

// The direct step over decoder and encoder (which must outlive it), or null
// when the pair has none.
std::unique_ptr<DirectStep> makeIcuDirectStep(ByteDecoder& decoder, ByteEncoder& encoder);
