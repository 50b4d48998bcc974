/*
 * Serves the results of an XPath selection to COM callers, by index or through an enumerator. An
 * index call checks its arguments, then that the tree still has the shape it had at selection, and
 * only then touches the stored node; the enumerator makes the same shape check before it fetches.
 * Both paths meet in one static conversion that turns a node into a VARIANT, so a loop and an
 * indexed read give the same items. An enumerator keeps its list alive, and the list keeps the
 * tree alive through a hold on the root. Exceptions raised while items are built are turned into
 * E_OUTOFMEMORY, since none may cross a COM boundary.
 */
#include "com/c_orvalex_xml_node_list.h"

#include <cstring>
#include <new>

#include "com/c_orvalex_xml.h"
#include "com/com_module.h"
#include "com/type_info_dispatch.h"
#include "log/rich_error_info.h"
#include "text/string_buffer.h"
#include "xml/attribute_set.h"
#include "xml/tree_node.h"
#include "xml/xml_output.h"
#include "xml/xml_writer.h"

namespace {

// The length is passed explicitly because a string_view need not end in a zero byte.
BSTR bstrOfBytes(std::string_view bytes) {
    return StringBuffer(bytes.data(), static_cast<int32_t>(bytes.size())).toBstr();
}

// VT_ARRAY | VT_UI1 holding bytes (an empty array for none).
HRESULT byteArrayOf(std::string_view bytes, VARIANT* out) {
    SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(bytes.size()));
    if (!array) return E_OUTOFMEMORY;
    // An empty view may carry a null data pointer, so the copy is skipped and the zero-length
    // array is returned as it is.
    if (!bytes.empty()) {
        void* data = nullptr;
        if (FAILED(SafeArrayAccessData(array, &data))) {
            SafeArrayDestroy(array);
            return E_OUTOFMEMORY;
        }
        std::memcpy(data, bytes.data(), bytes.size());
        SafeArrayUnaccessData(array);
    }
    // The type is set only once the array is filled, so on failure the caller's VARIANT stays as
    // it was and owns nothing.
    out->vt = VT_ARRAY | VT_UI1;
    out->parray = array;
    return S_OK;
}

// The string value of an attribute or text node: its stored bytes.
std::string_view storedText(const xpath::Node& node) {
    const TreeNode* element = node.element;
    if (node.isText()) return xpath::contentOf(element);
    // node.part is the attribute's position, checked again at each read because attributes can be
    // removed without changing the tree's shape. With part 2 and only two attributes left, 2 < 2
    // fails and the result is empty.
    if (element->attributes() && node.part < element->attributes()->count())
        return xpath::attributeValue(node);
    return {};
}

// IEnumVARIANT over a list: a reference on the list and a position in it.
class NodeListEnumerator final : public IEnumVARIANT {
  public:
    NodeListEnumerator(COrvalexXmlNodeList* list, size_t position)
        : m_list(list), m_position(position) {
        // This reference keeps the list, and through it the tree, alive even if the caller
        // releases the list in mid-loop.
        m_list->AddRef();
        ComModule::objectCreated();
    }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_IEnumVARIANT))
            return E_NOINTERFACE;
        *ppv = static_cast<IEnumVARIANT*>(this);
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_refCount; }
    ULONG STDMETHODCALLTYPE Release() override {
        // The count is copied to a local because the member no longer exists after the delete.
        ULONG left = --m_refCount;
        if (left == 0) delete this;
        return left;
    }
    HRESULT STDMETHODCALLTYPE Next(ULONG celt, VARIANT* rgVar, ULONG* pCeltFetched) override {
        if (pCeltFetched) *pCeltFetched = 0;
        if (celt == 0) return S_OK;
        // COM lets the caller omit the fetched count only when asking for a single item; with
        // more, it could not tell how many slots were filled.
        if (!rgVar || (celt > 1 && !pCeltFetched)) return E_POINTER;
        ULONG fetched = 0;
        // One check covers the whole batch. It is skipped at the end of the list, so a finished
        // enumerator still answers S_FALSE after the tree has changed.
        if (m_position < m_list->size() && !m_list->stillValid()) return E_FAIL;
        while (fetched < celt && m_position < m_list->size()) {
            VariantInit(&rgVar[fetched]);
            HRESULT hr = COrvalexXmlNodeList::itemOf(m_list->at(m_position), &rgVar[fetched]);
            if (FAILED(hr)) {
                // On failure the caller gets no items, so those already built are released here.
                // The slot that failed is left out: itemOf leaves it VT_EMPTY.
                for (ULONG i = 0; i < fetched; ++i) VariantClear(&rgVar[i]);
                return hr;
            }
            ++fetched;
            ++m_position;
        }
        if (pCeltFetched) *pCeltFetched = fetched;
        // With 5 nodes, position 3 and celt 4, two items are delivered, the position becomes 5 and
        // the result is S_FALSE.
        return fetched == celt ? S_OK : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE Skip(ULONG celt) override {
        // The position never passes the size, so this unsigned subtraction cannot wrap. With 5
        // nodes at position 3, left is 2: Skip(2) succeeds, while Skip(3) stops at the end with
        // S_FALSE.
        size_t left = m_list->size() - m_position;
        if (celt > left) {
            m_position = m_list->size();
            return S_FALSE;
        }
        m_position += celt;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Reset() override {
        m_position = 0;
        return S_OK;
    }
    // The copy shares the same list and starts at the current position; after that the two advance
    // independently.
    HRESULT STDMETHODCALLTYPE Clone(IEnumVARIANT** ppEnum) override {
        if (!ppEnum) return E_POINTER;
        *ppEnum = new (std::nothrow) NodeListEnumerator(m_list, m_position);
        return *ppEnum ? S_OK : E_OUTOFMEMORY;
    }

  private:
    // Private, so that outside code has to go through Release. Dropping the list reference may
    // destroy the list and, with it, the last hold on the tree.
    ~NodeListEnumerator() {
        m_list->Release();
        ComModule::objectDestroyed();
    }
    std::atomic<ULONG> m_refCount{1};
    COrvalexXmlNodeList* m_list;
    size_t m_position;
};

}  // namespace

