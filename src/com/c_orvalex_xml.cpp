// Lifetime, identity, handle accounting and the object-wide properties of the
// node object. The members that work on nodes live in the *_members.cpp files.
#include "com/c_orvalex_xml.h"

#include <new>
#include <string>

#include "com/com_module.h"
#include "com/connection_point_container.h"
#include "com/control_object.h"
#include "com/member_call.h"
#include "com/type_info_dispatch.h"
#include "xml/tree_node.h"

namespace {
// Answered only by our own objects: QueryInterface for it yields the object
// itself without a reference, which is how AsNodeObject tells our objects
// from foreign ones.
const IID IID_COrvalexXmlSelf = {
    0x9e1c3f55, 0x4a2b, 0x4c8e, {0x91, 0x7d, 0x2f, 0x6a, 0x0b, 0x44, 0xd3, 0x1e}};
constexpr DISPID kDispidParsePercentDone = 1;
}  // namespace

namespace {
// The log's component name: "OrvalexXml" + version with "." replaced by "_".
const char* componentName() {
    static const std::string name = [] {
        StringBuffer component("OrvalexXml");
        StringBuffer version(COrvalexXml::kVersion);
        version.replaceChar('.', '_');
        component.appendBuffer(version);
        return std::string(component.getString());
    }();
    return name.c_str();
}
}  // namespace

COrvalexXml::COrvalexXml() : COrvalexXml(nullptr) {
    HoldNode(new TreeNode("unnamed", nullptr));
}

COrvalexXml::COrvalexXml(TreeNode* node) : m_eventTarget(this) {
    m_log.setComponentName(componentName());
    m_errorInfo.setInterfaceId(IID_IOrvalexXml);
    m_errorInfo.setSource(kProgId);
    if (node) {
        // A fresh object holds a tree of its own first; an object made for a
        // node skips that tree but still takes its node serial number, so
        // that every later tree gets the number it always did.
        TreeNode::serialCounter().fetch_add(1, std::memory_order_relaxed);
        HoldNode(node);
    }
    ComModule::objectCreated();
}

COrvalexXml::~COrvalexXml() {
    ReleaseHeldNode();
    ComModule::objectDestroyed();
}

COrvalexXml* COrvalexXml::create() {
    try {
        return new COrvalexXml();
    } catch (...) {
        return nullptr;
    }
}

IOrvalexXml* COrvalexXml::CreateNodeObject(TreeNode* node) {
    if (!node) return create();
    try {
        return new COrvalexXml(node);
    } catch (...) {
        return nullptr;
    }
}

IOrvalexXml* COrvalexXml::CreateChildObject(TreeNode* parent, const char* tag,
                                            const char* content) {
    COrvalexXml* object = create();
    if (!object) return nullptr;
    try {
        TreeNode* node = object->m_node;
        node->SetTag(tag);
        if (content) node->SetContent(content);
        // Let go of the node without freeing it, attach it, then hold it
        // again, now counted in the parent's tree.
        node->dropHold();
        object->m_node = nullptr;
        parent->AddChild(node);
        object->HoldNode(node);
    } catch (...) {
        object->Release();
        return nullptr;
    }
    return object;
}

COrvalexXml* COrvalexXml::AsNodeObject(IUnknown* pointer) {
    if (!pointer) return nullptr;
    void* self = nullptr;
    if (FAILED(pointer->QueryInterface(IID_COrvalexXmlSelf, &self))) return nullptr;
    return static_cast<COrvalexXml*>(self);
}

void COrvalexXml::HoldNode(TreeNode* node) {
    m_node = node;
    if (node) node->addHold();
}

void COrvalexXml::ReleaseHeldNode() {
    TreeNode* node = m_node;
    if (!node) return;
    m_node = nullptr;
    if (node->dropHold()) delete node->root();
}

void COrvalexXml::MoveTo(TreeNode* node) {
    if (!node || node == m_node) return;
    // Same tree: the tree's count stays as it was.
    m_node->dropHold();
    m_node = node;
    node->addHold();
}

void COrvalexXml::progress(int32_t, int32_t, int32_t percent) {
    m_percentDoneSinks.fireLong(kDispidParsePercentDone, percent);
}

// --- IUnknown (COM shell: aggregation, connection points, control interfaces) --------
// When aggregated, the object's interfaces delegate to the outer object and
// the aggregator holds the inner unknown, which answers for the object itself.

HRESULT COrvalexXml::QueryInterface(REFIID riid, void** ppv) {
    if (m_outer && !(ppv && IsEqualIID(riid, IID_COrvalexXmlSelf)))
        return m_outer->QueryInterface(riid, ppv);
    return innerQueryInterface(riid, ppv);
}

ULONG COrvalexXml::AddRef() {
    return m_outer ? m_outer->AddRef() : innerAddRef();
}

ULONG COrvalexXml::Release() {
    return m_outer ? m_outer->Release() : innerRelease();
}

HRESULT COrvalexXml::CreateInstance(IUnknown* outer, REFIID riid, void** ppv) {
    return createAggregatable<COrvalexXml>(outer, riid, ppv, [] { return create(); });
}

void COrvalexXml::aggregateInto(IUnknown* outer) {
    m_outer = outer;
}

IUnknown* COrvalexXml::controllingUnknown() {
    return m_outer ? m_outer : static_cast<IUnknown*>(&m_inner);
}

