// MultiLangImpl on Windows: MLang's multi-language object and its charset
// converters (IMultiLanguage2::CreateConvertCharset, without best-fit
// characters), and MultiByteToWideChar/WideCharToMultiByte for UTF-8,
// ISO-8859-1 and the two-step path of long texts.
#include "text/multi_lang_impl.h"

#include <mlang.h>
#include <windows.h>

#include <climits>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "data/data_buffer.h"
#include "log/log_base.h"
#include "text/multi_lang_shared.h"
#include "text/string_buffer.h"

namespace {
using namespace multi_lang_shared;

// MinGW's import libraries lack these MLang identifiers.
const CLSID kClsidMultiLanguage = {
    0x275c23e2, 0x3747, 0x11d0, {0x9f, 0xea, 0x00, 0xaa, 0x00, 0x3f, 0x86, 0x46}};
const IID kIidMultiLanguage2 = {
    0xdccfc164, 0x2b38, 0x11d2, {0xb7, 0xec, 0x00, 0xc0, 0x4f, 0x8f, 0x5d, 0x9a}};

// Releases a COM interface when it goes out of scope.
template <class T>
class Releaser {
  public:
    // Takes over the caller's reference without an AddRef, so the pointer must be one the caller
    // would otherwise have to release.
    explicit Releaser(T* p) : m_p(p) {}
    // A copy would release the same reference a second time.
    Releaser(const Releaser&) = delete;
    Releaser& operator=(const Releaser&) = delete;
    ~Releaser() {
        // Null is allowed because unicodeConverter returns null when no converter can be made;
        // callers test get() before use.
        if (m_p) m_p->Release();
    }
    T* get() const { return m_p; }

