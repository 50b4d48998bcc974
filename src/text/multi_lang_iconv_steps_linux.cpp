// Decoders and encoders over glibc iconv, for the code pages ICU has no
// table for. iconv stops at the first byte or character it cannot convert;
// these steps substitute it and go on.
#include <errno.h>
#include <iconv.h>

#include <cstring>

#include "text/multi_lang_steps.h"

namespace {

// The LE suffix fixes the byte order and keeps iconv from writing a byte order mark, which plain
// UTF-16 would bring. The steps below read these bytes directly as char16_t, which relies on a
// little-endian machine.
constexpr char kUnicode[] = "UTF-16LE";
constexpr char16_t kReplacement = 0xFFFD;
// iconv_open reports failure with this value, not with null.
const iconv_t kNoDescriptor = reinterpret_cast<iconv_t>(-1);

// Owns one iconv descriptor. Copying is deleted because two owners would close it twice.
class Descriptor {
  public:
    Descriptor(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (valid()) iconv_close(m_cd);
    }
    bool valid() const { return m_cd != kNoDescriptor; }
    iconv_t get() const { return m_cd; }
    // A call with all pointers null puts the descriptor back in its initial state and writes
    // nothing. It needs a valid descriptor.
    void reset() { iconv(m_cd, nullptr, nullptr, nullptr, nullptr); }

