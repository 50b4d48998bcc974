#include "text/multi_lang_impl.h"

#include <unicode/uclean.h>
#include <windows.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>
#include <vector>

#include "data/data_buffer.h"
#include "log/log_base.h"
#include "text/multi_lang_converter.h"
#include "text/multi_lang_shared.h"
#include "text/string_buffer.h"

namespace {
using namespace multi_lang_shared;

// Work areas follow the expected output size, within these bounds: a larger
// output simply takes several rounds through the area.
constexpr uint64_t kMaximumArea = 4u << 20;

// Appends to a DataBuffer, growing it geometrically.
class DataBufferSink : public ByteSink {
  public:
    explicit DataBufferSink(DataBuffer& out) : m_out(out) {}
    void write(const uint8_t* bytes, size_t n) override {
        uint64_t needed = uint64_t(m_out.getSize()) + n;
        if (needed > UINT32_MAX) throw std::bad_alloc();
        if (needed > m_out.capacity()) {
            uint64_t grown = std::max<uint64_t>(needed, uint64_t(m_out.capacity()) * 2);
            m_out.ensureCapacity(static_cast<uint32_t>(std::min<uint64_t>(grown, UINT32_MAX)));
        }
        m_out.appendExact(bytes, static_cast<uint32_t>(n));
    }

  private:
    DataBuffer& m_out;
};

// Runs converter over the bytes through a work area sized for the expected
// output and appends the result to out; out is left as it was on failure.
bool runConverter(MultiLangConverter& converter, const void* bytes, uint32_t count,
                  uint64_t expected, DataBuffer& out) {
    uint32_t original = out.getSize();
    size_t areaSize = static_cast<size_t>(
        std::clamp<uint64_t>(expected, MultiLangConverter::kMinimumArea, kMaximumArea));
    std::unique_ptr<uint8_t[]> area(new uint8_t[areaSize]);
    DataBufferSink sink(out);
    if (converter.convert(static_cast<const uint8_t*>(bytes), count, area.get(), areaSize, sink))
        return true;
    out.shorten(original);
    return false;
}

// UTF-16 code units of count bytes, copied when they are not aligned.
class UnitView {
  public:
    UnitView(const void* bytes, uint32_t count) : m_count(count / 2) {
        if (reinterpret_cast<uintptr_t>(bytes) % alignof(char16_t) == 0) {
            m_units = static_cast<const char16_t*>(bytes);
        } else {
            m_copy.resize(m_count);
            std::memcpy(m_copy.data(), bytes, m_count * sizeof(char16_t));
            m_units = m_copy.data();
        }
    }
    const char16_t* units() const { return m_units; }
    uint32_t count() const { return m_count; }