// The shape version is taken together with the nodes, so the tree must not change between the
// selection and this constructor.
COrvalexXmlNodeList::COrvalexXmlNodeList(TreeNode* root, xpath::NodeVector nodes)
    : m_root(root), m_shapeVersion(root->shapeVersion()), m_nodes(std::move(nodes)) {
    m_root->addHold();
    ComModule::objectCreated();
}

COrvalexXmlNodeList::~COrvalexXmlNodeList() {
    // The held node may have been attached below another one since the selection, so the deletion
    // starts from the current top of its tree, not from m_root itself.
    if (m_root->dropHold()) delete m_root->root();
    ComModule::objectDestroyed();
}

COrvalexXmlNodeList* COrvalexXmlNodeList::create(TreeNode* root, xpath::NodeVector nodes) {
    return new (std::nothrow) COrvalexXmlNodeList(root, std::move(nodes));
}

bool COrvalexXmlNodeList::stillValid() const {
    // Both tests are needed: the first catches a root that now sits inside another tree, the
    // second a change of shape below it. On failure the error text is published here, so callers
    // just return E_FAIL.
    if (m_root->isRoot() && m_root->shapeVersion() == m_shapeVersion) return true;
    RichErrorInfo error;
    error.setInterfaceId(IID_IOrvalexXmlNodeList);
    error.setSource(COrvalexXml::kProgId);
    error.publish(StringBuffer("The tree changed since the nodes were selected"));
    return false;
}

HRESULT COrvalexXmlNodeList::itemOf(const xpath::Node& node, VARIANT* item) {
    VariantInit(item);
    // The selection stores const nodes, but a node object lets its caller edit the element, hence
    // the cast.
    TreeNode* element = const_cast<TreeNode*>(node.element);
    try {
        if (node.isElement() || node.isRoot()) {
            // The new object's reference passes to the VARIANT, so the caller's VariantClear
            // releases it.
            IOrvalexXml* object =
                COrvalexXml::CreateNodeObject(node.isRoot() ? element->root() : element);
            if (!object) return E_OUTOFMEMORY;
            item->vt = VT_DISPATCH;
            item->pdispVal = object;
            return S_OK;
        }
        item->bstrVal = bstrOfBytes(storedText(node));
        if (!item->bstrVal) return E_OUTOFMEMORY;
        // Set only after the string exists, so a failed item remains VT_EMPTY and can be cleared
        // without harm.
        item->vt = VT_BSTR;
        return S_OK;
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}

// An element gives its tag, a text node the fixed name "#text". An attribute gives its own name,
// or an empty string once its position is past the remaining attributes.
HRESULT COrvalexXmlNodeList::nameOf(const xpath::Node& node, BSTR* name) {
    try {
        const TreeNode* element = node.element;
        std::string_view text;
        if (node.isText())
            text = "#text";
        else if (node.isRoot())
            text = element->getTag();
        else if (node.isElement())
            text = element->getTag();
        else if (element->attributes() && node.part < element->attributes()->count())
            text = xpath::nameOf(node);
        *name = bstrOfBytes(text);
        return *name ? S_OK : E_OUTOFMEMORY;
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}

HRESULT COrvalexXmlNodeList::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    // IUnknown and IDispatch are both answered through the IOrvalexXmlNodeList base. The class
    // inherits IUnknown twice, and COM identity requires the same IUnknown pointer every time.
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch) ||
        IsEqualIID(riid, IID_IOrvalexXmlNodeList)) {
        *ppv = static_cast<IOrvalexXmlNodeList*>(this);
    } else if (IsEqualIID(riid, IID_ISupportErrorInfo)) {
        *ppv = static_cast<ISupportErrorInfo*>(this);
    } else {
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

HRESULT COrvalexXmlNodeList::InterfaceSupportsErrorInfo(REFIID riid) {
    return IsEqualIID(riid, IID_IOrvalexXmlNodeList) ? S_OK : S_FALSE;
}

ULONG COrvalexXmlNodeList::AddRef() {
    return ++m_refCount;
}

ULONG COrvalexXmlNodeList::Release() {
    ULONG left = --m_refCount;
    if (left == 0) delete this;
    return left;
}

HRESULT COrvalexXmlNodeList::GetTypeInfoCount(UINT* pctinfo) {
    return TypeInfoDispatch::typeInfoCount(pctinfo);
}

HRESULT COrvalexXmlNodeList::GetTypeInfo(UINT iTInfo, LCID, ITypeInfo** ppTInfo) {
    return TypeInfoDispatch::typeInfo(member_table::kIOrvalexXmlNodeList, iTInfo, ppTInfo);
}

HRESULT COrvalexXmlNodeList::GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID,
                                           DISPID* dispids) {
    return TypeInfoDispatch::idsOfNames(member_table::kIOrvalexXmlNodeList, riid, names, count,
                                        dispids);
}

