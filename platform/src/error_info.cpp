// The error object (IErrorInfo + ICreateErrorInfo) and the per-thread slot
// that SetErrorInfo fills and GetErrorInfo empties.
#include <oleauto.h>

#include <atomic>
#include <mutex>
#include <new>

#include "automation_internal.h"

namespace {

using orvalex::platform::copyBstr;

// One reference count serves both interfaces, and m_lock guards every field that a getter or
// setter touches, so threads may share an object.
class ErrorObject final : public IErrorInfo, public ICreateErrorInfo {
  public:
    ErrorObject() = default;
    // The object owns its three strings; a memberwise copy would free them twice.
    ErrorObject(const ErrorObject&) = delete;
    ErrorObject& operator=(const ErrorObject&) = delete;

    // IUnknown (one implementation for both bases; IErrorInfo is the identity)
    STDMETHODIMP QueryInterface(REFIID riid, void** ppvObject) override {
        if (!ppvObject) return E_POINTER;
        // IUnknown has to give the same pointer whichever interface is asked, since callers
        // compare it for identity. A direct cast to IUnknown would be ambiguous with two bases.
        if (riid == IID_IUnknown || riid == IID_IErrorInfo) {
            *ppvObject = static_cast<IErrorInfo*>(this);
        } else if (riid == IID_ICreateErrorInfo) {
            *ppvObject = static_cast<ICreateErrorInfo*>(this);
        } else {
            *ppvObject = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override {
        // Relaxed is enough: the caller already holds a reference, so the object cannot go away
        // meanwhile.
        return m_refs.fetch_add(1, std::memory_order_relaxed) + 1;
    }
    STDMETHODIMP_(ULONG) Release() override {
        // The release half publishes this thread's writes and the acquire half lets the last
        // releaser see them before it deletes. The count is kept in a local because the member is
        // gone after the delete.
        const ULONG left = m_refs.fetch_sub(1, std::memory_order_acq_rel) - 1;
        if (left == 0) delete this;
        return left;
    }

    // IErrorInfo: each text comes back as a fresh copy, null when never set.
    STDMETHODIMP GetGUID(GUID* pGUID) override {
        if (!pGUID) return E_INVALIDARG;
        std::lock_guard<std::mutex> hold(m_lock);
        *pGUID = m_guid;
        return S_OK;
    }
    STDMETHODIMP GetSource(BSTR* pBstrSource) override { return read(m_source, pBstrSource); }
    STDMETHODIMP GetDescription(BSTR* pBstrDescription) override {
        return read(m_description, pBstrDescription);
    }
    STDMETHODIMP GetHelpFile(BSTR* pBstrHelpFile) override {
        return read(m_helpFile, pBstrHelpFile);
    }
    STDMETHODIMP GetHelpContext(DWORD* pdwHelpContext) override {
        if (!pdwHelpContext) return E_INVALIDARG;
        std::lock_guard<std::mutex> hold(m_lock);
        *pdwHelpContext = m_helpContext;
        return S_OK;
    }

    // ICreateErrorInfo: each text is copied; null unsets it.
    STDMETHODIMP SetGUID(REFGUID rguid) override {
        std::lock_guard<std::mutex> hold(m_lock);
        m_guid = rguid;
        return S_OK;
    }
    STDMETHODIMP SetSource(LPOLESTR szSource) override { return write(m_source, szSource); }
    STDMETHODIMP SetDescription(LPOLESTR szDescription) override {
        return write(m_description, szDescription);
    }
    STDMETHODIMP SetHelpFile(LPOLESTR szHelpFile) override { return write(m_helpFile, szHelpFile); }
    STDMETHODIMP SetHelpContext(DWORD dwHelpContext) override {
        std::lock_guard<std::mutex> hold(m_lock);
        m_helpContext = dwHelpContext;
        return S_OK;
    }

  private:
    // Private, so that the object can only end through Release. No lock is needed, as no
    // references are left.
    ~ErrorObject() {
        SysFreeString(m_source);
        SysFreeString(m_description);
        SysFreeString(m_helpFile);
    }

    // The field comes by reference so that its pointer is loaded under the lock. Passed by value,
    // it could be freed by write() before the copy is made.
    HRESULT read(const BSTR& field, BSTR* out) {
        if (!out) return E_INVALIDARG;
        std::lock_guard<std::mutex> hold(m_lock);
        *out = copyBstr(field);
        // A null copy is a failure only if the field was set. The field is tested here while the
        // lock is still held.
        return (field && !*out) ? E_OUTOFMEMORY : S_OK;
    }

    // The copy is made before the lock is taken, so a failed allocation leaves the old text in
    // place.
    HRESULT write(BSTR& field, LPCOLESTR text) {
        BSTR copy = SysAllocString(text);
        if (text && !copy) return E_OUTOFMEMORY;
        BSTR old;
        {
            std::lock_guard<std::mutex> hold(m_lock);
            old = field;
            field = copy;
        }
        // Readers copy under the lock, so once the swap is done none can still be using the old
        // string.
        SysFreeString(old);
        return S_OK;
    }

    // Starts at 1 for the creator: CreateErrorInfo hands the object out without calling AddRef.
    std::atomic<ULONG> m_refs{1};
    std::mutex m_lock;
    GUID m_guid{};
    BSTR m_source = nullptr;
    BSTR m_description = nullptr;
    BSTR m_helpFile = nullptr;
    DWORD m_helpContext = 0;
};

// The calling thread's current error object; released when the thread ends.
struct ThreadErrorSlot {
    IErrorInfo* current = nullptr;
    ~ThreadErrorSlot() {
        // The slot is emptied first, so code run by Release finds no pointer to an object that is
        // going away.
        IErrorInfo* left = current;
        current = nullptr;
        if (left) left->Release();
    }
};
thread_local ThreadErrorSlot t_errorSlot;

}  // namespace

extern "C" {

HRESULT CreateErrorInfo(ICreateErrorInfo** pperrinfo) {
    if (!pperrinfo) return E_INVALIDARG;
    ErrorObject* object = new (std::nothrow) ErrorObject();
    *pperrinfo = object;  // the ICreateErrorInfo base
    return object ? S_OK : E_OUTOFMEMORY;
}

HRESULT SetErrorInfo(ULONG dwReserved, IErrorInfo* perrinfo) {
    if (dwReserved != 0) return E_INVALIDARG;
    // Taken before the previous reference is dropped, so setting the object that is already
    // current cannot destroy it. A null perrinfo just clears the slot.
    if (perrinfo) perrinfo->AddRef();
    IErrorInfo* previous = t_errorSlot.current;
    t_errorSlot.current = perrinfo;
    if (previous) previous->Release();  // after the swap: Release may set error info itself
    return S_OK;
}

HRESULT GetErrorInfo(ULONG dwReserved, IErrorInfo** pperrinfo) {
    if (!pperrinfo) return E_INVALIDARG;
    *pperrinfo = nullptr;
    // A bad reserved value leaves the slot as it was; the caller still gets null.
    if (dwReserved != 0) return E_INVALIDARG;
    *pperrinfo = t_errorSlot.current;  // the slot's reference passes to the caller
    t_errorSlot.current = nullptr;
    return *pperrinfo ? S_OK : S_FALSE;
}

}  // extern "C"
