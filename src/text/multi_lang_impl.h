// MultiLangImpl: the conversion engine behind MultiLang, over ICU converters
// and glibc iconv (see multi_lang_code_pages.h for which code page uses which);
// on Windows over MLang and the Win32 code page functions.
//
// Promises:
// - Equal code pages leave the text alone. Texts from or to 1200 (UTF-16LE)
//   go through fromUnicode/toUnicode; other pairs use one cached direct
//   converter, or, for texts of 307200 bytes or more (or a pair the engine
//   cannot convert directly), two steps through UTF-16.
// - UTF-8 to Shift-JIS (65001 to 932) in one step turns each no-break space
//   (C2 A0) into a plain space first.
// - A conversion that fails leaves the text (or the output buffer) as it was
//   and logs why; characters a target lacks become '?', malformed input
//   U+FFFD (see MultiLangConverter).
// - One object serves one thread at a time; the shared work area of the
//   one-step path is per thread.
#pragma once

#include <cstdint>
#include <memory>

#include "text/multi_lang.h"

class MultiLangConverter;
#ifdef _WIN32
struct IMultiLanguage2;
struct IMLangConvertCharset;
#endif

class MultiLangImpl : public MultiLang {
  public:
    // Texts this long or longer take the two-step path.
    static constexpr int32_t kTwoStepThreshold = 307200;
    // Size of the shared work area of the one-step path.
    static constexpr uint32_t kSharedAreaSize = 150000;

    // A new engine, or null after logging "Failed to create multi-language
    // object." when the conversion library cannot be used.
    static MultiLangImpl* create(LogBase* log);
    ~MultiLangImpl() override;

    bool convertString(int32_t fromCodePage, int32_t toCodePage, StringBuffer& text,
                       LogBase* log) override;
    bool toUnicode(int32_t fromCodePage, const void* bytes, uint32_t count, DataBuffer& out,
                   LogBase* log) override;
    bool fromUnicode(int32_t toCodePage, const void* bytes, uint32_t count, DataBuffer& out,
                     LogBase* log) override;

    // The code pages the cached direct converter was made for (28591 and
    // 28591 before the first).
    int32_t directFromCodePage() const { return m_directFrom; }
    int32_t directToCodePage() const { return m_directTo; }

  private:
    MultiLangImpl();

#ifdef _WIN32
    // The cached MLang converter for the pair, made anew when the cache holds
    // another pair; null (logged when a log is given) when it cannot be made.
    IMLangConvertCharset* directConverter(int32_t from, int32_t to, LogBase* log);
    bool convertOneStep(IMLangConvertCharset* converter, StringBuffer& text, LogBase* log);
    bool convertTwoSteps(int32_t from, int32_t to, StringBuffer& text, LogBase* log);

    IMultiLanguage2* m_multiLanguage = nullptr;
    IMLangConvertCharset* m_direct = nullptr;
    // This engine initialised COM on its thread and uninitialises it when it goes.
    bool m_uninitializeCom = false;
#else
    // The cached converter for the pair, made anew when the cache holds
    // another pair; null (logged when a log is given) when it cannot be made.
    MultiLangConverter* directConverter(int32_t from, int32_t to, LogBase* log);
    bool convertOneStep(MultiLangConverter& converter, StringBuffer& text, LogBase* log);
    // direct: the cached converter for the pair, or null when there is none.
    bool convertTwoSteps(int32_t from, int32_t to, MultiLangConverter* direct, StringBuffer& text,
                         LogBase* log);

    std::unique_ptr<MultiLangConverter> m_direct;
#endif
    int32_t m_directFrom = 28591;
    int32_t m_directTo = 28591;
};
