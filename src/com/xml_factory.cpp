// XmlFactory: makes node objects.
#include "com/xml_factory.h"

#include <new>

#include "com/c_orvalex_xml.h"
#include "com/com_module.h"
#include "com/control_object.h"
#include "com/type_info_dispatch.h"

// A new object starts with m_refs at 1. Because of std::nothrow, failed allocation reaches
// createAggregatable as a null pointer, not as an exception.
HRESULT CXmlFactory::CreateInstance(IUnknown* outer, REFIID riid, void** ppv) {
    return createAggregatable<CXmlFactory>(outer, riid, ppv,
                                           [] { return new (std::nothrow) CXmlFactory(); });
}

// Paired with the destructor, this keeps the module's count of living objects in balance.
CXmlFactory::CXmlFactory() {
    ComModule::objectCreated();
}

CXmlFactory::~CXmlFactory() {
    ComModule::objectDestroyed();
}

// The three public IUnknown methods go to the outer object when there is one, so that an aggregate
// has one identity and one count. The inner versions work on this object itself.
HRESULT CXmlFactory::QueryInterface(REFIID riid, void** ppv) {
    return m_outer ? m_outer->QueryInterface(riid, ppv) : innerQueryInterface(riid, ppv);
}

ULONG CXmlFactory::AddRef() {
    return m_outer ? m_outer->AddRef() : innerAddRef();
}

ULONG CXmlFactory::Release() {
    return m_outer ? m_outer->Release() : innerRelease();
}

HRESULT CXmlFactory::innerQueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    // An aggregated object must answer IUnknown with m_inner: the IXmlFactory pointer would send
    // the outer object's calls straight back to it.
    if (IsEqualIID(riid, IID_IUnknown)) {
        *ppv = m_outer ? static_cast<IUnknown*>(&m_inner) : static_cast<IXmlFactory*>(this);
    } else if (IsEqualIID(riid, IID_IDispatch) || IsEqualIID(riid, IID_IXmlFactory)) {
        *ppv = static_cast<IXmlFactory*>(this);
    } else if (IsEqualIID(riid, IID_ISupportErrorInfo)) {
        *ppv = static_cast<ISupportErrorInfo*>(this);
    } else if (ControlObject::serves(riid)) {
        // The control part is made on the first request for one of its interfaces and then kept in
        // m_control. The catch keeps exceptions from crossing the COM boundary.
        try {
            if (!m_control) {
                m_control = std::make_unique<ControlObject>(controllingUnknown(), CLSID_XmlFactory,
                                                            nullptr);
            }
        } catch (...) {
            return E_OUTOFMEMORY;
        }
        // This returns before the AddRef below, so counting the reference is left to answer.
        return m_control->answer(riid, ppv) ? S_OK : E_NOINTERFACE;
    } else {
        return E_NOINTERFACE;
    }
    // Through the interface handed out, so that an aggregated object's count is the outer one's.
    static_cast<IUnknown*>(*ppv)->AddRef();
    return S_OK;
}

ULONG CXmlFactory::innerAddRef() {
    return ++m_refs;
}

ULONG CXmlFactory::innerRelease() {
    // The count is copied to a local because members can't be read after delete this.
    const ULONG left = --m_refs;
    if (left == 0) delete this;
    return left;
}

HRESULT CXmlFactory::GetTypeInfoCount(UINT* pctinfo) {
    return TypeInfoDispatch::typeInfoCount(pctinfo);
}

HRESULT CXmlFactory::GetTypeInfo(UINT iTInfo, LCID, ITypeInfo** ppTInfo) {
    return TypeInfoDispatch::typeInfo(member_table::kIXmlFactory, iTInfo, ppTInfo);
}

HRESULT CXmlFactory::GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID,
                                   DISPID* dispids) {
    return TypeInfoDispatch::idsOfNames(member_table::kIXmlFactory, riid, names, count, dispids);
}

HRESULT CXmlFactory::Invoke(DISPID dispid, REFIID riid, LCID, WORD flags, DISPPARAMS* params,
                            VARIANT* result, EXCEPINFO* excepInfo, UINT* argErr) {
    // The instance travels as a void pointer, so the cast must pick the IXmlFactory part, whose
    // vtable the type index describes.
    return TypeInfoDispatch::dispatch(member_table::kIXmlFactory, static_cast<IXmlFactory*>(this),
                                      riid, dispid, flags, params, result, excepInfo, argErr);
}

HRESULT CXmlFactory::InterfaceSupportsErrorInfo(REFIID riid) {
    return IsEqualIID(riid, IID_IXmlFactory) ? S_OK : S_FALSE;
}

HRESULT CXmlFactory::NewXml(IOrvalexXml** root) {
    if (!root) return E_POINTER;
    *root = COrvalexXml::create();
    return S_OK;
}