  private:
    T* m_p;
};

// The limit is checked by subtraction, so the sum cannot wrap: with 10 bytes in out, n may be at
// most 4294967285. A larger n throws before out is touched.
void appendBytes(DataBuffer& out, const void* bytes, uint64_t n) {
    if (n > UINT32_MAX - out.getSize()) throw std::bad_alloc();
    out.appendExact(bytes, static_cast<uint32_t>(n));
}

// UTF-16 code units of count bytes, copied when they are not aligned.
std::vector<WCHAR> unitsOf(const void* bytes, uint32_t count) {
    // Halving drops an odd last byte, so 5 bytes give 2 units. The bytes are copied whatever their
    // alignment, hence bytes needs none.
    std::vector<WCHAR> units(count / 2);
    if (!units.empty()) std::memcpy(units.data(), bytes, units.size() * sizeof(WCHAR));
    return units;
}

// MultiByteToWideChar (flags 0), appended to out as UTF-16LE bytes. False
// when the function fails or yields nothing.
bool platformToWide(int32_t codePage, const void* bytes, uint32_t count, DataBuffer& out) {
    // The function takes its length as an int, and a larger count would turn negative; -1 would
    // mean a null-terminated string.
    if (count > static_cast<uint32_t>(INT_MAX)) return false;
    const char* text = static_cast<const char*>(bytes);
    const UINT page = static_cast<UINT>(codePage);
    // The first call has no buffer and just returns the number of units needed. For code page
    // 65001 the bytes 41 C3 A9 need 2 units, so 4 bytes are appended in the end. A count of 0
    // makes the function return 0, so empty input comes back as false.
    int units = MultiByteToWideChar(page, 0, text, static_cast<int>(count), nullptr, 0);
    if (units <= 0) return false;
    std::vector<WCHAR> wide(static_cast<size_t>(units));
    units = MultiByteToWideChar(page, 0, text, static_cast<int>(count), wide.data(), units);
    if (units <= 0) return false;
    appendBytes(out, wide.data(), uint64_t(units) * sizeof(WCHAR));
    return true;
}

// WideCharToMultiByte (flags 0, no default character) of count bytes of
// UTF-16LE into codePage, appended to out; the size query and the
// conversion each have their message.
bool wideToCodePage(int32_t codePage, const void* bytes, uint32_t count, DataBuffer& out,
                    LogBase* log) {
    // Less than one whole unit counts as success with nothing appended. Passed on, a length of 0
    // would make WideCharToMultiByte return 0, which reads as a failure below.
    if (count < sizeof(WCHAR)) return true;
    std::vector<WCHAR> units = unitsOf(bytes, count);
    if (units.size() > static_cast<size_t>(INT_MAX)) throw std::bad_alloc();
    const int n = static_cast<int>(units.size());
    const UINT page = static_cast<UINT>(codePage);
    // As in platformToWide, a call without a buffer measures first. The units 0041 00E9 need 3
    // bytes in code page 65001.
    int size = WideCharToMultiByte(page, 0, units.data(), n, nullptr, 0, nullptr, nullptr);
    if (size <= 0) {
        logErrorWithCodePage(log, "Failed to convert from Unicode to code page ", codePage);
        return false;
    }
    std::vector<char> converted(static_cast<size_t>(size));
    size = WideCharToMultiByte(page, 0, units.data(), n, converted.data(), size, nullptr, nullptr);
    if (size <= 0) {
        logErrorWithCodePage(log, "Failed to convert from Unicode (ucs-2) to code page ", codePage);
        return false;
    }
    // The first change to out, so both failures above leave it as it was.
    appendBytes(out, converted.data(), static_cast<uint64_t>(size));
    return true;
}

// A converter of the multi-language object for the pair, without best-fit
// characters; null when MLang cannot make it.
IMLangConvertCharset* createConverter(IMultiLanguage2* multiLanguage, int32_t from, int32_t to) {
    // The reference returned belongs to the caller: directConverter keeps it in m_direct, while
    // toUnicode and fromUnicode hand theirs to a Releaser.
    IMLangConvertCharset* converter = nullptr;
    HRESULT hr = multiLanguage->CreateConvertCharset(static_cast<UINT>(from), static_cast<UINT>(to),
                                                     MLCONVCHARF_NOBESTFITCHARS, &converter);
    if (FAILED(hr)) {
        if (converter) converter->Release();
        return nullptr;
    }
    return converter;
}

// A converter to or from Unicode for one use; logs "Failed to create Unicode
// charset converter" with the other code page when it cannot be made.
IMLangConvertCharset* unicodeConverter(IMultiLanguage2* multiLanguage, int32_t from, int32_t to,
                                       LogBase* log) {
    IMLangConvertCharset* converter = createConverter(multiLanguage, from, to);
    if (!converter) {
        logError(log, "Failed to create Unicode charset converter");
        // One side is always Unicode here, so the message names the side that varies.
        if (from == kUnicode) {
            logCodePage(log, "toCodePage", to);
        } else {
            logCodePage(log, "fromCodePage", from);
        }
    }
    return converter;
}

}  // namespace

MultiLangImpl* MultiLangImpl::create(LogBase* log) {
    // A thread already in another apartment keeps it; COM is usable there.
    const bool initialized = SUCCEEDED(CoInitialize(nullptr));
    IMultiLanguage2* multiLanguage = nullptr;
    HRESULT hr = CoCreateInstance(kClsidMultiLanguage, nullptr, CLSCTX_INPROC_SERVER,
                                  kIidMultiLanguage2, reinterpret_cast<void**>(&multiLanguage));
    if (FAILED(hr) || !multiLanguage) {
        logError(log, "Failed to create multi-language object.");
        if (initialized) CoUninitialize();
        return nullptr;
    }
    // With nothrow, a failed allocation comes back as null, so the interface and COM can be given
    // up before bad_alloc is thrown.
    MultiLangImpl* engine = new (std::nothrow) MultiLangImpl();
    if (!engine) {
        multiLanguage->Release();
        if (initialized) CoUninitialize();
        throw std::bad_alloc();
    }
    // From here the engine owns the interface and the duty to uninitialise COM; its destructor
    // settles both.
    engine->m_multiLanguage = multiLanguage;
    engine->m_uninitializeCom = initialized;
    return engine;
}

