/*
 * Parses and validates XML text with libxml2 and hands out its tree in the ANSI code page. loadXml
 * converts the text to UTF-16, parses it while this thread refuses external entities, and
 * validates it when the DTD is wholly internal. Both steps report into one FirstError, which
 * becomes the reason for a failed load. The wrappers then point straight into the tree that the
 * document holds, so a new load or the document's end leaves them dangling.
 */
#include "xml/orvalex_xml_document.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/valid.h>
#include <libxml/xmlerror.h>
#include <oleauto.h>
#include <windows.h>

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include "sys/ext_ptr_array.h"
#include "text/string_pair.h"

namespace {

// Parse options: no network, internal entities expanded (within libxml2's
// amplification limits), attribute defaults of the DTD filled in, and the
// encoding the text declares ignored: the text is always UTF-16 by then.
constexpr int kParseOptions =
    XML_PARSE_NONET | XML_PARSE_NOENT | XML_PARSE_DTDATTR | XML_PARSE_IGNORE_ENC;

// External entities and DTDs are never loaded while this thread parses here;
// other users of libxml2 in the process keep the loader they had.
thread_local bool t_refuseExternalEntities = false;
// Set once, before refusingLoader is installed, and only read after that.
xmlExternalEntityLoader g_previousLoader = nullptr;

// The loader is installed for the whole process, so the thread's flag decides on each call whether
// to refuse or to pass the request on.
xmlParserInputPtr refusingLoader(const char* url, const char* id, xmlParserCtxtPtr context) {
    if (t_refuseExternalEntities) return nullptr;
    return g_previousLoader ? g_previousLoader(url, id, context) : nullptr;
}

void initialiseLibxml() {
    static std::once_flag once;
    std::call_once(once, [] {
        xmlInitParser();
        // The old loader must be read before the new one is set, and only once: otherwise
        // refusingLoader would save itself as the previous loader and call itself without end.
        g_previousLoader = xmlGetExternalEntityLoader();
        xmlSetExternalEntityLoader(refusingLoader);
    });
}

// Clears the flag on every way out of the scope, exceptions included. The flag is a plain bool, so
// scopes on one thread must not nest: the end of the inner one would lift the refusal for the
// outer one.
class RefuseExternalEntities {
  public:
    RefuseExternalEntities() { t_refuseExternalEntities = true; }
    ~RefuseExternalEntities() { t_refuseExternalEntities = false; }
};

// Keeps the first error message libxml2 reports, without its line break.
struct FirstError {
    StringBuffer message;
    // An empty message marks that nothing has been kept yet; null and empty texts are ignored, so
    // the callbacks need not check for them.
    void take(const char* text) {
        if (!message.isEmpty() || !text || !*text) return;
        message.setString(text);
        message.trim();
    }
};

// Here userData is the parser context, and the FirstError is reached through its _private field,
// which loadXml sets. Warnings are below XML_ERR_ERROR and are passed over.
void onParserError(void* userData, xmlErrorPtr error) {
    if (!error || error->level < XML_ERR_ERROR) return;
    auto* context = static_cast<xmlParserCtxtPtr>(userData);
    static_cast<FirstError*>(context->_private)->take(error->message);
}

void onValidityError(void* userData, const char* format, ...) {
    // A longer message is cut to 1023 bytes and the NUL.
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    static_cast<FirstError*>(userData)->take(text);
}

void onValidityWarning(void*, const char*, ...) {}

struct ParserContextFree {
    void operator()(xmlParserCtxtPtr context) const { xmlFreeParserCtxt(context); }
};
struct ValidContextFree {
    void operator()(xmlValidCtxtPtr context) const { xmlFreeValidCtxt(context); }
};
struct BstrFree {
    void operator()(OLECHAR* text) const { SysFreeString(text); }
};
// xmlFree is the counterpart of libxml2's own allocator, so strings it returns go back through it
// and not through delete.
struct XmlTextFree {
    void operator()(xmlChar* text) const { xmlFree(text); }
};

// Appends libxml2's UTF-8 text in the ANSI code page.
void appendPlatformText(StringBuffer& out, const xmlChar* text) {
    if (!text || !*text) return;
    const char* utf8 = reinterpret_cast<const char*>(text);
    size_t length = std::strlen(utf8);
    // The lengths below are passed as int, so a longer text is refused before the casts.
    if (length >= static_cast<size_t>(INT_MAX)) throw std::bad_alloc();
    if (GetACP() == CP_UTF8) {
        out.appendBytes(utf8, static_cast<int32_t>(length));
        return;
    }
    // The first call only measures. For example, an e with an acute accent is two bytes of UTF-8
    // and gives units = 1, so wide gets two slots, one for the NUL.
    int units = MultiByteToWideChar(CP_UTF8, 0, utf8, static_cast<int>(length), nullptr, 0);
    if (units <= 0) return;
    std::vector<WCHAR> wide(static_cast<size_t>(units) + 1);
    MultiByteToWideChar(CP_UTF8, 0, utf8, static_cast<int>(length), wide.data(), units);
    // appendWide is given no length, and a conversion with an explicit length writes no NUL of its
    // own.
    wide[static_cast<size_t>(units)] = 0;
    out.appendWide(wide.data());
}

// Prefix "a" and name "b" give "a:b"; a default namespace has no prefix, so the name stands alone.
void appendQualifiedName(StringBuffer& out, const xmlNs* ns, const xmlChar* name) {
    if (ns && ns->prefix) {
        appendPlatformText(out, ns->prefix);
        out.appendChar(':');
    }
    appendPlatformText(out, name);
}

void addPair(ExtPtrArray& out, const StringBuffer& name, const StringBuffer& value) {
    std::unique_ptr<StringPair> pair(new StringPair(nullptr, nullptr));
    pair->nameBuffer().appendBuffer(name);
    pair->valueBuffer().appendBuffer(value);
    // The unique_ptr lets go only after append has returned, so the pair is deleted if append
    // throws.
    out.append(static_cast<OrvalexObject*>(pair.get()));
    pair.release();
}

}  // namespace

