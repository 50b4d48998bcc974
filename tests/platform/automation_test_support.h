// Helpers for the platform tests: owning wrappers for BSTRs and VARIANTs, and
// a reference-counted object whose count the tests can read.
#pragma once

#include <oleauto.h>
#include <windows.h>

#include <string>

namespace platform_test {

// The BSTR's characters, embedded NULs included.
inline std::u16string textOf(BSTR s) {
    return s ? std::u16string(s, SysStringLen(s)) : std::u16string();
}

class ScopedBstr {
  public:
    explicit ScopedBstr(BSTR s = nullptr) : m_s(s) {}
    explicit ScopedBstr(const char16_t* text) : m_s(SysAllocString(text)) {}
    ~ScopedBstr() { SysFreeString(m_s); }
    ScopedBstr(const ScopedBstr&) = delete;
    ScopedBstr& operator=(const ScopedBstr&) = delete;
    BSTR get() const { return m_s; }
    BSTR* out() {
        SysFreeString(m_s);
        m_s = nullptr;
        return &m_s;
    }

  private:
    BSTR m_s;
};

class ScopedVariant {
  public:
    ScopedVariant() { VariantInit(&m_v); }
    ~ScopedVariant() { VariantClear(&m_v); }
    ScopedVariant(const ScopedVariant&) = delete;
    ScopedVariant& operator=(const ScopedVariant&) = delete;
    VARIANT* get() { return &m_v; }
    VARIANT* operator->() { return &m_v; }

  private:
    VARIANT m_v;
};

// An object on the test's stack: the test holds the first reference, and
// Release never deletes, so the count can be checked after every operation.
// QueryInterface answers IDispatch only when `dispatchable`; Invoke of
// DISPID_VALUE as a property get returns a copy of the default value.
class CountedObject final : public IDispatch {
  public:
    explicit CountedObject(bool dispatchable = true) : m_dispatchable(dispatchable) {
        VariantInit(&m_value);
    }
    ~CountedObject() { VariantClear(&m_value); }
    CountedObject(const CountedObject&) = delete;
    CountedObject& operator=(const CountedObject&) = delete;

    ULONG refs() const { return m_refs; }
    VARIANT* defaultValue() { return &m_value; }

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        if (riid == IID_IUnknown || (m_dispatchable && riid == IID_IDispatch)) {
            *ppv = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
    STDMETHODIMP_(ULONG) Release() override { return --m_refs; }

    STDMETHODIMP GetTypeInfoCount(UINT* count) override {
        *count = 0;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo** info) override {
        *info = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
        return DISP_E_UNKNOWNNAME;
    }
    STDMETHODIMP Invoke(DISPID member, REFIID, LCID, WORD flags, DISPPARAMS* params,
                        VARIANT* result, EXCEPINFO*, UINT*) override {
        if (member != DISPID_VALUE || !(flags & DISPATCH_PROPERTYGET)) return DISP_E_MEMBERNOTFOUND;
        if (!params || params->cArgs != 0) return DISP_E_BADPARAMCOUNT;
        if (m_value.vt == VT_EMPTY) return DISP_E_MEMBERNOTFOUND;
        return VariantCopy(result, &m_value);
    }

  private:
    ULONG m_refs = 1;
    bool m_dispatchable;
    VARIANT m_value;
};

}  // namespace platform_test