MultiLangImpl::MultiLangImpl() = default;

// The interfaces go before CoUninitialize, which may unload the library their code lives in. COM
// counts initialisations per thread, so the engine has to be destroyed on the thread that called
// create.
MultiLangImpl::~MultiLangImpl() {
    if (m_direct) m_direct->Release();
    if (m_multiLanguage) m_multiLanguage->Release();
    if (m_uninitializeCom) CoUninitialize();
}

IMLangConvertCharset* MultiLangImpl::directConverter(int32_t from, int32_t to, LogBase* log) {
    // The test of m_direct matters as well as the pair: after a failed creation the fields hold
    // that pair with a null converter, and the next request tries again.
    if (m_direct && m_directFrom == from && m_directTo == to) return m_direct;
    // Pointers handed out earlier end here. Callers borrow the converter until the next call with
    // another pair and never release it.
    if (m_direct) m_direct->Release();
    m_directFrom = from;
    m_directTo = to;
    m_direct = createConverter(m_multiLanguage, from, to);
    if (!m_direct) {
        logError(log, "Failed to create charset converter");
        logCodePage(log, "fromCodePage", from);
        logCodePage(log, "toCodePage", to);
    }
    return m_direct;
}

bool MultiLangImpl::convertString(int32_t fromCodePage, int32_t toCodePage, StringBuffer& text,
                                  LogBase* log) {
    // The converter is requested with a null log because a pair without one can still go through
    // two steps. The two-step callback ignores the converter, as both its steps use the platform
    // functions.
    return convertStringFrame(
        *this, fromCodePage, toCodePage, text, log, kTwoStepThreshold,
        [&] { return directConverter(fromCodePage, toCodePage, nullptr); },
        [&](IMLangConvertCharset* direct) { return convertOneStep(direct, text, log); },
        [&](IMLangConvertCharset*) {
            return convertTwoSteps(fromCodePage, toCodePage, text, log);
        });
}

bool MultiLangImpl::convertOneStep(IMLangConvertCharset* converter, StringBuffer& text,
                                   LogBase* log) {
    const uint8_t* input = reinterpret_cast<const uint8_t*>(text.getString());
    size_t n = static_cast<size_t>(text.getSize());
    // Holds the altered copy of the text, if one is made, and must live until DoConversion has
    // read it.
    std::vector<uint8_t> spaced;
    // The cached pair describes converter, because directConverter sets both together.
    spaceNoBreakSpaces(m_directFrom, m_directTo, input, n, spaced);
    OneStepArea area(n, kSharedAreaSize);
    const UINT areaBytes = static_cast<UINT>(area.size());
    UINT sourceSize = static_cast<UINT>(n);
    // Goes in as the room in the area and comes back as the number of bytes written.
    UINT produced = areaBytes;
    HRESULT hr =
        converter->DoConversion(const_cast<BYTE*>(input), &sourceSize, area.data(), &produced);
    // S_FALSE is a success code that MLang uses for an unsupported conversion, so the test is for
    // S_OK itself. The size check keeps replaceText from reading past the area. Until then text is
    // unchanged.
    if (hr != S_OK || produced > areaBytes) {
        logError(log, "1-Step charset conversion failed");
        logCodePage(log, "fromCodePage", m_directFrom);
        logCodePage(log, "toCodePage", m_directTo);
        return false;
    }
    replaceText(text, area.data(), produced);
    return true;
}