  private:
    const char16_t* m_units = nullptr;
    uint32_t m_count;
    std::vector<char16_t> m_copy;
};

// The code pages the platform's own functions convert.
bool platformHasCodePage(int32_t codePage) {
    return codePage == kUtf8 || codePage == kLatin1;
}

// MultiByteToWideChar (flags 0) of a platform code page, appended to out as
// UTF-16LE bytes. False when the function fails or yields nothing.
bool platformToWide(int32_t codePage, const void* bytes, uint32_t count, DataBuffer& out) {
    if (count > static_cast<uint32_t>(INT_MAX)) return false;
    const char* text = static_cast<const char*>(bytes);
    int units = MultiByteToWideChar(static_cast<UINT>(codePage), 0, text, static_cast<int>(count),
                                    nullptr, 0);
    if (units <= 0) return false;
    std::vector<char16_t> wide(static_cast<size_t>(units));
    units = MultiByteToWideChar(static_cast<UINT>(codePage), 0, text, static_cast<int>(count),
                                wide.data(), units);
    if (units <= 0) return false;
    uint64_t size = uint64_t(units) * sizeof(char16_t);
    if (size > UINT32_MAX - out.getSize()) throw std::bad_alloc();
    out.appendExact(wide.data(), static_cast<uint32_t>(size));
    return true;
}

// The first step of the two-step path: the bytes as UTF-16LE, through the
// platform's function where it has the code page and through a converter
// to Unicode otherwise. No message, as the platform function gives none.
bool codePageToWide(int32_t codePage, const void* bytes, uint32_t count, DataBuffer& out) {
    if (platformHasCodePage(codePage)) return platformToWide(codePage, bytes, count, out);
    std::unique_ptr<MultiLangConverter> converter = MultiLangConverter::create(codePage, kUnicode);
    return converter && runConverter(*converter, bytes, count, uint64_t(count) * 2, out);
}

// WideCharToMultiByte (flags 0, no default character) of count bytes of
// UTF-16LE into codePage, appended to out, with the platform form's two
// messages: the size query failing, and the conversion failing. Code pages
// the platform lacks go through a converter from Unicode, whose creation
// stands for the size query.
bool wideToCodePage(int32_t codePage, const void* bytes, uint32_t count, DataBuffer& out,
                    LogBase* log) {
    if (count < sizeof(char16_t)) return true;
    if (!platformHasCodePage(codePage)) {
        std::unique_ptr<MultiLangConverter> converter =
            MultiLangConverter::create(kUnicode, codePage);
        if (!converter) {
            logErrorWithCodePage(log, "Failed to convert from Unicode to code page ", codePage);
            return false;
        }
        if (!runConverter(*converter, bytes, count, count, out)) {
            logErrorWithCodePage(log, "Failed to convert from Unicode (ucs-2) to code page ",
                                 codePage);
            return false;
        }
        return true;
    }
    UnitView view(bytes, count);
    if (view.count() > static_cast<uint32_t>(INT_MAX)) throw std::bad_alloc();
    const int units = static_cast<int>(view.count());
    const UINT page = static_cast<UINT>(codePage);
    int size = WideCharToMultiByte(page, 0, view.units(), units, nullptr, 0, nullptr, nullptr);
    if (size <= 0) {
        logErrorWithCodePage(log, "Failed to convert from Unicode to code page ", codePage);
        return false;
    }
    std::vector<char> converted(static_cast<size_t>(size));
    size =
        WideCharToMultiByte(page, 0, view.units(), units, converted.data(), size, nullptr, nullptr);
    if (size <= 0) {
        logErrorWithCodePage(log, "Failed to convert from Unicode (ucs-2) to code page ", codePage);
        return false;
    }
    if (static_cast<uint64_t>(size) > UINT32_MAX - out.getSize()) throw std::bad_alloc();
    out.appendExact(converted.data(), static_cast<uint32_t>(size));
    return true;
}

// A converter to or from Unicode for one use; logs "Failed to create Unicode
// charset converter" with the other code page when it cannot be made.
std::unique_ptr<MultiLangConverter> unicodeConverter(int32_t from, int32_t to, LogBase* log) {
    std::unique_ptr<MultiLangConverter> converter = MultiLangConverter::create(from, to);
    if (!converter) {
        logError(log, "Failed to create Unicode charset converter");
        if (from == kUnicode) {
            logCodePage(log, "toCodePage", to);
        } else {
            logCodePage(log, "fromCodePage", from);
        }
    }
    return converter;
}

// The conversion library is usable when its data loads.
bool engineAvailable() {
    UErrorCode error = U_ZERO_ERROR;
    u_init(&error);
    return U_SUCCESS(error) && MultiLangConverter::create(kUtf8, kUnicode) != nullptr;
}

}  // namespace

// The engine needs no COM apartment here: the converters are plain library
// objects, so nothing is initialised on the calling thread.
MultiLangImpl* MultiLangImpl::create(LogBase* log) {
    if (!engineAvailable()) {
        logError(log, "Failed to create multi-language object.");
        return nullptr;
    }
    return new MultiLangImpl();
}

MultiLangImpl::MultiLangImpl() = default;
MultiLangImpl::~MultiLangImpl() = default;

MultiLangConverter* MultiLangImpl::directConverter(int32_t from, int32_t to, LogBase* log) {
    if (m_direct && m_directFrom == from && m_directTo == to) return m_direct.get();
    m_direct.reset();
    m_directFrom = from;
    m_directTo = to;
    m_direct = MultiLangConverter::create(from, to);
    if (!m_direct) {
        logError(log, "Failed to create charset converter");
        logCodePage(log, "fromCodePage", from);
        logCodePage(log, "toCodePage", to);
    }
    return m_direct.get();
}

