// The engine-independent helpers of MultiLangImpl, shared by the ICU/iconv
// engine and the MLang engine: logging with a code page, the per-thread work
// area of the one-step path, replacing a buffer's bytes without losing them
// on failure, the no-break-space pass before UTF-8 to Shift-JIS, and the
// frames of convertString, toUnicode and fromUnicode around each engine's
// own conversion steps.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "data/data_buffer.h"
#include "log/log_base.h"
#include "text/string_buffer.h"

namespace multi_lang_shared {

constexpr int32_t kUnicode = 1200;
constexpr int32_t kUtf8 = 65001;
constexpr int32_t kLatin1 = 28591;
constexpr int32_t kShiftJis = 932;

inline void logError(LogBase* log, const char* text) {
    if (log) log->logError(text);
}

inline void logCodePage(LogBase* log, const char* keyword, int32_t codePage) {
    if (log) log->logDataInt(keyword, codePage);
}

inline void logErrorWithCodePage(LogBase* log, const char* text, int32_t codePage) {
    if (!log) return;
    StringBuffer message(text);
    message.appendInt(codePage);
    log->logError(message.getString());
}

// The one-step path's shared work area of size bytes, one per thread.
inline uint8_t* sharedArea(size_t size) {
    thread_local std::unique_ptr<uint8_t[]> area;
    if (!area) area.reset(new uint8_t[size]);
    return area.get();
}

// The one-step path's work area for an input of n bytes (room for three
// output bytes per input byte): the thread's shared area (sharedSize bytes)
// when that suffices, else a block of its own, freed with this object.
class OneStepArea {
  public:
    OneStepArea(size_t n, size_t sharedSize) {
        const uint64_t wanted = uint64_t(n) * 3;
        if (wanted < sharedSize) {
            m_data = sharedArea(sharedSize);
            m_size = sharedSize;
        } else {
            m_own.reset(new uint8_t[wanted]);
            m_data = m_own.get();
            m_size = static_cast<size_t>(wanted);
        }
    }
    uint8_t* data() const { return m_data; }
    size_t size() const { return m_size; }

  private:
    std::unique_ptr<uint8_t[]> m_own;
    uint8_t* m_data;
    size_t m_size;
};

// Replaces the bytes of text; text is unchanged if memory runs out.
inline void replaceText(StringBuffer& text, const void* bytes, uint32_t n) {
    if (n >= static_cast<uint32_t>(INT32_MAX)) throw std::bad_alloc();
    int32_t length = static_cast<int32_t>(n);
    if (length >= text.capacity()) text.ensureCapacity(length - text.getSize());
    if (length) std::memmove(text.data(), bytes, n);
    text.setLength(length);
}

// Shift-JIS has no no-break space: before a UTF-8 to Shift-JIS conversion
// the UTF-8 ones become plain spaces. Fills spaced and points input and n at
// it when the pass applies; otherwise leaves them as they are.
inline void spaceNoBreakSpaces(int32_t from, int32_t to, const uint8_t*& input, size_t& n,
                               std::vector<uint8_t>& spaced) {
    if (from != kUtf8 || to != kShiftJis) return;
    spaced.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        if (input[i] == 0xC2 && i + 1 < n && input[i + 1] == 0xA0) {
            spaced.push_back(' ');
            ++i;
        } else {
            spaced.push_back(input[i]);
        }
    }
    input = spaced.data();
    n = spaced.size();
}

// What an engine's step to or from UTF-16 came to.
enum class EngineStep { kNoConverter, kFailed, kDone };

// True for a done step; else logs why it failed (failed, then the code page
// under keyword, when the conversion itself failed).
inline bool stepSucceeded(EngineStep step, LogBase* log, const char* failed, const char* keyword,
                          int32_t codePage) {
    if (step == EngineStep::kDone) return true;
    if (step == EngineStep::kNoConverter) {
        logError(log, "Failed to create Unicode coverter");
    } else {
        logError(log, failed);
        logCodePage(log, keyword, codePage);
    }
    return false;
}

