// ClassFactory: the class object of a creatable class, and the object table
// that DllGetClassObject answers from (two classes: OrvalexXml and
// XmlFactory). Also InnerUnknown, the non-delegating IUnknown an object hands
// to the outer object that aggregates it.
//
// Creation follows the COM rules: a null result pointer gives E_POINTER,
// the result is cleared first, aggregation (a non-null outer unknown) needs
// riid == IID_IUnknown (CLASS_E_NOAGGREGATION otherwise) and yields the new
// object's inner unknown. A class factory counts as a live object of the
// server while a client holds it, so DllCanUnloadNow answers S_FALSE; its
// LockServer(TRUE) adds an explicit server lock.
#pragma once

#include <windows.h>

#include <atomic>

class ClassFactory final : public IClassFactory {
  public:
    using Creator = HRESULT (*)(IUnknown* outer, REFIID riid, void** ppv);

    // One class of the object table: its identifier, how it is made, and
    // the id of the registry script that registers it.
    struct ObjectEntry {
        const CLSID* clsid;
        Creator creator;
        int registryScript;
    };
    static const ObjectEntry* objectTable(size_t* count);

    // DllGetClassObject: the class object of rclsid; CLASS_E_CLASSNOTAVAILABLE
    // for a class not in the table.
    static HRESULT getClassObject(REFCLSID rclsid, REFIID riid, void** ppv);
    // Creates an instance of a class of the table without a class object.
    static HRESULT createInstance(REFCLSID rclsid, IUnknown* outer, REFIID riid, void** ppv);

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override;
    HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override;

  private:
    explicit ClassFactory(Creator creator);
    ~ClassFactory();

    std::atomic<ULONG> m_refs{1};
    Creator m_creator;
};

// The inner (non-delegating) unknown of an aggregatable Owner, which
// provides innerQueryInterface, innerAddRef and innerRelease.
template <class Owner>
class InnerUnknown final : public IUnknown {
  public:
    explicit InnerUnknown(Owner* owner) : m_owner(owner) {}
    InnerUnknown(const InnerUnknown&) = delete;
    InnerUnknown& operator=(const InnerUnknown&) = delete;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
        return m_owner->innerQueryInterface(riid, ppv);
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return m_owner->innerAddRef(); }
    ULONG STDMETHODCALLTYPE Release() override { return m_owner->innerRelease(); }

  private:
    Owner* m_owner;
};

// The creation step both classes share: makes the object (which starts with
// one reference on its inner unknown) through make(), attaches the outer
// unknown and answers riid.
template <class Object, class Make>
HRESULT createAggregatable(IUnknown* outer, REFIID riid, void** ppv, Make make) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (outer && !IsEqualIID(riid, IID_IUnknown)) return CLASS_E_NOAGGREGATION;
    Object* object = make();
    if (!object) return E_OUTOFMEMORY;
    object->aggregateInto(outer);
    const HRESULT hr = object->innerQueryInterface(riid, ppv);
    object->innerRelease();
    return hr;
}