HRESULT COrvalexXmlNodeList::Invoke(DISPID dispid, REFIID riid, LCID, WORD flags,
                                    DISPPARAMS* params, VARIANT* result, EXCEPINFO* excepInfo,
                                    UINT* argErr) {
    // _NewEnum is a property; Wine's JScript Enumerator asks for it with
    // DISPATCH_METHOD alone, which the type information would refuse.
    if (dispid == DISPID_NEWENUM) flags |= DISPATCH_PROPERTYGET;
    // The cast selects the interface that the member table describes; with two bases, a bare this
    // would not name that interface.
    return TypeInfoDispatch::dispatch(member_table::kIOrvalexXmlNodeList,
                                      static_cast<IOrvalexXmlNodeList*>(this), riid, dispid, flags,
                                      params, result, excepInfo, argErr);
}

HRESULT COrvalexXmlNodeList::Item(LONG index, VARIANT* item) {
    if (!item) return E_POINTER;
    VariantInit(item);
    // The index is zero-based: 3 nodes accept 0 to 2. It is tested before the tree, so a bad index
    // gives E_INVALIDARG even after the tree has changed, and publishes no error text.
    if (index < 0 || static_cast<size_t>(index) >= m_nodes.size()) return E_INVALIDARG;
    if (!stillValid()) return E_FAIL;
    return itemOf(m_nodes[static_cast<size_t>(index)], item);
}

// Reads only the snapshot, so the count stays available, and unchanged, after the tree has
// changed.
HRESULT COrvalexXmlNodeList::get_Count(LONG* pVal) {
    if (!pVal) return E_POINTER;
    *pVal = static_cast<LONG>(m_nodes.size());
    return S_OK;
}

HRESULT COrvalexXmlNodeList::ItemName(LONG index, BSTR* name) {
    if (!name) return E_POINTER;
    *name = nullptr;
    if (index < 0 || static_cast<size_t>(index) >= m_nodes.size()) return E_INVALIDARG;
    if (!stillValid()) return E_FAIL;
    return nameOf(m_nodes[static_cast<size_t>(index)], name);
}

HRESULT COrvalexXmlNodeList::get__NewEnum(IUnknown** pVal) {
    if (!pVal) return E_POINTER;
    *pVal = new (std::nothrow) NodeListEnumerator(this, 0);
    return *pVal ? S_OK : E_OUTOFMEMORY;
}

HRESULT COrvalexXmlNodeList::ItemBytes(LONG index, VARIANT* bytes) {
    if (!bytes) return E_POINTER;
    VariantInit(bytes);
    if (index < 0 || static_cast<size_t>(index) >= m_nodes.size()) return E_INVALIDARG;
    if (!stillValid()) return E_FAIL;
    const xpath::Node& node = m_nodes[static_cast<size_t>(index)];
    const TreeNode* element = node.element;
    try {
        if (node.isElement() || node.isRoot()) {
            StringBuffer xml;
            // For the root node the whole document element is written, matching the element that
            // itemOf hands out.
            writeXml(node.isRoot() ? element->root() : element, xml);
            return byteArrayOf(
                std::string_view(xml.getString(), static_cast<size_t>(xml.getSize())), bytes);
        }
        if (node.isText()) return byteArrayOf(storedText(node), bytes);
        // An attribute as its start tag holds it: name="value", escaped as the writer escapes.
        StringBuffer pair;
        {
            // The inner scope ends the writer before pair is read below.
            XmlOutput out(pair);
            // For an attribute removed since the selection, name and value are both empty, and the
            // bytes are just =""
            const std::string_view name =
                element->attributes() && node.part < element->attributes()->count()
                    ? xpath::nameOf(node)
                    : std::string_view();
            const std::string_view value = storedText(node);
            out.put(name.data(), name.size());
            out.put("=\"", 2);
            out.putEscaped(value.data(), value.size());
            out.put('"');
        }
        return byteArrayOf(std::string_view(pair.getString(), static_cast<size_t>(pair.getSize())),
                           bytes);
    } catch (...) {
        // Building the buffers can throw; bytes was initialised above, so the caller receives
        // VT_EMPTY with the error.
        return E_OUTOFMEMORY;
    }
}