// toUnicode: UTF-16 passes through, UTF-8 and Latin-1 go through the platform
// (platformToWide(from, bytes, count, out)), any other code page through the
// engine (engineToWide(bytes, count, out)). Out keeps its earlier bytes if
// memory runs out.
template <class PlatformToWide, class EngineToWide>
bool toUnicodeFrame(int32_t from, const void* bytes, uint32_t count, DataBuffer& out, LogBase* log,
                    PlatformToWide platformToWide, EngineToWide engineToWide) {
    const uint32_t original = out.getSize();
    try {
        if (from == kUnicode) {
            out.append(bytes, count);
            return true;
        }
        if (from == kUtf8 || from == kLatin1)
            return count == 0 || platformToWide(from, bytes, count, out);
        return stepSucceeded(engineToWide(bytes, count, out), log, "Failed to convert to Unicode",
                             "fromCodePage", from);
    } catch (...) {
        out.shorten(original);
        logError(log, "Character conversion to Unicode failed");
        return false;
    }
}

// fromUnicode: UTF-16 passes through, UTF-8 and Latin-1 go through the
// platform (wideToCodePage(to, bytes, count, out)), any other code page
// through the engine (engineFromWide(units, count, out)) after a leading
// byte-order mark, which is no character of the text, is dropped.
template <class WideToCodePage, class EngineFromWide>
bool fromUnicodeFrame(int32_t to, const void* bytes, uint32_t count, DataBuffer& out, LogBase* log,
                      WideToCodePage wideToCodePage, EngineFromWide engineFromWide) {
    const uint32_t original = out.getSize();
    try {
        if (to == kUnicode) {
            out.append(bytes, count);
            return true;
        }
        if (to == kUtf8 || to == kLatin1) return wideToCodePage(to, bytes, count, out);
        const uint8_t* units = static_cast<const uint8_t*>(bytes);
        if (count >= 2 && units[0] == 0xFF && units[1] == 0xFE) {
            units += 2;
            count -= 2;
        }
        return stepSucceeded(engineFromWide(units, count, out), log,
                             "Failed to convert from Unicode", "toCodePage", to);
    } catch (...) {
        out.shorten(original);
        logError(log, "Character conversion from Unicode failed");
        return false;
    }
}

// convertString: nothing to do between equal code pages; with UTF-16 on
// either side through the engine's fromUnicode/toUnicode; else through the
// cached direct converter (findDirect()) in one step (oneStep(direct)) below
// twoStepThreshold bytes, or in two steps through UTF-16 (twoSteps(direct))
// from there on or when there is no direct converter.
template <class Engine, class FindDirect, class OneStep, class TwoSteps>
bool convertStringFrame(Engine& engine, int32_t from, int32_t to, StringBuffer& text, LogBase* log,
                        int32_t twoStepThreshold, FindDirect findDirect, OneStep oneStep,
                        TwoSteps twoSteps) {
    if (from == to) return true;
    const uint32_t size = static_cast<uint32_t>(text.getSize());
    if (from == kUnicode || to == kUnicode) {
        DataBuffer result;
        bool ok = from == kUnicode ? engine.fromUnicode(to, text.getString(), size, result, log)
                                   : engine.toUnicode(from, text.getString(), size, result, log);
        if (ok) replaceText(text, result.getData(), result.getSize());
        return ok;
    }
    bool ok = false;
    try {
        auto* direct = findDirect();
        if (!direct || text.getSize() >= twoStepThreshold) {
            ok = twoSteps(direct);
        } else {
            ok = oneStep(direct);
        }
    } catch (...) {
        logError(log, "Character conversion failed (1)");
        ok = false;
    }
    if (!ok && log) log->logInfo("charset convert NOT successful");
    return ok;
}

}  // namespace multi_lang_shared