  private:
    iconv_t m_cd;
};

bool isLeadSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool isTrailSurrogate(char16_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

class IconvDecoder : public ByteDecoder {
  public:
    explicit IconvDecoder(const char* name) : m_cd(kUnicode, name) {}
    bool valid() const { return m_cd.valid(); }

    void reset() override { m_cd.reset(); }

    // Moves in and out past what was read and written, so after OutputFull the caller makes room
    // and calls again with the same in.
    StepStatus decode(const uint8_t*& in, const uint8_t* end, char16_t*& out,
                      char16_t* outEnd) override {
        for (;;) {
            char* source = reinterpret_cast<char*>(const_cast<uint8_t*>(in));
            size_t sourceLeft = static_cast<size_t>(end - in);
            char* target = reinterpret_cast<char*>(out);
            // iconv counts bytes, not units: room for 10 units is 20 bytes.
            size_t targetLeft = static_cast<size_t>(outEnd - out) * sizeof(char16_t);
            size_t result = sourceLeft
                                ? iconv(m_cd.get(), &source, &sourceLeft, &target, &targetLeft)
                                : iconv(m_cd.get(), nullptr, nullptr, &target, &targetLeft);
            // Saved at once, before any later call can overwrite errno.
            int error = errno;
            in = reinterpret_cast<const uint8_t*>(source);
            out = reinterpret_cast<char16_t*>(target);
            // Any other value is success; iconv returns the number of irreversible conversions,
            // which need not be 0.
            if (result != static_cast<size_t>(-1)) {
                if (in == end) return StepStatus::Done;
                continue;
            }
            if (error == E2BIG) return StepStatus::OutputFull;
            if (error != EILSEQ && error != EINVAL) return StepStatus::Failed;
            // A byte that starts no valid sequence is skipped; a sequence cut
            // off by the end of the text ends it. Either gives one U+FFFD.
            if (out == outEnd) return StepStatus::OutputFull;
            *out++ = kReplacement;
            in = error == EINVAL ? end : in + 1;
        }
    }

  private:
    Descriptor m_cd;
};

class IconvEncoder : public ByteEncoder {
  public:
    // Finds the substitute by converting one '?' with the descriptor itself, so a target that is
    // not ASCII-based gets its own code for it. The second iconv call adds whatever returns a
    // stateful encoding to its initial state. For a single-byte target 15 of the 16 bytes stay
    // free, so the length is 1.
    explicit IconvEncoder(const char* name) : m_cd(name, kUnicode) {
        if (!m_cd.valid()) return;
        // The target's own '?', or the ASCII byte when it has none.
        char16_t question = u'?';
        char* source = reinterpret_cast<char*>(&question);
        size_t sourceLeft = sizeof(question);
        char* target = m_substitute;
        size_t targetLeft = sizeof(m_substitute);
        if (iconv(m_cd.get(), &source, &sourceLeft, &target, &targetLeft) !=
                static_cast<size_t>(-1) &&
            iconv(m_cd.get(), nullptr, nullptr, &target, &targetLeft) != static_cast<size_t>(-1)) {
            m_substituteLength = sizeof(m_substitute) - targetLeft;
        }
        if (m_substituteLength == 0) {
            m_substitute[0] = '?';
            m_substituteLength = 1;
        }
        // The trial conversion may have changed the shift state, and the first text must not
        // inherit it.
        m_cd.reset();
    }
    bool valid() const { return m_cd.valid(); }

    void reset() override { m_cd.reset(); }

    StepStatus encode(const char16_t*& in, const char16_t* end, uint8_t*& out, uint8_t* outEnd,
                      bool flush) override {
        for (;;) {
            char* target = reinterpret_cast<char*>(out);
            size_t targetLeft = static_cast<size_t>(outEnd - out);
            // Reached once all units are consumed. Without flush more input may follow, so the
            // shift state is kept; with flush the null source makes iconv write the closing
            // sequence, and on E2BIG the caller calls again for it.
            if (in == end) {
                if (!flush) return StepStatus::Done;
                size_t result = iconv(m_cd.get(), nullptr, nullptr, &target, &targetLeft);
                out = reinterpret_cast<uint8_t*>(target);
                if (result != static_cast<size_t>(-1)) return StepStatus::Done;
                return errno == E2BIG ? StepStatus::OutputFull : StepStatus::Failed;
            }
            char* source = reinterpret_cast<char*>(const_cast<char16_t*>(in));
            size_t sourceLeft = static_cast<size_t>(end - in) * sizeof(char16_t);
            size_t result = iconv(m_cd.get(), &source, &sourceLeft, &target, &targetLeft);
            int error = errno;
            in = reinterpret_cast<const char16_t*>(source);
            out = reinterpret_cast<uint8_t*>(target);
            // Goes round again so that the end of input is handled in one place, above.
            if (result != static_cast<size_t>(-1)) continue;
            if (error == E2BIG) return StepStatus::OutputFull;
            if (error != EILSEQ && error != EINVAL) return StepStatus::Failed;
            // A lead surrogate at the end may pair with the next input.
            if (error == EINVAL && !flush) return StepStatus::Done;
            // in has not moved yet, so the next call meets the same character and the substitute
            // is never split across two areas.
            if (static_cast<size_t>(outEnd - out) < m_substituteLength)
                return StepStatus::OutputFull;
            std::memcpy(out, m_substitute, m_substituteLength);
            out += m_substituteLength;
            // A surrogate pair is one character and gives one substitute: D83D DE00 becomes a
            // single '?', while a lone D83D steps over one unit.
            bool pair = end - in >= 2 && isLeadSurrogate(in[0]) && isTrailSurrogate(in[1]);
            in += pair ? 2 : 1;
        }
    }

  private:
    Descriptor m_cd;
    char m_substitute[16] = {};
    size_t m_substituteLength = 0;
};

}  // namespace

// Null when iconv does not know the name; the half-made decoder is dropped, and its destructor
// skips iconv_close.
std::unique_ptr<ByteDecoder> makeIconvDecoder(const char* encodingName) {
    auto decoder = std::make_unique<IconvDecoder>(encodingName);
    if (!decoder->valid()) return nullptr;
    return decoder;
}

// The validity test matters here too: the constructor returns early on a failed open and leaves
// the substitute empty.
std::unique_ptr<ByteEncoder> makeIconvEncoder(const char* encodingName) {
    auto encoder = std::make_unique<IconvEncoder>(encodingName);
    if (!encoder->valid()) return nullptr;
    return encoder;
}
