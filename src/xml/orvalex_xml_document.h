// OrvalexXmlDocument, OrvalexXmlElement, OrvalexXmlNode, OrvalexXmlNodeList:
// thin wrappers over the validating DOM parser (libxml2's tree; MSXML's
// "Msxml2.DOMDocument" on Windows), through which the validating-parser path
// reads a document.
//
// Promises:
// - The document owns the parsed tree; elements, nodes and lists are views of
//   it and must not outlive it. item() gives a new node owned by the caller.
// - Parsing is safe for hostile text: nothing is read from the network or
//   from files (external DTDs and entities are never loaded, so external
//   entities stay unexpanded), internal entities are expanded within
//   libxml2's limits (a billion-laughs document fails), and libxml2's size
//   and depth limits apply.
// - Well-formedness is always checked. A document whose DTD is all in the
//   document (an internal subset with no external part) is also validated
//   against it; one that names an external DTD is only checked for
//   well-formedness, as that DTD is not read.
// - Texts cross the boundary in the ANSI code page: the text is handed over as
//   UTF-16 made from it, and names and values come back in it.
// - DOM names: "#text", "#cdata-section", "#comment", a processing
//   instruction's target, an element's or attribute's qualified name.
#pragma once

#include <cstdint>
#include <memory>

#include "text/string_buffer.h"

class ExtPtrArray;
#ifdef _WIN32
// Each wrapper holds one reference to its MSXML object.
struct IXMLDOMDocument;
struct IXMLDOMNode;
using DomDocumentHandle = IXMLDOMDocument;
using DomNodeHandle = IXMLDOMNode;
#else
struct _xmlDoc;
struct _xmlNode;
using DomDocumentHandle = _xmlDoc;
using DomNodeHandle = _xmlNode;
#endif

class OrvalexXmlNodeList;

class OrvalexXmlNode {
  public:
    // Takes over the caller's reference where the DOM counts references.
    explicit OrvalexXmlNode(DomNodeHandle* node) : m_node(node) {}
    OrvalexXmlNode(const OrvalexXmlNode&) = delete;
    OrvalexXmlNode& operator=(const OrvalexXmlNode&) = delete;
#ifdef _WIN32
    virtual ~OrvalexXmlNode();
#else
    virtual ~OrvalexXmlNode() = default;
#endif

    // The DOM name of the node (appended to out).
    void name(StringBuffer& out) const;
    // The node's value: the text of a text, CDATA section or comment, the
    // data of a processing instruction; nothing for an element.
    void value(StringBuffer& out) const;
    // Appends one new StringPair per attribute (libxml2: namespace
    // declarations first, then the others, each in document order; MSXML:
    // in the order it lists them); the caller deletes them
    // (ExtPtrArray::clearAndDeleteObjects).
    void attributes(ExtPtrArray& out) const;
    std::unique_ptr<OrvalexXmlNodeList> childNodes() const;

    // True for a reference to an entity that was not expanded (an external
    // or undeclared one): its children, if any, stand in its place.
    bool isEntityReference() const;

  protected:
    DomNodeHandle* m_node;
};

class OrvalexXmlElement : public OrvalexXmlNode {
  public:
    explicit OrvalexXmlElement(DomNodeHandle* element) : OrvalexXmlNode(element) {}
};

class OrvalexXmlNodeList {
  public:
    // The children of parent, in order.
    explicit OrvalexXmlNodeList(DomNodeHandle* parent);
    OrvalexXmlNodeList(const OrvalexXmlNodeList&) = delete;
    OrvalexXmlNodeList& operator=(const OrvalexXmlNodeList&) = delete;
    virtual ~OrvalexXmlNodeList();

    int32_t length() const { return m_count; }
    // A new node for the item at index (owned by the caller), or null.
    OrvalexXmlNode* item(int32_t index) const;

  private:
    DomNodeHandle** m_items = nullptr;
    int32_t m_count = 0;
};

class OrvalexXmlDocument {
  public:
    OrvalexXmlDocument() = default;
    OrvalexXmlDocument(const OrvalexXmlDocument&) = delete;
    OrvalexXmlDocument& operator=(const OrvalexXmlDocument&) = delete;
    virtual ~OrvalexXmlDocument();

    // Parses and validates text (bytes in the ANSI code page), replacing any
    // document loaded before. False when the text is not well-formed or not
    // valid; parseErrorReason then tells why.
    bool loadXml(const StringBuffer& text);
    // The parser's message for the (first) error of the last load.
    const StringBuffer& parseErrorReason() const { return m_reason; }
    // A new element for the document element, or null when there is none.
    std::unique_ptr<OrvalexXmlElement> documentElement() const;

  private:
    DomDocumentHandle* m_doc = nullptr;
    StringBuffer m_reason;
};
