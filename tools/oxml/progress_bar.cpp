/*
 * Draws load progress on standard error, driven by events that arrive through IDispatch. Invoke
 * picks out the percent event and hands its value to draw, which redraws the line in place and
 * records its width; the destructor uses that width to blank the line.
 */
#include "progress_bar.h"

#include <cstdio>
#ifdef _WIN32
#include <io.h>
#define OXML_ISATTY(fd) _isatty(fd)
#else
#include <unistd.h>
#define OXML_ISATTY(fd) isatty(fd)
#endif

namespace {
constexpr int64_t kWorthABar = 1 << 20;
constexpr int kBarWidth = 30;
constexpr DISPID kDispidParsePercentDone = 1;
}  // namespace

ProgressBar::ProgressBar(std::string label) : m_label(std::move(label)) {}

ProgressBar::~ProgressBar() {
    if (m_drawnWidth == 0) return;
    // Prints m_drawnWidth spaces over the bar and returns the cursor to the line's start, leaving
    // the place free for the next message.
    std::fprintf(stderr, "\r%*s\r", static_cast<int>(m_drawnWidth), "");
    std::fflush(stderr);
}

bool ProgressBar::wanted(int64_t inputBytes) {
    return inputBytes >= kWorthABar && OXML_ISATTY(2);
}

void ProgressBar::draw(int32_t percent) {
    if (percent < 0) percent = 0;
    if (percent > 100) percent = 100;
    // Integer division rounds down: 50 gives 15 marks, 99 gives 29, and only 100 fills all 30.
    int filled = percent * kBarWidth / 100;
    std::string line = "\r" + m_label + " [" + std::string(static_cast<size_t>(filled), '#') +
                       std::string(static_cast<size_t>(kBarWidth - filled), '-') + "] " +
                       std::to_string(percent) + "%";
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
    // The leading CR takes no column, so it is not counted.
    m_drawnWidth = line.size() - 1;
}

HRESULT ProgressBar::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    // No AddRef is needed on the returned pointer, since the counts do not control this object's
    // life.
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch)) {
        *ppv = static_cast<IDispatch*>(this);
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

HRESULT ProgressBar::GetTypeInfoCount(UINT* count) {
    if (count) *count = 0;
    return S_OK;
}

HRESULT ProgressBar::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
    if (info) *info = nullptr;
    return E_NOTIMPL;
}

HRESULT ProgressBar::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) {
    return E_NOTIMPL;
}

HRESULT ProgressBar::Invoke(DISPID dispid, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*,
                            EXCEPINFO*, UINT*) {
    // Other events, or a percent of another type, are ignored and still answered with S_OK.
    if (dispid == kDispidParsePercentDone && params && params->cArgs == 1 &&
        params->rgvarg[0].vt == VT_I4) {
        draw(params->rgvarg[0].lVal);
    }
    return S_OK;
}
