// The DOM wrappers over MSXML: the document is created by the ProgID
// "Msxml2.DOMDocument", loads synchronously from a string and validates as
// MSXML does by default; external entities and DTDs are not resolved, so a
// document can make the parser read no file and no URL. Texts go to MSXML as
// UTF-16 made with the ANSI code page and come back in it. A failed MSXML
// call throws: the calling member reports it as its unexpected error.
#include "xml/orvalex_xml_document.h"

#include <msxml2.h>
#include <oleauto.h>
#include <windows.h>

#include <climits>
#include <memory>
#include <new>
#include <stdexcept>
#include <vector>

#include "sys/ext_ptr_array.h"
#include "text/string_pair.h"

namespace {

void check(HRESULT hr, const char* what) {
    if (FAILED(hr)) throw std::runtime_error(what);
}

// An owned BSTR.
class OwnedBstr {
  public:
    OwnedBstr() = default;
    explicit OwnedBstr(BSTR text) : m_text(text) {}
    OwnedBstr(const OwnedBstr&) = delete;
    OwnedBstr& operator=(const OwnedBstr&) = delete;
    ~OwnedBstr() { SysFreeString(m_text); }
    BSTR* out() { return &m_text; }
    BSTR get() const { return m_text; }

  private:
    BSTR m_text = nullptr;
};

// Releases a COM interface when it goes out of scope.
template <class T>
class Ref {
  public:
    Ref() = default;
    explicit Ref(T* p) : m_p(p) {}
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    ~Ref() {
        if (m_p) m_p->Release();
    }
    T** out() { return &m_p; }
    T* get() const { return m_p; }
    T* release() {
        T* p = m_p;
        m_p = nullptr;
        return p;
    }

  private:
    T* m_p = nullptr;
};

// A VARIANT cleared when it goes out of scope.
struct ClearedVariant {
    ClearedVariant() { VariantInit(&v); }
    ClearedVariant(const ClearedVariant&) = delete;
    ClearedVariant& operator=(const ClearedVariant&) = delete;
    ~ClearedVariant() { VariantClear(&v); }
    VARIANT v;
};

// Appends MSXML's UTF-16 text in the ANSI code page.
void appendPlatformText(StringBuffer& out, BSTR text) {
    if (text && *text) out.appendWide(text);
}

// A node's value as text: nothing for a null value, other types converted
// by the platform.
void appendValue(StringBuffer& out, IXMLDOMNode* node) {
    ClearedVariant value;
    check(node->get_nodeValue(&value.v), "IXMLDOMNode::get_nodeValue");
    if (value.v.vt != VT_BSTR && value.v.vt != VT_NULL && value.v.vt != VT_EMPTY)
        check(VariantChangeType(&value.v, &value.v, 0, VT_BSTR), "VariantChangeType");
    if (value.v.vt == VT_BSTR) appendPlatformText(out, value.v.bstrVal);
}

void appendName(StringBuffer& out, IXMLDOMNode* node) {
    OwnedBstr name;
    check(node->get_nodeName(name.out()), "IXMLDOMNode::get_nodeName");
    appendPlatformText(out, name.get());
}

void addPair(ExtPtrArray& out, const StringBuffer& name, const StringBuffer& value) {
    std::unique_ptr<StringPair> pair(new StringPair(nullptr, nullptr));
    pair->nameBuffer().appendBuffer(name);
    pair->valueBuffer().appendBuffer(value);
    out.append(static_cast<OrvalexObject*>(pair.get()));
    pair.release();
}

DOMNodeType typeOf(IXMLDOMNode* node) {
    DOMNodeType type = NODE_INVALID;
    check(node->get_nodeType(&type), "IXMLDOMNode::get_nodeType");
    return type;
}

}  // namespace

// --- OrvalexXmlNode -------------------------------------------------------------

OrvalexXmlNode::~OrvalexXmlNode() {
    if (m_node) m_node->Release();
}

void OrvalexXmlNode::name(StringBuffer& out) const {
    appendName(out, m_node);
}

void OrvalexXmlNode::value(StringBuffer& out) const {
    appendValue(out, m_node);
}

void OrvalexXmlNode::attributes(ExtPtrArray& out) const {
    Ref<IXMLDOMNamedNodeMap> map;
    HRESULT hr = m_node->get_attributes(map.out());
    check(hr, "IXMLDOMNode::get_attributes");
    if (!map.get()) return;  // a node kind without attributes
    long count = 0;
    check(map.get()->get_length(&count), "IXMLDOMNamedNodeMap::get_length");
    StringBuffer name, value;
    for (long i = 0; i < count; ++i) {
        Ref<IXMLDOMNode> attribute;
        check(map.get()->get_item(i, attribute.out()), "IXMLDOMNamedNodeMap::get_item");
        if (!attribute.get()) continue;
        name.clear();
        appendName(name, attribute.get());
        value.clear();
        appendValue(value, attribute.get());
        addPair(out, name, value);
    }
}