// --- OrvalexXmlNode -------------------------------------------------------------

void OrvalexXmlNode::name(StringBuffer& out) const {
    switch (m_node->type) {
        case XML_ELEMENT_NODE:
            appendQualifiedName(out, m_node->ns, m_node->name);
            break;
        case XML_TEXT_NODE:
            out.append("#text");
            break;
        case XML_CDATA_SECTION_NODE:
            out.append("#cdata-section");
            break;
        case XML_COMMENT_NODE:
            out.append("#comment");
            break;
        default:
            // For a processing instruction this is the target, for an entity reference the
            // entity's name.
            appendPlatformText(out, m_node->name);
            break;
    }
}

void OrvalexXmlNode::value(StringBuffer& out) const {
    switch (m_node->type) {
        case XML_TEXT_NODE:
        case XML_CDATA_SECTION_NODE:
        case XML_COMMENT_NODE:
        case XML_PI_NODE:
            appendPlatformText(out, m_node->content);
            break;
        default:
            break;
    }
}

void OrvalexXmlNode::attributes(ExtPtrArray& out) const {
    if (m_node->type != XML_ELEMENT_NODE) return;
    StringBuffer name, value;
    // libxml2 keeps namespace declarations apart from the attributes, hence two loops. A
    // declaration with prefix "a" is named "xmlns:a", the default one "xmlns".
    for (const xmlNs* ns = m_node->nsDef; ns; ns = ns->next) {
        name.setString("xmlns");
        if (ns->prefix) {
            name.appendChar(':');
            appendPlatformText(name, ns->prefix);
        }
        value.clear();
        appendPlatformText(value, ns->href);
        addPair(out, name, value);
    }
    for (xmlAttr* attribute = m_node->properties; attribute; attribute = attribute->next) {
        name.clear();
        appendQualifiedName(name, attribute->ns, attribute->name);
        value.clear();
        // An attribute's value lies in child nodes, which this call joins into a new string that
        // must be freed; a null result gives an empty value.
        std::unique_ptr<xmlChar, XmlTextFree> text(
            xmlNodeGetContent(reinterpret_cast<xmlNodePtr>(attribute)));
        appendPlatformText(value, text.get());
        addPair(out, name, value);
    }
}

std::unique_ptr<OrvalexXmlNodeList> OrvalexXmlNode::childNodes() const {
    return std::make_unique<OrvalexXmlNodeList>(m_node);
}

bool OrvalexXmlNode::isEntityReference() const {
    return m_node->type == XML_ENTITY_REF_NODE;
}