HRESULT COrvalexXml::innerQueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (IsEqualIID(riid, IID_COrvalexXmlSelf)) {
        *ppv = this;
        return S_OK;
    }
    if (IsEqualIID(riid, IID_IUnknown)) {
        // The identity: the inner unknown for an aggregator, else the object.
        *ppv = m_outer ? static_cast<IUnknown*>(&m_inner) : static_cast<IOrvalexXml*>(this);
    } else if (IsEqualIID(riid, IID_IDispatch) || IsEqualIID(riid, IID_IOrvalexXml) ||
               IsEqualIID(riid, IID_IOrvalexXml2)) {
        *ppv = static_cast<IOrvalexXml2*>(this);
    } else if (IsEqualIID(riid, IID_ISupportErrorInfo)) {
        *ppv = static_cast<ISupportErrorInfo*>(this);
    } else if (IsEqualIID(riid, IID_IConnectionPointContainer)) {
        try {
            if (!m_connectionPoints) {
                m_connectionPoints = std::make_unique<ConnectionPointContainer>(
                    controllingUnknown(), DIID__IOrvalexXmlEvents, m_percentDoneSinks);
            }
        } catch (...) {
            return E_OUTOFMEMORY;
        }
        *ppv = static_cast<IConnectionPointContainer*>(m_connectionPoints.get());
    } else if (ControlObject::serves(riid)) {
        try {
            if (!m_control) {
                m_control = std::make_unique<ControlObject>(controllingUnknown(), CLSID_OrvalexXml,
                                                            &DIID__IOrvalexXmlEvents);
            }
        } catch (...) {
            return E_OUTOFMEMORY;
        }
        return m_control->answer(riid, ppv) ? S_OK : E_NOINTERFACE;
    } else {
        return E_NOINTERFACE;
    }
    // Through the interface handed out, so that an aggregated object's count is the outer one's.
    static_cast<IUnknown*>(*ppv)->AddRef();
    return S_OK;
}

ULONG COrvalexXml::innerAddRef() {
    return ++m_refCount;
}

ULONG COrvalexXml::innerRelease() {
    ULONG left = --m_refCount;
    if (left == 0) delete this;
    return left;
}

// --- IDispatch (COM shell) ----------------------------------------------------------
// Names and calls go through the type information of IOrvalexXml2, which
// derives from IOrvalexXml, so every member of either is reached by name and
// DispID on the same vtable. GetTypeInfo still hands out IOrvalexXml's, as it
// always did.

HRESULT COrvalexXml::GetTypeInfoCount(UINT* pctinfo) {
    return TypeInfoDispatch::typeInfoCount(pctinfo);
}

HRESULT COrvalexXml::GetTypeInfo(UINT iTInfo, LCID, ITypeInfo** ppTInfo) {
    return TypeInfoDispatch::typeInfo(member_table::kIOrvalexXml, iTInfo, ppTInfo);
}

HRESULT COrvalexXml::GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID,
                                   DISPID* dispids) {
    return TypeInfoDispatch::idsOfNames(member_table::kIOrvalexXml2, riid, names, count, dispids);
}

HRESULT COrvalexXml::Invoke(DISPID dispid, REFIID riid, LCID, WORD flags, DISPPARAMS* params,
                            VARIANT* result, EXCEPINFO* excepInfo, UINT* argErr) {
    return TypeInfoDispatch::dispatch(member_table::kIOrvalexXml2, static_cast<IOrvalexXml2*>(this),
                                      riid, dispid, flags, params, result, excepInfo, argErr);
}

HRESULT COrvalexXml::InterfaceSupportsErrorInfo(REFIID riid) {
    return IsEqualIID(riid, IID_IOrvalexXml) || IsEqualIID(riid, IID_IOrvalexXml2) ? S_OK : S_FALSE;
}

// --- Object-wide properties -------------------------------------------------------
// These getters always succeed; a null out-pointer is refused with E_POINTER
// rather than written through.

HRESULT COrvalexXml::get_Version(BSTR* pVal) {
    if (!pVal) return E_POINTER;
    return runWithoutLog([&] {
        *pVal = StringBuffer(kVersion).toBstr();
        return S_OK;
    });
}

HRESULT COrvalexXml::get_NumChildren(LONG* pVal) {
    if (!pVal) return E_POINTER;
    *pVal = m_node->NumChildren();
    return S_OK;
}

HRESULT COrvalexXml::get_TreeId(LONG* pVal) {
    if (!pVal) return E_POINTER;
    *pVal = static_cast<LONG>(m_node->TreeId());
    return S_OK;
}

namespace {
template <class Render>
HRESULT renderToBstr(BSTR* pVal, Render render) {
    if (!pVal) return E_POINTER;
    try {
        StringBuffer text;
        render(text);
        *pVal = text.toBstr();
    } catch (...) {
        *pVal = SysAllocStringLen(nullptr, 0);
    }
    return S_OK;
}
}  // namespace

HRESULT COrvalexXml::get_ErrorLogText(BSTR* pVal) {
    return renderToBstr(pVal, [this](StringBuffer& out) { m_log.renderPlainText(out); });
}

HRESULT COrvalexXml::get_ErrorLogHtml(BSTR* pVal) {
    return renderToBstr(pVal, [this](StringBuffer& out) { m_log.renderHtml(out); });
}

HRESULT COrvalexXml::get_ErrorLogXml(BSTR* pVal) {
    return renderToBstr(pVal, [this](StringBuffer& out) { m_log.renderXmlText(out); });
}

HRESULT COrvalexXml::ErrorLogClear() {
    m_log.clearLog();
    return S_OK;
}
