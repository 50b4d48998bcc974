// CXmlFactory: the class XmlFactory behind IXmlFactory, whose one method
// NewXml makes a node object in process. Like the node object it is
// aggregatable, dispatches through the type information of IXmlFactory,
// answers ISupportErrorInfo (S_OK for IXmlFactory only) and is an invisible
// ActiveX control with class information (ControlObject); it has no events.
#pragma once

#include <windows.h>

#include <atomic>
#include <memory>

#include "OrvalexXml.h"
#include "com/class_factory.h"

class ControlObject;

class CXmlFactory final : public IXmlFactory, public ISupportErrorInfo {
  public:
    static HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv);
    void aggregateInto(IUnknown* outer) { m_outer = outer; }
    HRESULT innerQueryInterface(REFIID riid, void** ppv);
    ULONG innerAddRef();
    ULONG innerRelease();

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    // IDispatch
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* pctinfo) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo) override;
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID lcid,
                                            DISPID* dispids) override;
    HRESULT STDMETHODCALLTYPE Invoke(DISPID dispid, REFIID riid, LCID lcid, WORD flags,
                                     DISPPARAMS* params, VARIANT* result, EXCEPINFO* excepInfo,
                                     UINT* argErr) override;

    // ISupportErrorInfo
    HRESULT STDMETHODCALLTYPE InterfaceSupportsErrorInfo(REFIID riid) override;

    // IXmlFactory: a new node object on a fresh tree in *root; S_OK even when
    // it cannot be made (*root is then null). A null root gives E_POINTER.
    HRESULT STDMETHODCALLTYPE NewXml(IOrvalexXml** root) override;

  private:
    CXmlFactory();
    ~CXmlFactory();
    IUnknown* controllingUnknown() { return m_outer ? m_outer : static_cast<IUnknown*>(&m_inner); }

    std::atomic<ULONG> m_refs{1};
    IUnknown* m_outer = nullptr;
    InnerUnknown<CXmlFactory> m_inner{this};
    std::unique_ptr<ControlObject> m_control;
};