// --- OrvalexXmlNodeList ------------------------------------------------------------

OrvalexXmlNodeList::OrvalexXmlNodeList(_xmlNode* parent) {
    // Gathered once, so that item(i) costs no walk along the siblings.
    std::vector<xmlNodePtr> items;
    for (xmlNodePtr child = parent ? parent->children : nullptr; child; child = child->next)
        items.push_back(child);
    if (items.empty()) return;
    if (items.size() > static_cast<size_t>(INT32_MAX)) throw std::bad_alloc();
    m_items = new xmlNodePtr[items.size()];
    std::memcpy(m_items, items.data(), items.size() * sizeof(xmlNodePtr));
    m_count = static_cast<int32_t>(items.size());
}

OrvalexXmlNodeList::~OrvalexXmlNodeList() {
    // Only the array of pointers is freed; the nodes belong to the document.
    delete[] m_items;
}

OrvalexXmlNode* OrvalexXmlNodeList::item(int32_t index) const {
    if (index < 0 || index >= m_count) return nullptr;
    return new OrvalexXmlNode(m_items[index]);
}

// --- OrvalexXmlDocument ------------------------------------------------------------

OrvalexXmlDocument::~OrvalexXmlDocument() {
    if (m_doc) xmlFreeDoc(m_doc);
}

bool OrvalexXmlDocument::loadXml(const StringBuffer& text) {
    initialiseLibxml();
    if (m_doc) {
        // The old tree goes before the new text is looked at, so a failed load leaves no document.
        xmlFreeDoc(m_doc);
        m_doc = nullptr;
    }
    m_reason.clear();

    // The text goes to the parser as UTF-16, made with the ANSI code page.
    std::unique_ptr<OLECHAR, BstrFree> wide(text.toBstr());
    if (!wide) throw std::bad_alloc();
    // Computed in 64 bits because the parser takes an int: 1073741823 units make 2147483646 bytes
    // and pass, one unit more is refused.
    uint64_t bytes = uint64_t(SysStringLen(wide.get())) * sizeof(OLECHAR);
    if (bytes > static_cast<uint64_t>(INT_MAX)) {
        m_reason.setString("Document is too large");
        return false;
    }

    std::unique_ptr<xmlParserCtxt, ParserContextFree> context(xmlNewParserCtxt());
    if (!context) throw std::bad_alloc();
    FirstError error;
    context->_private = &error;
    context->sax->serror = onParserError;
    RefuseExternalEntities refuse;
    xmlDocPtr doc = xmlCtxtReadMemory(context.get(), reinterpret_cast<const char*>(wide.get()),
                                      static_cast<int>(bytes), nullptr, "UTF-16LE", kParseOptions);
    // Namespace errors (an undeclared prefix) fail the load as well.
    if (!doc || !context->wellFormed || !context->nsWellFormed) {
        // A namespace error alone still yields a tree, which m_doc does not own yet.
        if (doc) xmlFreeDoc(doc);
        m_reason.setBuffer(error.message);
        if (m_reason.isEmpty()) m_reason.setString("The document could not be parsed");
        return false;
    }
    // Stored before validation, so that the tree has an owner if the allocation below throws.
    m_doc = doc;

    // Validation against a DTD that the document holds whole.
    xmlDtdPtr dtd = doc->intSubset;
    if (!dtd || dtd->ExternalID || dtd->SystemID) return true;
    std::unique_ptr<xmlValidCtxt, ValidContextFree> validation(xmlNewValidCtxt());
    if (!validation) throw std::bad_alloc();
    validation->userData = &error;
    validation->error = onValidityError;
    validation->warning = onValidityWarning;
    if (xmlValidateDocument(validation.get(), doc)) return true;
    m_reason.setBuffer(error.message);
    if (m_reason.isEmpty()) m_reason.setString("The document is not valid");
    // The pointer is cleared along with the tree, so documentElement gives null and the destructor
    // does not free it twice.
    xmlFreeDoc(m_doc);
    m_doc = nullptr;
    return false;
}

std::unique_ptr<OrvalexXmlElement> OrvalexXmlDocument::documentElement() const {
    xmlNodePtr root = m_doc ? xmlDocGetRootElement(m_doc) : nullptr;
    if (!root) return nullptr;
    return std::make_unique<OrvalexXmlElement>(root);
}
