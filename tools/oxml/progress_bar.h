// ProgressBar: a ParsePercentDone sink that draws a one-line bar on standard
// error while a document loads, and wipes it when it goes. Only worth it on a
// terminal and for inputs big enough to take a moment: see wanted().
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

class ProgressBar : public IDispatch {
  public:
    explicit ProgressBar(std::string label);
    ~ProgressBar();
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    // True when standard error is a terminal and the input is at least 1 MiB.
    static bool wanted(int64_t inputBytes);

    void draw(int32_t percent);

    // IUnknown: lives on its owner's stack, so the counts are only nominal.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    // IDispatch: Invoke(1, percent) is ParsePercentDone.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) override;
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override;
    HRESULT STDMETHODCALLTYPE Invoke(DISPID dispid, REFIID, LCID, WORD, DISPPARAMS* params,
                                     VARIANT*, EXCEPINFO*, UINT*) override;

  private:
    std::string m_label;
    size_t m_drawnWidth = 0;
};