std::unique_ptr<OrvalexXmlNodeList> OrvalexXmlNode::childNodes() const {
    return std::make_unique<OrvalexXmlNodeList>(m_node);
}

bool OrvalexXmlNode::isEntityReference() const {
    return typeOf(m_node) == NODE_ENTITY_REFERENCE;
}

// --- OrvalexXmlNodeList ------------------------------------------------------------

// The items are gathered once, each with a reference of its own, so that
// item(i) costs no call into the list.
OrvalexXmlNodeList::OrvalexXmlNodeList(IXMLDOMNode* parent) {
    if (!parent) return;
    Ref<IXMLDOMNodeList> list;
    check(parent->get_childNodes(list.out()), "IXMLDOMNode::get_childNodes");
    if (!list.get()) return;
    long count = 0;
    check(list.get()->get_length(&count), "IXMLDOMNodeList::get_length");
    if (count <= 0) return;
    m_items = new IXMLDOMNode*[static_cast<size_t>(count)]();
    try {
        for (long i = 0; i < count; ++i) {
            IXMLDOMNode* item = nullptr;
            check(list.get()->get_item(i, &item), "IXMLDOMNodeList::get_item");
            // A list may give fewer items than its length said (this Wine's
            // MSXML does for an unexpanded entity reference): it ends there.
            if (!item) break;
            m_items[m_count++] = item;
        }
    } catch (...) {
        for (int32_t i = 0; i < m_count; ++i) m_items[i]->Release();
        delete[] m_items;
        m_items = nullptr;
        m_count = 0;
        throw;
    }
}

OrvalexXmlNodeList::~OrvalexXmlNodeList() {
    for (int32_t i = 0; i < m_count; ++i) m_items[i]->Release();
    delete[] m_items;
}

OrvalexXmlNode* OrvalexXmlNodeList::item(int32_t index) const {
    if (index < 0 || index >= m_count) return nullptr;
    m_items[index]->AddRef();
    Ref<IXMLDOMNode> reference(m_items[index]);
    auto node = std::make_unique<OrvalexXmlNode>(reference.get());
    reference.release();  // the node holds it now
    return node.release();
}

// --- OrvalexXmlDocument ------------------------------------------------------------

OrvalexXmlDocument::~OrvalexXmlDocument() {
    if (m_doc) m_doc->Release();
}

bool OrvalexXmlDocument::loadXml(const StringBuffer& text) {
    if (m_doc) {
        m_doc->Release();
        m_doc = nullptr;
    }
    m_reason.clear();

    CLSID clsid;
    check(CLSIDFromProgID(L"Msxml2.DOMDocument", &clsid), "CLSIDFromProgID(Msxml2.DOMDocument)");
    Ref<IXMLDOMDocument> doc;
    check(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IXMLDOMDocument,
                           reinterpret_cast<void**>(doc.out())),
          "CoCreateInstance(Msxml2.DOMDocument)");
    check(doc.get()->put_async(VARIANT_FALSE), "IXMLDOMDocument::put_async");
    check(doc.get()->put_resolveExternals(VARIANT_FALSE), "IXMLDOMDocument::put_resolveExternals");

    OwnedBstr wide(text.toBstr());
    if (!wide.get()) throw std::bad_alloc();
    VARIANT_BOOL loaded = VARIANT_FALSE;
    check(doc.get()->loadXML(wide.get(), &loaded), "IXMLDOMDocument::loadXML");
    if (loaded != VARIANT_TRUE) {
        Ref<IXMLDOMParseError> error;
        if (SUCCEEDED(doc.get()->get_parseError(error.out())) && error.get()) {
            OwnedBstr reason;
            if (SUCCEEDED(error.get()->get_reason(reason.out())))
                appendPlatformText(m_reason, reason.get());
            m_reason.trim();
        }
        if (m_reason.isEmpty()) m_reason.setString("The document could not be parsed");
        return false;
    }
    m_doc = doc.release();
    return true;
}

std::unique_ptr<OrvalexXmlElement> OrvalexXmlDocument::documentElement() const {
    if (!m_doc) return nullptr;
    Ref<IXMLDOMElement> root;
    check(m_doc->get_documentElement(root.out()), "IXMLDOMDocument::get_documentElement");
    if (!root.get()) return nullptr;
    auto element = std::make_unique<OrvalexXmlElement>(root.get());
    root.release();  // the element holds it now
    return element;
}