bool MultiLangImpl::convertTwoSteps(int32_t from, int32_t to, StringBuffer& text, LogBase* log) {
    // platformToWide reports empty input as false, which would turn an empty text into a failure.
    if (text.getSize() == 0) return true;
    DataBuffer wide;
    if (!platformToWide(from, text.getString(), static_cast<uint32_t>(text.getSize()), wide))
        return false;
    // Both steps write to buffers of their own, and text is replaced once the second has
    // succeeded.
    DataBuffer result;
    if (!wideToCodePage(to, wide.getData(), wide.getSize(), result, log)) return false;
    replaceText(text, result.getData(), result.getSize());
    return true;
}

bool MultiLangImpl::toUnicode(int32_t fromCodePage, const void* bytes, uint32_t count,
                              DataBuffer& out, LogBase* log) {
    return toUnicodeFrame(
        fromCodePage, bytes, count, out, log, platformToWide,
        [&](const void* b, uint32_t n, DataBuffer& o) {
            Releaser<IMLangConvertCharset> converter(
                unicodeConverter(m_multiLanguage, fromCodePage, kUnicode, log));
            if (!converter.get()) return EngineStep::kNoConverter;
            // Checked after the converter is made, so an unsupported code page fails even for
            // empty input.
            if (n == 0) return EngineStep::kDone;
            // Four bytes (two UTF-16 units) of room for every source byte.
            const uint64_t units = uint64_t(n) * 2;
            // Keeps the area's size in bytes, twice units, within a UINT. For n of 3 there are 6
            // units, or 12 bytes.
            if (units > UINT_MAX / 2) throw std::bad_alloc();
            std::unique_ptr<WCHAR[]> area(new WCHAR[units]);
            // DoConversionToUnicode takes a non-const source, so it is given a copy and not the
            // caller's bytes.
            std::vector<BYTE> source(static_cast<const BYTE*>(b), static_cast<const BYTE*>(b) + n);
            UINT sourceSize = n;
            // Counted in UTF-16 units, not bytes, on the way in and out; hence the multiplication
            // when appending.
            UINT produced = static_cast<UINT>(units);
            HRESULT hr = converter.get()->DoConversionToUnicode(
                reinterpret_cast<CHAR*>(source.data()), &sourceSize, area.get(), &produced);
            if (hr != S_OK || produced > units) return EngineStep::kFailed;
            appendBytes(o, area.get(), uint64_t(produced) * sizeof(WCHAR));
            return EngineStep::kDone;
        });
}

bool MultiLangImpl::fromUnicode(int32_t toCodePage, const void* bytes, uint32_t count,
                                DataBuffer& out, LogBase* log) {
    return fromUnicodeFrame(
        toCodePage, bytes, count, out, log,
        [&](int32_t to, const void* b, uint32_t n, DataBuffer& o) {
            return wideToCodePage(to, b, n, o, log);
        },
        [&](const uint8_t* start, uint32_t n, DataBuffer& o) {
            Releaser<IMLangConvertCharset> converter(
                unicodeConverter(m_multiLanguage, kUnicode, toCodePage, log));
            if (!converter.get()) return EngineStep::kNoConverter;
            std::vector<WCHAR> units = unitsOf(start, n);
            // Also reached for a single stray byte, which unitsOf drops.
            if (units.empty()) return EngineStep::kDone;
            // Two bytes of room for every source byte.
            const uint64_t areaSize = uint64_t(n) * 2;
            // Keeps the cast to UINT below exact. An n of 6 is 3 units and gets 12 bytes, four for
            // each unit.
            if (areaSize > UINT_MAX) throw std::bad_alloc();
            std::unique_ptr<CHAR[]> area(new CHAR[areaSize]);
            // The source is counted in units here and the output in bytes, the reverse of
            // toUnicode.
            UINT sourceSize = static_cast<UINT>(units.size());
            UINT produced = static_cast<UINT>(areaSize);
            HRESULT hr = converter.get()->DoConversionFromUnicode(units.data(), &sourceSize,
                                                                  area.get(), &produced);
            if (hr != S_OK || produced > areaSize) return EngineStep::kFailed;
            appendBytes(o, area.get(), produced);
            return EngineStep::kDone;
        });
}