bool MultiLangImpl::convertString(int32_t fromCodePage, int32_t toCodePage, StringBuffer& text,
                                  LogBase* log) {
    return convertStringFrame(
        *this, fromCodePage, toCodePage, text, log, kTwoStepThreshold,
        [&] { return directConverter(fromCodePage, toCodePage, nullptr); },
        [&](MultiLangConverter* direct) { return convertOneStep(*direct, text, log); },
        [&](MultiLangConverter* direct) {
            return convertTwoSteps(fromCodePage, toCodePage, direct, text, log);
        });
}

bool MultiLangImpl::convertOneStep(MultiLangConverter& converter, StringBuffer& text,
                                   LogBase* log) {
    const uint8_t* input = reinterpret_cast<const uint8_t*>(text.getString());
    size_t n = static_cast<size_t>(text.getSize());
    std::vector<uint8_t> spaced;
    spaceNoBreakSpaces(converter.fromCodePage(), converter.toCodePage(), input, n, spaced);
    OneStepArea area(n, kSharedAreaSize);
    DataBuffer result;
    DataBufferSink sink(result);
    if (!converter.convert(input, n, area.data(), area.size(), sink)) {
        logError(log, "1-Step charset conversion failed");
        logCodePage(log, "fromCodePage", converter.fromCodePage());
        logCodePage(log, "toCodePage", converter.toCodePage());
        return false;
    }
    replaceText(text, result.getData(), result.getSize());
    return true;
}

bool MultiLangImpl::convertTwoSteps(int32_t from, int32_t to, MultiLangConverter* direct,
                                    StringBuffer& text, LogBase* log) {
    // From UTF-8 into a code page of ICU's, ICU's own direct route gives the
    // bytes of the two steps (its UTF-8 decoding replaces what is malformed
    // as the platform function does) without the text in UTF-16 in between.
    if (direct && from == kUtf8 && !platformHasCodePage(to) && direct->hasDirectStep()) {
        const size_t n = static_cast<size_t>(text.getSize());
        MultiLangConverter::Block block;
        if (!direct->convertToBlock(reinterpret_cast<const uint8_t*>(text.getString()), n, n + 16,
                                    block)) {
            logErrorWithCodePage(log, "Failed to convert from Unicode (ucs-2) to code page ", to);
            return false;
        }
        if (block.size > UINT32_MAX) throw std::bad_alloc();
        replaceText(text, block.bytes.get(), static_cast<uint32_t>(block.size));
        return true;
    }
    DataBuffer wide;
    if (!codePageToWide(from, text.getString(), static_cast<uint32_t>(text.getSize()), wide))
        return false;
    DataBuffer result;
    if (!wideToCodePage(to, wide.getData(), wide.getSize(), result, log)) return false;
    replaceText(text, result.getData(), result.getSize());
    return true;
}

bool MultiLangImpl::toUnicode(int32_t fromCodePage, const void* bytes, uint32_t count,
                              DataBuffer& out, LogBase* log) {
    return toUnicodeFrame(fromCodePage, bytes, count, out, log, platformToWide,
                          [&](const void* b, uint32_t n, DataBuffer& o) {
                              std::unique_ptr<MultiLangConverter> converter =
                                  unicodeConverter(fromCodePage, kUnicode, log);
                              if (!converter) return EngineStep::kNoConverter;
                              return runConverter(*converter, b, n, uint64_t(n) * 4, o)
                                         ? EngineStep::kDone
                                         : EngineStep::kFailed;
                          });
}

bool MultiLangImpl::fromUnicode(int32_t toCodePage, const void* bytes, uint32_t count,
                                DataBuffer& out, LogBase* log) {
    return fromUnicodeFrame(
        toCodePage, bytes, count, out, log,
        [&](int32_t to, const void* b, uint32_t n, DataBuffer& o) {
            return wideToCodePage(to, b, n, o, log);
        },
        [&](const uint8_t* units, uint32_t n, DataBuffer& o) {
            std::unique_ptr<MultiLangConverter> converter =
                unicodeConverter(kUnicode, toCodePage, log);
            if (!converter) return EngineStep::kNoConverter;
            return runConverter(*converter, units, n, uint64_t(n) * 2, o) ? EngineStep::kDone
                                                                          : EngineStep::kFailed;
        });
}
